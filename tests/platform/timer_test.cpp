#include "platform/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {
// Waits up to limit for pred; true when it held.
template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit = 5000ms) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}
}  // namespace

TEST(PeriodicTimer, CallsRepeatedlyOnItsOwnThreadAndNeverAfterStop) {
    PeriodicTimer timer;
    std::atomic<int> calls{0};
    std::atomic<bool> onOtherThread{true};
    const auto mainThread = std::this_thread::get_id();
    ASSERT_TRUE(timer.start(5ms, [&] {
        if (std::this_thread::get_id() == mainThread) onOtherThread = false;
        ++calls;
    }));
    EXPECT_TRUE(timer.running());
    EXPECT_FALSE(timer.start(5ms, [] {})) << "a running timer cannot be started twice";
    EXPECT_TRUE(waitFor([&] { return calls.load() >= 5; }));
    timer.stop();
    EXPECT_FALSE(timer.running());
    int afterStop = calls.load();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(calls.load(), afterStop);
    EXPECT_TRUE(onOtherThread.load());
}

TEST(PeriodicTimer, StopsPromptlyWithALongPeriodAndRestarts) {
    PeriodicTimer timer;
    std::atomic<int> calls{0};
    ASSERT_TRUE(timer.start(std::chrono::hours(1), [&] { ++calls; }));
    timer.stop();  // must not wait for the hour
    EXPECT_EQ(calls.load(), 0);
    ASSERT_TRUE(timer.start(1ms, [&] { ++calls; }));
    EXPECT_TRUE(waitFor([&] { return calls.load() >= 3; }));
}

TEST(PeriodicTimer, AnOverrunningCallSkipsMissedDeadlinesInsteadOfBursting) {
    PeriodicTimer timer;
    std::atomic<int> calls{0};
    std::atomic<long long> lastGapMicros{0};
    auto last = std::chrono::steady_clock::now();
    ASSERT_TRUE(timer.start(2ms, [&] {
        auto now = std::chrono::steady_clock::now();
        if (calls.load() == 1) lastGapMicros = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
        last = now;
        if (++calls == 1) std::this_thread::sleep_for(20ms);  // miss about ten deadlines
    }));
    EXPECT_TRUE(waitFor([&] { return calls.load() >= 2; }));
    timer.stop();
    // The call after the overrun waits for the next deadline on the grid instead of firing at once
    // for each missed one: it comes at least 20 ms after the first call started.
    EXPECT_GE(lastGapMicros.load(), 20000);
    // The counts say so: the deadlines the long call covered were skipped, not called.
    const PeriodicTimer::Counts counts = timer.counts();
    EXPECT_EQ(counts.calls, calls.load());
    EXPECT_GE(counts.skipped, 9);
    // And they say when: the first deadline the long call overran came 4 ms after the start (or a
    // later one, should a busy machine make a later call late too).
    EXPECT_GE(counts.lastMissed.count(), 4000);
    // The first misses are kept in order: among them that deadline at 4 ms or later, marked as
    // skipped (a late call just before it, on a busy machine, would come first and is not).
    ASSERT_FALSE(counts.firstMissed.empty());
    EXPECT_LE(counts.firstMissed.size(), size_t(PeriodicTimer::kKeptMisses));
    bool skipSeen = false;
    for (size_t i = 0; i < counts.firstMissed.size(); ++i) {
        if (i > 0) EXPECT_GE(counts.firstMissed[i].at, counts.firstMissed[i - 1].at);
        if (counts.firstMissed[i].skipped) {
            EXPECT_GE(counts.firstMissed[i].at.count(), 4000);
            skipSeen = true;
        }
    }
    EXPECT_TRUE(skipSeen);
    EXPECT_LE(counts.firstMissed.back().at, counts.lastMissed);
}

TEST(PeriodicTimer, CountsStartAfreshOnEveryStart) {
    PeriodicTimer timer;
    std::atomic<int> calls{0};
    ASSERT_TRUE(timer.start(2ms, [&] { if (++calls == 1) std::this_thread::sleep_for(10ms); }));
    EXPECT_TRUE(waitFor([&] { return calls.load() >= 3; }));
    timer.stop();
    EXPECT_GT(timer.counts().skipped, 0);
    ASSERT_TRUE(timer.start(std::chrono::hours(1), [] {}));
    timer.stop();
    const PeriodicTimer::Counts fresh = timer.counts();
    EXPECT_EQ(fresh.calls, 0);
    EXPECT_EQ(fresh.late, 0);
    EXPECT_EQ(fresh.skipped, 0);
    EXPECT_EQ(fresh.latest.count(), 0);
    EXPECT_EQ(fresh.lastMissed.count(), 0);
    EXPECT_TRUE(fresh.firstMissed.empty());
}
