// The cost of one animation tick with the real piano and drum-kit hooks, against the 5 ms period:
// every slot of every piano pending and every key rising, the drum queue full, every drum piece
// moving, both whistles blowing; and the demo song played tick by tick.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iterator>
#include <utility>

#include "player/core/player_flags.h"
#include "player/core/tick.h"
#include "player/instruments/instrument_hooks.h"
#include "player/instruments/keyboards/piano.h"
#include "player/instruments/percussion/drum_kit.h"
#include "player/instruments/small_winds/corner_winds.h"
#include "player/instruments/small_winds/recorder.h"
#include "player/music/band_state.h"
#include "player/music/music_engine.h"
#include "player/music/performance.h"
#include "tests/core/band_harness.h"
#include "tests/core/demo_song_tick_bench.h"
#include "tests/instruments/made_records.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

void fillPianosAndKit(int pianos) {
    while (pianoInstances.count() < pianos && pianoInstances.prepareNext()) pianoInstances.publishNext();
    for (int i = 0; i < pianoInstances.count(); ++i)
        for (int key = 0; key < kPianoKeys; ++key) {
            for (int slot = 0; slot < kSlotsPerRow; ++slot) {
                pianoInstances[i].storeCountdown(key, slot, 30000);
                pianoInstances[i].noteLength[key][slot].store(500, relaxed);
                pianoInstances[i].slotVelocity[key][slot].store(100, relaxed);
            }
            pianoKeys[i].keyAngle[key].store(1e9f, relaxed);   // rising for the whole run
        }
    for (int note = 0; note < kDrumRows; ++note)
        for (int slot = 0; slot < kSlotsPerRow; ++slot) drumQueue.storeCountdown(note, slot, 30000);
    drumKitActive.store(1);
}

// Keeps every drum piece moving and both whistles blowing.
void shakeKit() {
    for (auto& energy : drumKit.energy) energy.store(3.0f, relaxed);
    for (int c = 0; c < kCymbalCount; ++c) kickCymbal(c, 127, false);
}

void BM_TickPianosAndKitWorstCase(benchmark::State& state) {
    bandHooks = BandHooks{};
    installInstrumentHooks();
    BandHarness harness;
    fillPianosAndKit(static_cast<int>(state.range(0)));
    fadingIn.store(0);
    int n = 0;
    for (auto _ : state) {
        if (++n % 40 == 0) {
            state.PauseTiming();
            shakeKit();
            state.ResumeTiming();
        }
        animationTick();
    }
    bandHooks = BandHooks{};
}
BENCHMARK(BM_TickPianosAndKitWorstCase)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

// The demo song (piano, drums and more; kinds without a unit yet have no update).
void BM_TickDemoSongPianoAndKit(benchmark::State& state) { timeDemoSongTicks(state, installInstrumentHooks); }
BENCHMARK(BM_TickDemoSongPianoAndKit)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same ticks split by update: each instrument update is timed on its own (steady clock, as the
// thread's processor clock costs more than a small update) and its average per tick, in µs, is
// printed as a counter; what the whole tick costs beside them is the drum hits, the decay, the
// transport and the camera. The clock reads make this run's ticks slower than the one above.
const char* const kUpdateNames[] = {
    "accordion", "harp", "piano", "mallets", "violin", "viola", "cello", "double_bass", "bass", "guitar",
    "brass_section", "whistle", "drum_puffs", "pan_flute", "harmonica", "blown_bottle", "agogo", "woodblock",
    "trombone", "tuba", "french_horn", "ocarina", "baritone_sax", "tenor_sax", "soprano_sax", "alto_sax",
    "recorder", "trumpet", "choir", "music_box", "melodic_tom", "synth_drum", "steel_drum", "timpani", "taiko",
    "tubular_bells", "string_ensemble", "pizzicato_strings", "sitar", "banjo", "shamisen", "koto", "kalimba",
    "reverse_cymbal", "fret_noise", "breath_noise", "seashore", "bird_tweet", "telephone", "helicopter",
    "applause", "gunshot", "flute", "piccolo", "clarinet", "oboe", "english_horn", "bassoon", "shakuhachi",
    "shanai", "bagpipe",
};
static_assert(std::size(kUpdateNames) == kUpdateSlotCount, "a name for every update slot, in slot order");
InstrumentUpdate untimedUpdate[kUpdateSlotCount];
double updateNanos[kUpdateSlotCount];

template <int Slot>
bool timedUpdate(int32_t now) {
    const auto start = std::chrono::steady_clock::now();
    const bool active = untimedUpdate[Slot](now);
    updateNanos[Slot] += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return active;
}

template <int... Slots>
void timeEachUpdate(std::integer_sequence<int, Slots...>) {
    ((untimedUpdate[Slots] = bandHooks.update[Slots],
      bandHooks.update[Slots] = untimedUpdate[Slots] ? &timedUpdate<Slots> : nullptr),
     ...);
}

void installTimedInstrumentHooks() {
    installInstrumentHooks();
    timeEachUpdate(std::make_integer_sequence<int, kUpdateSlotCount>{});
}

void BM_TickDemoSongByUpdate(benchmark::State& state) {
    for (double& nanos : updateNanos) nanos = 0.0;
    timeDemoSongTicks(state, installTimedInstrumentHooks);
    const double ticks = static_cast<double>(state.iterations());
    for (int slot = 0; slot < kUpdateSlotCount; ++slot)
        if (updateNanos[slot] > 0.0 && ticks > 0.0)
            state.counters[kUpdateNames[slot]] = updateNanos[slot] / 1000.0 / ticks;
}
BENCHMARK(BM_TickDemoSongByUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Every row of n whistles, pan flutes, blown bottles, harmonicas and recorders sounding for the
// whole run, each row blowing its puffs (about 26 alive per row once the rings are full).
template <class Record, int Rows>
void holdEveryRow(InstanceArray<Record>& instances, HeldNotes<Rows>* held, int n) {
    while (instances.count() < n && makeRecord(instances)) {}
    for (int i = 0; i < instances.count(); ++i)
        for (int row = 0; row < Rows; ++row) {
            held[i].hold[row].store(1000000000, relaxed);
            held[i].length[row].store(1000000000, relaxed);
        }
}

void BM_TickSmallWindsWorstCase(benchmark::State& state) {
    bandHooks = BandHooks{};
    installInstrumentHooks();
    BandHarness harness;
    const int n = static_cast<int>(state.range(0));
    holdEveryRow(whistleInstances, whistles.held, n);
    holdEveryRow(panFluteInstances, panFlutes.held, n);
    holdEveryRow(blownBottleInstances, blownBottles.held, n);
    holdEveryRow(harmonicaInstances, harmonicas.held, n);
    holdEveryRow(recorderInstances, recorderHeld, n);
    fadingIn.store(0);
    for (int i = 0; i < 300; ++i) animationTick();   // the rings fill up
    int live = 0;
    for (const SteamPuff& puff : recorderPuffs.ringsOf(0)[30].puffs) live += puff.distance.load(relaxed) > 0.0f;
    if (live < 20) state.SkipWithError("the recorder's rows are not blowing");
    for (auto _ : state) animationTick();
    bandHooks = BandHooks{};
}
BENCHMARK(BM_TickSmallWindsWorstCase)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
