// The string players with the band on another thread: the tick (with the note tool on the same
// manual clock) runs on a worker thread while this thread reads what the guitar, bass, bowed
// string and harp draws read. Meant for the ThreadSanitizer run: no data race may show.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "player/instruments/strings/bowed_strings.h"
#include "player/instruments/strings/guitar_bass.h"
#include "player/instruments/strings/harp.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// What the string players' draws touch, without GL.
int readLikeTheStringDraws() {
    int seen = 0;
    for (int i = 0; i < guitarInstances.count(); ++i)
        if (guitarInstances[i].visible.load(relaxed) == 1)
            for (const auto& fret : guitarStrings[i].stringFret) seen += fret.load(relaxed);
    for (int i = 0; i < bassInstances.count(); ++i)
        if (bassInstances[i].visible.load(relaxed) == 1)
            for (int s = 0; s < kBassStrings; ++s) seen += bassStrings[i].stringFret[s].load(relaxed);
    for (int i = 0; i < violinInstances.count(); ++i)
        if (violinInstances[i].visible.load(relaxed) == 1) {
            for (const auto& position : violinStrings[i].stringPosition) seen += position.load(relaxed);
            seen += violinStrings[i].bowOffset.load(relaxed) != 0.0f;
            seen += violinStrings[i].bowLift.load(relaxed) > 0.5f;
        }
    for (int i = 0; i < doubleBassInstances.count(); ++i)
        if (doubleBassInstances[i].visible.load(relaxed) == 1 && doubleBassInstances[i].bowed.load(relaxed) == 1)
            seen += doubleBassStrings[i].bowOffset.load(relaxed) != 0.0f;
    for (int i = 0; i < harpInstances.count(); ++i)
        if (harpInstances[i].visible.load(relaxed) == 1)
            for (const auto& hold : harpStrings[i].hold) seen += hold.load(relaxed) > 0;
    return seen;
}

TEST_F(InstrumentRun, StringPlayersPlayOnAnotherThreadWhileTheDrawReads) {
    std::vector<SongNote> notes;
    for (int beat = 1; beat < 12; ++beat) {
        notes.push_back({uint32_t(240 * beat), 200, 0, 45 + beat, 100});   // guitar
        notes.push_back({uint32_t(240 * beat), 200, 1, 30 + beat, 100});   // bass
        notes.push_back({uint32_t(240 * beat), 200, 2, 60 + beat, 100});   // violin
        notes.push_back({uint32_t(240 * beat), 200, 3, 35 + beat, 100});   // contrabass
        notes.push_back({uint32_t(240 * beat), 200, 4, 50 + beat, 100});   // harp
    }
    play(songOf({{0, 25}, {1, 33}, {2, 40}, {3, 43}, {4, 46}}, notes));
    float seen = 0.0f;
    EXPECT_GT(playBesideReads(*harness, 1500, [] { return float(readLikeTheStringDraws()); }, seen), 0);
    EXPECT_GT(seen, 0.0f);
}

}  // namespace
