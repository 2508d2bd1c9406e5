// How closely the periodic timer keeps its 5 ms period: each iteration runs it for one second and
// reports the calls made (200 when none was missed), the mean and the longest interval between calls.
#include "platform/timer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

static void BM_PeriodicTimerFiveMilliseconds(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(5);
    for (auto _ : state) {
        std::vector<Clock::time_point> calls;
        calls.reserve(400);
        PeriodicTimer timer;
        timer.start(period, [&] { if (calls.size() < calls.capacity()) calls.push_back(Clock::now()); });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        timer.stop();
        double longest = 0;
        for (size_t i = 1; i < calls.size(); ++i)
            longest = std::max(longest, std::chrono::duration<double, std::milli>(calls[i] - calls[i - 1]).count());
        const double mean = calls.size() > 1
            ? std::chrono::duration<double, std::milli>(calls.back() - calls.front()).count() / double(calls.size() - 1)
            : 0.0;
        state.counters["calls"] = double(calls.size());
        state.counters["mean_period_ms"] = mean;
        state.counters["longest_ms"] = longest;
    }
}
BENCHMARK(BM_PeriodicTimerFiveMilliseconds)->Iterations(3)->Unit(benchmark::kMillisecond);
