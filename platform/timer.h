// A periodic timer on its own thread: calls a function every period at absolute deadlines on the
// steady clock, so that late wake-ups never add up to drift.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class PeriodicTimer {
public:
    // What the timer did since it was last started: calls made, calls that began more than half a
    // period after their deadline, deadlines skipped because a call overran them, the latest
    // start of any call after its deadline, and when the last late call or skip came (from the
    // start; 0 when none did) and when the first kKeptMisses did, which tell whether a passage of
    // the show lost any.
    static constexpr int kKeptMisses = 32;
    struct Counts {
        long long calls = 0;
        long long late = 0;
        long long skipped = 0;
        std::chrono::microseconds latest{0};
        std::chrono::microseconds lastMissed{0};
        struct Miss {
            std::chrono::microseconds at{0};   // the deadline, from the start
            bool skipped = false;              // overrun by a call (not called), else called late
        };
        std::vector<Miss> firstMissed;         // in order, at most kKeptMisses
    };

    PeriodicTimer() = default;
    ~PeriodicTimer();                          // stops the timer
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // Starts calling callback on the timer thread every period, the first call one period from now.
    // Deadlines the callback overran are skipped (the phase is kept). False when already running or
    // the thread cannot be started.
    bool start(std::chrono::microseconds period, std::function<void()> callback);
    // Stops the timer and waits until a running call has returned; no call happens afterwards.
    void stop();
    // True between start and stop.
    bool running() const { return thread_.joinable(); }
    // The counts so far (any thread; each count is read on its own).
    Counts counts() const;

private:
    void run(std::chrono::microseconds period);

    std::thread thread_;
    std::function<void()> callback_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;                    // guarded by mutex_
    // Written by the timer thread, read by any thread through counts().
    std::atomic<long long> calls_{0}, late_{0}, skipped_{0}, latestMicros_{0}, lastMissedMicros_{0};
    // The first missedKept_ misses: the deadline in microseconds from the start, negated for a skip.
    std::array<std::atomic<long long>, kKeptMisses> firstMissedMicros_{};
    std::atomic<int> missedKept_{0};
};
