// The animation tick allocates nothing: the whole band (a record of every kind that any program
// makes, every key of each sounding, and the drum kit) is ticked from before its song starts until
// the show has faded out, and every heap allocation made on the ticking thread while
// animationTick runs is counted. The music clock and the note tool run between the ticks, where
// records (and what is kept beside them) are made; only the tick itself is counted, except the
// one tick that starts the song.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>

#include "player/core/player_flags.h"
#include "player/core/tick.h"
#include "player/instruments/instrument_hooks.h"
#include "player/music/band_state.h"
#include "player/music/note_tool.h"
#include "tests/core/band_harness.h"
#include "tools/compose/midi_writer.h"

// Every allocation of the process goes through these (operator new calls malloc); those made on
// a thread while it counts are counted.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);

namespace {
thread_local bool countingHere = false;
std::atomic<long> allocationsCounted{0};
void countAllocation() {
    if (countingHere) allocationsCounted.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" void* malloc(size_t size) {
    countAllocation();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    countAllocation();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
    countAllocation();
    return __libc_realloc(block, size);
}
extern "C" void* memalign(size_t alignment, size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}
extern "C" void* aligned_alloc(size_t alignment, size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, size_t alignment, size_t size) {
    countAllocation();
    *out = __libc_memalign(alignment, size);
    return *out != nullptr ? 0 : 12;   // ENOMEM
}

namespace {

constexpr uint32_t kTicksPerProgram = 120;   // an eighth note at 480 a quarter
constexpr uint32_t kSongEnd = 128 * kTicksPerProgram + 960;

// Every program in turn, each on the next channel (the drum channel aside) with a note on every
// key held to the song's end, so that by the end one record of every kind any program makes plays
// on all its rows at once; the drum kit strikes every drum key throughout.
MidiSong everyProgramSong() {
    MidiSong song;
    MidiTrack conductor;
    conductor.tempo(0, 120.0);
    MidiTrack band;
    int channel = 0;
    for (int program = 0; program < 128; ++program) {
        const uint32_t at = uint32_t(program) * kTicksPerProgram;
        band.programChange(at, channel, program);
        for (int key = 0; key < 128; ++key) band.note(at + 1, kSongEnd - at - 1, channel, key, 100);
        for (int key = 27; key <= 87; ++key) band.note(at, kTicksPerProgram / 2, 9, key, 100);
        channel = (channel + 1) % 16;
        if (channel == 9) channel = 10;
    }
    song.tracks = {conductor, band};
    return song;
}

TEST(TickAllocation, TheWholeBandTicksWithoutAllocating) {
    installInstrumentHooks();
    BandHarness harness;
    ASSERT_TRUE(harness.loadSong(everyProgramSong())) << harness.error();
    std::set<const InstanceArrayBase*> arraysPlayed, arraysPrograms;
    for (int program = 0; program < 128; ++program)
        if (const InstanceArrayBase* instances = instanceArrayOf(programToKind[program])) arraysPrograms.insert(instances);
    long ticks = 0;
    int startTicks = 0;
    while (quitFlag.load() == 0 && ticks < 60 * 200) {
        tickEnabled.store(0);    // the music clock and the note tool: not counted
        harness.tick();
        tickEnabled.store(1);
        const bool playedBefore = BandHarness::songPlaying();
        const long before = allocationsCounted.load();
        countingHere = true;
        animationTick();
        countingHere = false;
        ++ticks;
        // The tick that starts the song hands it to the performance (playSong), which makes its
        // play state; on the manual clock the sequencer then also runs on this thread, making the
        // records of the first second's patches. That one tick is left out of the count.
        if (!playedBefore && BandHarness::songPlaying()) {
            startTicks += 1;
            allocationsCounted.store(before);
        }
        if (ticks == 128 * 25 + 100)   // every program has been patched by now
            for (const InstanceArrayBase* instances : arraysPrograms)
                if (instances->count() > 0) arraysPlayed.insert(instances);
    }
    EXPECT_EQ(quitFlag.load(), 1) << "the show did not end within a minute of ticks";
    EXPECT_EQ(arraysPlayed.size(), arraysPrograms.size()) << "a kind of some program was not played";
    EXPECT_EQ(startTicks, 1);
    EXPECT_EQ(allocationsCounted.load(), 0) << "the tick allocated in " << ticks << " ticks";
}

}  // namespace
