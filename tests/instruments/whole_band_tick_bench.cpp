// The cost of one animation tick with the whole band at its worst, against the 5 ms period: one
// instance of every kind (every family, the piano and the drum kit), and on every row of every one
// a note starting about every tick while the notes before it still sound, with the music clock
// running at 120 beats a minute. Every instrument's real update runs.
#include <benchmark/benchmark.h>

#include "player/core/player_flags.h"
#include "player/core/tick.h"
#include "player/instruments/instrument_hooks.h"
#include "player/music/band_state.h"
#include "tests/core/band_harness.h"
#include "tools/compose/midi_writer.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// Slot s of a row starts s × kStagger music units after a refill (about one tick apart at
// 120 beats a minute) and sounds for kHold units, longer than any run.
constexpr int16_t kStagger = 8;
constexpr int32_t kHold = 1 << 20;
constexpr int kRefillTicks = kSlotsPerRow;

// One record of every kind that has an instance array.
void oneOfEveryKind() {
    for (int kind = 1; kind < kKindCount; ++kind)
        if (InstanceArrayBase* instances = instanceArrayOf(kind); instances && instances->count() == 0)
            if (instances->prepareNext()) instances->publishNext();
}

// Every free slot of every row gets a note again, staggered; the drum kit's queue likewise.
void refillEveryRow() {
    for (int kind = 1; kind < kKindCount; ++kind) {
        InstanceArrayBase* instances = instanceArrayOf(kind);
        if (!instances) continue;
        for (int i = 0; i < instances->count(); ++i) {
            NoteQueueView queue = instances->queue(i);
            for (int row = 0; row < queue.rows; ++row)
                for (int slot = 0; slot < kSlotsPerRow; ++slot) {
                    const int at = row * kSlotsPerRow + slot;
                    if (queue.noteLength[at].load(relaxed) != 0) continue;
                    queue.noteLength[at].store(kHold, relaxed);
                    queue.storeCountdown(row, slot, int16_t(1 + slot * kStagger));
                    if (queue.slotVelocity) queue.slotVelocity[at].store(100, relaxed);
                }
        }
    }
    for (int note = 0; note < kDrumRows; ++note)
        for (int slot = 0; slot < kSlotsPerRow; ++slot)
            if (drumQueue.startCountdown[note][slot].load(relaxed) <= 0) {
                drumQueue.storeCountdown(note, slot, int16_t(1 + slot * kStagger));
                drumQueue.slotVelocity[note][slot].store(100, relaxed);
            }
    drumKitActive.store(1);
}

// A song that keeps the music clock running for about 15 minutes at 120 beats a minute and adds
// nothing to the band: its one note is on a channel no program made an instrument of.
MidiSong clockSong() {
    MidiSong song;
    MidiTrack conductor;
    conductor.tempo(0, 120.0);
    MidiTrack quiet;
    quiet.note(480u * 1800, 240, 0, 60, 1);
    song.tracks = {conductor, quiet};
    return song;
}

// The music clock moves on by one tick's samples; the band does not tick.
void advanceClock(BandHarness& harness) {
    tickEnabled.store(0);
    harness.tick();
    tickEnabled.store(1);
}

// Notes started since the last refill, over every kind: 0 means the updates consumed nothing.
int startedSlots() {
    int started = 0;
    for (int kind = 1; kind < kKindCount; ++kind)
        if (InstanceArrayBase* instances = instanceArrayOf(kind))
            for (int i = 0; i < instances->count(); ++i) {
                NoteQueueView queue = instances->queue(i);
                for (int at = 0; at < queue.rows * kSlotsPerRow; ++at) started += queue.noteLength[at].load(relaxed) == 0;
            }
    return started;
}

void BM_TickWholeBandWorstCase(benchmark::State& state) {
    bandHooks = BandHooks{};
    installInstrumentHooks();
    BandHarness harness;
    if (!harness.loadSong(clockSong()) || harness.playFromStart() < 0) {
        state.SkipWithError(("the clock song does not play: " + harness.error()).c_str());
        return;
    }
    oneOfEveryKind();
    refillEveryRow();
    // Until every row sounds, every puff ring is full and every striker is moving.
    for (int n = 1; n <= 40 * kRefillTicks; ++n) {
        advanceClock(harness);
        animationTick();
        if (n % kRefillTicks == 0 && n < 40 * kRefillTicks) refillEveryRow();
    }
    if (startedSlots() == 0) state.SkipWithError("no note started: the music clock does not run");
    refillEveryRow();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        advanceClock(harness);
        if (++n % kRefillTicks == 0) refillEveryRow();
        state.ResumeTiming();
        animationTick();
    }
    bandHooks = BandHooks{};
}
BENCHMARK(BM_TickWholeBandWorstCase)->Unit(benchmark::kMicrosecond);

}  // namespace
