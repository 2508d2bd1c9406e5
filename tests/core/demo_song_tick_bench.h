// Times the animation tick alone over the demo song, played from its start and looped, with the
// update hooks that installHooks puts in place; the hooks are cleared afterwards. Each tick is
// timed on the steady clock by itself (manual time): pausing the benchmark's own timers between
// ticks would cost more than a quiet tick does.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "player/core/tick.h"
#include "tests/core/band_harness.h"

inline void timeDemoSongTicks(benchmark::State& state, void (*installHooks)()) {
    bandHooks = BandHooks{};
    installHooks();
    BandHarness harness;
    if (!harness.loadBuiltSong("rocky_1.mid")) {
        state.SkipWithError(harness.error().c_str());
        return;
    }
    harness.playFromStart();
    for (auto _ : state) {
        harness.advanceClockLooping();
        const auto start = std::chrono::steady_clock::now();
        animationTick();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    bandHooks = BandHooks{};
}
