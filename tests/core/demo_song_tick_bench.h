// Times the animation tick alone over the demo song, played from its start and looped, with the
// update hooks that installHooks puts in place; the hooks are cleared afterwards. Each tick is
// timed by itself (manual time) on the thread's processor clock, so that time the shared machine
// gives to others is not counted (the two clock reads, well under a microsecond, are); pausing the
// benchmark's own timers between ticks would cost more than a quiet tick does.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include "player/core/tick.h"
#include "tests/core/band_harness.h"

// The calling thread's processor time in seconds.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Loads the demo song into harness and plays it from its start; false, with the benchmark
// skipped, when it cannot be loaded.
inline bool playDemoSong(benchmark::State& state, BandHarness& harness) {
    if (!harness.loadBuiltSong("rocky_1.mid")) {
        state.SkipWithError(harness.error().c_str());
        return false;
    }
    harness.playFromStart();
    return true;
}

inline void timeDemoSongTicks(benchmark::State& state, void (*installHooks)()) {
    bandHooks = BandHooks{};
    installHooks();
    BandHarness harness;
    if (!playDemoSong(state, harness)) return;
    for (auto _ : state) {
        harness.advanceClockLooping();
        const double start = threadSeconds();
        animationTick();
        state.SetIterationTime(threadSeconds() - start);
    }
    bandHooks = BandHooks{};
}
