// Times the animation tick alone over the demo song, played from its start and looped, with the
// update hooks that installHooks puts in place; the hooks are cleared afterwards.
#pragma once

#include <benchmark/benchmark.h>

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
        state.PauseTiming();
        harness.advanceClockLooping();
        state.ResumeTiming();
        animationTick();
    }
    bandHooks = BandHooks{};
}
