#include "platform/timer.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace {
// Lets the calling thread run as soon as it wakes, as the system's multimedia timers do: a low
// real-time priority where the user may have one (root, or a real-time limit such as audio users
// get), else a hint for short time slices (which any thread may give; kernels that do not know it
// ignore it), so that a thread waking briefly every period does not wait behind threads that use
// their whole slices, such as the drawing.
void preferPromptWakeUps(std::chrono::microseconds slice) {
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0) return;
    struct {                     // the kernel's struct sched_attr, first version (48 bytes)
        uint32_t size;
        uint32_t sched_policy;
        uint64_t sched_flags;
        int32_t sched_nice;
        uint32_t sched_priority;
        uint64_t sched_runtime, sched_deadline, sched_period;
    } attr{};
    attr.size = sizeof attr;
    attr.sched_policy = SCHED_OTHER;
    attr.sched_runtime = uint64_t(std::chrono::nanoseconds(slice).count());
    syscall(SYS_sched_setattr, 0, &attr, 0);
}
}  // namespace

PeriodicTimer::~PeriodicTimer() { stop(); }

bool PeriodicTimer::start(std::chrono::microseconds period, std::function<void()> callback) {
    if (running() || period.count() <= 0 || !callback) return false;
    callback_ = std::move(callback);
    for (auto* count : {&calls_, &late_, &skipped_, &latestMicros_, &lastMissedMicros_}) count->store(0, std::memory_order_relaxed);
    missedKept_.store(0, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
    }
    try {
        thread_ = std::thread(&PeriodicTimer::run, this, period);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PeriodicTimer::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

PeriodicTimer::Counts PeriodicTimer::counts() const {
    Counts counts;
    counts.calls = calls_.load(std::memory_order_relaxed);
    counts.late = late_.load(std::memory_order_relaxed);
    counts.skipped = skipped_.load(std::memory_order_relaxed);
    counts.latest = std::chrono::microseconds(latestMicros_.load(std::memory_order_relaxed));
    counts.lastMissed = std::chrono::microseconds(lastMissedMicros_.load(std::memory_order_relaxed));
    const int kept = missedKept_.load(std::memory_order_acquire);
    for (int i = 0; i < kept; ++i) {
        const long long stored = firstMissedMicros_[size_t(i)].load(std::memory_order_relaxed);
        counts.firstMissed.push_back({std::chrono::microseconds(stored < 0 ? -stored : stored), stored < 0});
    }
    return counts;
}

void PeriodicTimer::run(std::chrono::microseconds period) {
    using Clock = std::chrono::steady_clock;
    preferPromptWakeUps(std::min(period / 10, std::chrono::microseconds(500)));
    const Clock::time_point started = Clock::now();
    Clock::time_point deadline = started + period;
    // Notes the deadline of a call that came late or overran, as time from the start.
    const auto missedAt = [&](Clock::time_point at, bool skipped) {
        const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(at - started).count();
        lastMissedMicros_.store(micros, std::memory_order_relaxed);
        const int kept = missedKept_.load(std::memory_order_relaxed);
        if (kept < kKeptMisses) {
            firstMissedMicros_[size_t(kept)].store(skipped ? -micros : micros, std::memory_order_relaxed);
            missedKept_.store(kept + 1, std::memory_order_release);   // the time is there before it is counted
        }
    };
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (wake_.wait_until(lock, deadline, [this] { return stopping_; })) return;
        }
        const auto lateness = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - deadline);
        if (lateness > period / 2) {
            late_.fetch_add(1, std::memory_order_relaxed);
            missedAt(deadline, false);
        }
        if (lateness.count() > latestMicros_.load(std::memory_order_relaxed))
            latestMicros_.store(lateness.count(), std::memory_order_relaxed);
        callback_();
        calls_.fetch_add(1, std::memory_order_relaxed);
        deadline += period;
        Clock::time_point now = Clock::now();
        if (now >= deadline) {
            // The call overran one or more periods: skip the missed deadlines, keep the phase.
            auto missed = (now - deadline) / period + 1;
            missedAt(deadline, true);
            deadline += missed * period;
            skipped_.fetch_add(missed, std::memory_order_relaxed);
        }
    }
}
