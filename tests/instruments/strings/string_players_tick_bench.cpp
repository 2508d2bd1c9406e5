// The cost of one animation tick with the string players at their worst, against the 5 ms period:
// N guitars, basses, violins, violas, cellos, double basses and harps, every slot of every one
// pending, every hold running and every string stopped.
#include <benchmark/benchmark.h>

#include "player/core/player_flags.h"
#include "player/core/tick.h"
#include "player/instruments/instrument_hooks.h"
#include "player/instruments/strings/bowed_strings.h"
#include "player/instruments/strings/guitar_bass.h"
#include "player/instruments/strings/harp.h"
#include "player/music/band_state.h"
#include "tests/core/band_harness.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// n records of the kind, every slot pending far ahead.
template <class Record>
void fillQueues(InstanceArray<Record>& instances, int n) {
    while (instances.count() < n && instances.prepareNext()) instances.publishNext();
    for (int i = 0; i < instances.count(); ++i)
        for (int row = 0; row < Record::rows; ++row)
            for (int slot = 0; slot < kSlotsPerRow; ++slot) {
                instances[i].storeCountdown(row, slot, 30000);
                instances[i].noteLength[row][slot].store(500, relaxed);
            }
}

// Every hold running and every string stopped at its first position.
template <class Strings>
void soundEveryString(Strings* all, int n, int strings) {
    for (int i = 0; i < n; ++i) {
        for (auto& hold : all[i].hold) hold = 1 << 30;
        for (int s = 0; s < strings; ++s) all[i].stringPosition[s].store(2, relaxed);
    }
}

void BM_TickStringPlayersWorstCase(benchmark::State& state) {
    bandHooks = BandHooks{};
    installInstrumentHooks();
    BandHarness harness;
    const int n = static_cast<int>(state.range(0));
    fillQueues(guitarInstances, n);
    fillQueues(bassInstances, n);
    fillQueues(violinInstances, n);
    fillQueues(violaInstances, n);
    fillQueues(celloInstances, n);
    fillQueues(doubleBassInstances, n);
    fillQueues(harpInstances, n);
    for (int i = 0; i < n; ++i) {
        for (FrettedStrings* family : {guitarStrings, bassStrings}) {
            for (auto& hold : family[i].hold) hold = 1 << 30;
            for (auto& fret : family[i].stringFret) fret.store(2, relaxed);
        }
        for (auto& hold : harpStrings[i].hold) hold.store(1 << 30, relaxed);
    }
    for (BowedStrings* family : {violinStrings, violaStrings, celloStrings, doubleBassStrings})
        soundEveryString(family, n, kBowedStrings);
    fadingIn.store(0);
    for (auto _ : state) animationTick();
    bandHooks = BandHooks{};
}
BENCHMARK(BM_TickStringPlayersWorstCase)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
