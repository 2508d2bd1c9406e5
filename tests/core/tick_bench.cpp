// The cost of one animation tick against its 5 ms period: the worst case (every kind on stage,
// every slot of every row pending, the drum kit full) and a typical song. Instrument updates are
// stood in for by the shared countdown convention over every record of their kind.
#include <benchmark/benchmark.h>

#include <utility>

#include "player/core/countdown.h"
#include "player/core/player_flags.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/music/band_state.h"
#include "player/music/music_engine.h"
#include "tests/core/band_harness.h"

namespace {

// The convention over every record of one kind: pending slots count down, started ones move their
// length into the row's hold, holds run down, quiet records count towards hiding.
template <class Record>
bool conventionUpdate(InstanceArray<Record>& instances, int32_t now) {
    static int32_t hold[kMaxInstances][Record::rows];
    int32_t elapsed = elapsedSince(now);
    return updateEachInstance(instances, [&](int i, Record& record) {
        bool active = countDownQueue(record, elapsed, [&](int row, int, int32_t length) { hold[i][row] = length; });
        for (int row = 0; row < Record::rows; ++row) active |= runHold(hold[i][row], elapsed).running;
        return active;
    });
}

bool conventionUpdateOfKind(int kind, int32_t now) {
    switch (kind) {
        case KindPiano: return conventionUpdate(pianoInstances, now);
        case KindBass: return conventionUpdate(bassInstances, now);
        case KindMallets: return conventionUpdate(malletsInstances, now);
        case KindBrassSection: return conventionUpdate(brassSectionInstances, now);
        case KindStringEnsemble: return conventionUpdate(stringEnsembleInstances, now);
        case KindHarp: return conventionUpdate(harpInstances, now);
        case KindGuitar: return conventionUpdate(guitarInstances, now);
        case KindChoir: return conventionUpdate(choirInstances, now);
        case KindTrombone: return conventionUpdate(tromboneInstances, now);
        case KindTrumpet: return conventionUpdate(trumpetInstances, now);
        case KindTuba: return conventionUpdate(tubaInstances, now);
        case KindFrenchHorn: return conventionUpdate(frenchHornInstances, now);
        case KindTimpani: return conventionUpdate(timpaniInstances, now);
        case KindAltoSax: return conventionUpdate(altoSaxInstances, now);
        case KindSopranoSax: return conventionUpdate(sopranoSaxInstances, now);
        case KindTenorSax: return conventionUpdate(tenorSaxInstances, now);
        case KindBaritoneSax: return conventionUpdate(baritoneSaxInstances, now);
        case KindAccordion: return conventionUpdate(accordionInstances, now);
        case KindPizzicatoStrings: return conventionUpdate(pizzicatoStringsInstances, now);
        case KindTubularBells: return conventionUpdate(tubularBellsInstances, now);
        case KindTaiko: return conventionUpdate(taikoInstances, now);
        case KindMusicBox: return conventionUpdate(musicBoxInstances, now);
        case KindMelodicTom: return conventionUpdate(melodicTomInstances, now);
        case KindSynthDrum: return conventionUpdate(synthDrumInstances, now);
        case KindSteelDrum: return conventionUpdate(steelDrumInstances, now);
        case KindOcarina: return conventionUpdate(ocarinaInstances, now);
        case KindWhistle: return conventionUpdate(whistleInstances, now);
        case KindPanFlute: return conventionUpdate(panFluteInstances, now);
        case KindBlownBottle: return conventionUpdate(blownBottleInstances, now);
        case KindAgogo: return conventionUpdate(agogoInstances, now);
        case KindWoodblock: return conventionUpdate(woodblockInstances, now);
        case KindHarmonica: return conventionUpdate(harmonicaInstances, now);
        case KindViolin: return conventionUpdate(violinInstances, now);
        case KindViola: return conventionUpdate(violaInstances, now);
        case KindCello: return conventionUpdate(celloInstances, now);
        case KindDoubleBass: return conventionUpdate(doubleBassInstances, now);
        case KindRecorder: return conventionUpdate(recorderInstances, now);
        default: return false;
    }
}

template <int Slot>
bool standInUpdate(int32_t now) {
    if (Slot == kUpdateDrumPuffs) return false;
    return conventionUpdateOfKind(Slot == kUpdateAccordion ? KindAccordion : updateSlotKind(Slot), now);
}

template <int... Slots>
void installStandIns(std::integer_sequence<int, Slots...>) {
    ((bandHooks.update[Slots] = &standInUpdate<Slots>), ...);
}

// Fills every slot of every row of every record of every kind, and the whole drum queue.
void fillEverything(int instancesPerKind) {
    for (int kind = 1; kind < kKindCount; ++kind) {
        InstanceArrayBase* instances = instanceArrayOf(kind);
        if (!instances || kind == KindMutedTrumpet) continue;
        while (instances->count() < instancesPerKind && instances->prepareNext()) instances->publishNext();
        for (int i = 0; i < instances->count(); ++i) {
            NoteQueueView queue = instances->queue(i);
            for (int s = 0; s < queue.rows * kSlotsPerRow; ++s) {
                queue.startCountdown[s].store(30000, std::memory_order_relaxed);
                queue.noteLength[s].store(500, std::memory_order_relaxed);
            }
        }
    }
    for (auto& row : drumQueue.startCountdown)
        for (auto& slot : row) slot.store(30000, std::memory_order_relaxed);
    drumKitActive.store(1);
}

// Worst case: the band never moves on (no song plays, so no music time passes) and every slot
// stays pending, so every tick walks every slot.
void BM_TickWorstCase(benchmark::State& state) {
    BandHarness harness;
    bandHooks = BandHooks{};
    installStandIns(std::make_integer_sequence<int, kUpdateSlotCount>{});
    fillEverything(static_cast<int>(state.range(0)));
    fadingIn.store(0);
    for (auto _ : state) animationTick();
    bandHooks = BandHooks{};
}
BENCHMARK(BM_TickWorstCase)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

// A typical song: the demo song, played tick by tick from the start; only the tick is timed.
void BM_TickDemoSong(benchmark::State& state) {
    BandHarness harness;
    bandHooks = BandHooks{};
    installStandIns(std::make_integer_sequence<int, kUpdateSlotCount>{});
    if (!harness.loadBuiltSong("rocky_1.mid")) {
        state.SkipWithError(harness.error().c_str());
        return;
    }
    harness.playFromStart();
    for (auto _ : state) {
        state.PauseTiming();
        if (!BandHarness::songPlaying() || quitFlag.load()) {
            // Start over when the song is done.
            quitFlag.store(0);
            songEnding.store(0);
            quitRequested.store(0);
            fadeLevel.store(0.0f);
            playSong();
        }
        tickEnabled.store(0);
        harness.tick();  // only the clock advances
        tickEnabled.store(1);
        state.ResumeTiming();
        animationTick();
    }
    bandHooks = BandHooks{};
}
BENCHMARK(BM_TickDemoSong)->Unit(benchmark::kMicrosecond);

}  // namespace
