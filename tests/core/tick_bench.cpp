// The cost of one animation tick against its 5 ms period: the worst case (every kind on stage,
// every slot of every row pending, the drum kit full) and a typical song; and of a jump, which
// runs on the tick. Instrument updates are
// stood in for by the shared countdown convention over every record of their kind.
#include <benchmark/benchmark.h>

#include "player/core/player_flags.h"
#include "player/core/song_jump.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/music/band_state.h"
#include "player/music/music_engine.h"
#include "tests/core/band_harness.h"
#include "tests/core/convention_updates.h"
#include "tests/core/demo_song_tick_bench.h"

namespace {

// Fills every slot of every row of every record of every kind, and the whole drum queue.
void fillEverything(int instancesPerKind) {
    for (int kind = 1; kind < kKindCount; ++kind) {
        InstanceArrayBase* instances = instanceArrayOf(kind);
        if (!instances || kind == KindMutedTrumpet) continue;
        while (instances->count() < instancesPerKind && instances->prepareNext()) instances->publishNext();
        for (int i = 0; i < instances->count(); ++i) {
            NoteQueueView queue = instances->queue(i);
            for (int row = 0; row < queue.rows; ++row)
                for (int slot = 0; slot < kSlotsPerRow; ++slot) {
                    queue.noteLength[row * kSlotsPerRow + slot].store(500, std::memory_order_relaxed);
                    queue.storeCountdown(row, slot, 30000);
                }
        }
    }
    for (int note = 0; note < kDrumRows; ++note)
        for (int slot = 0; slot < kSlotsPerRow; ++slot) drumQueue.storeCountdown(note, slot, 30000);
    drumKitActive.store(1);
}

// Worst case, with 1, 16 (one per MIDI channel) and 300 (the most a kind can have) records per
// kind: the band never moves on (no song plays, so no music time passes) and every slot
// stays pending, so every tick walks every slot.
void BM_TickWorstCase(benchmark::State& state) {
    BandHarness harness;
    bandHooks = BandHooks{};
    installConventionUpdates();
    fillEverything(static_cast<int>(state.range(0)));
    fadingIn.store(0);
    for (auto _ : state) animationTick();
    bandHooks = BandHooks{};
}
BENCHMARK(BM_TickWorstCase)->Arg(1)->Arg(16)->Arg(kMaxInstances)->Unit(benchmark::kMicrosecond);

// A typical song: the demo song, played tick by tick from the start; only the tick is timed.
void BM_TickDemoSong(benchmark::State& state) { timeDemoSongTicks(state, installConventionUpdates); }
BENCHMARK(BM_TickDemoSong)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A jump in the demo song on the tick thread (the band's reset, the chase worked out and queued,
// the chased band shown), back and forth between 30 s and 150 s; processor time of the thread.
void BM_JumpInTheDemoSong(benchmark::State& state) {
    bandHooks = BandHooks{};
    installConventionUpdates();
    BandHarness harness;
    if (!playDemoSong(state, harness)) return;
    const int32_t at[] = {songTimeAtSeconds(30), songTimeAtSeconds(150)};
    int n = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        jumpSongTo(at[n++ % 2]);
        state.SetIterationTime(threadSeconds() - start);
        harness.tick();
    }
    bandHooks = BandHooks{};
}
BENCHMARK(BM_JumpInTheDemoSong)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
