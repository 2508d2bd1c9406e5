// The guitar's fingering search and the bass's lowest free fret, the strings that notes take and
// give back, and the instruments hiding after their silence.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "player/core/countdown.h"
#include "player/core/startup_tables.h"
#include "player/core/tick_state.h"
#include "player/instruments/strings/guitar_bass.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr int row(int midiNote) { return midiNote - 21; }

std::array<int, kGuitarStrings> fretsOf(const FrettedStrings& strings, int count = kGuitarStrings) {
    std::array<int, kGuitarStrings> frets{};
    for (int s = 0; s < count; ++s) frets[s] = strings.stringFret[s].load();
    return frets;
}

// One guitar and one bass record, updated by hand with lastTickTime set by the test.
class FrettedUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        fillStartupTables();
        resetBandStateForTests();
        resetFrettedStrings();
        ASSERT_TRUE(guitarInstances.prepareNext());
        guitarInstances.publishNext();
        ASSERT_TRUE(bassInstances.prepareNext());
        bassInstances.publishNext();
    }
    void TearDown() override {
        resetBandStateForTests();
        resetFrettedStrings();
        lastTickTime.store(0);
    }
    FrettedStrings& guitar() { return guitarStrings[0]; }
    FrettedStrings& bass() { return bassStrings[0]; }
};

struct ChordCase {
    const char* what;
    int hand;                             // hand position before
    std::vector<int> notes;               // MIDI notes starting together, lowest first
    std::array<int, kGuitarStrings> frets;   // string frets after
    int handAfter;
};

class GuitarChord : public FrettedUpdate, public ::testing::WithParamInterface<ChordCase> {};

// The search on an idle guitar: the strings each note takes and where the hand goes.
TEST_P(GuitarChord, TakesTheFingeringNearestTheHand) {
    const ChordCase& c = GetParam();
    guitar().handPosition = int16_t(c.hand);
    std::vector<int> rows;
    for (int note : c.notes) rows.push_back(row(note));
    fingerGuitarChord(guitar(), rows.data(), int(rows.size()));
    EXPECT_EQ(fretsOf(guitar()), c.frets);
    EXPECT_EQ(guitar().handPosition, c.handAfter);
    // Every fretted string points back at the note it plays.
    for (int s = 0; s < kGuitarStrings; ++s) {
        const int v = c.frets[s];
        if (v > 0) {
            EXPECT_EQ(guitar().noteString[v - 1 + guitarFretKeyRow[0][s]], s + 1) << "string " << s;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Search, GuitarChord,
    ::testing::Values(
        ChordCase{"low E sounds its open string", 0, {40}, {1, 0, 0, 0, 0, 0}, 1},
        ChordCase{"A2 near the nut takes the open A string", 0, {45}, {0, 1, 0, 0, 0, 0}, 1},
        ChordCase{"E4 near the nut takes the open top string", 0, {64}, {0, 0, 0, 0, 0, 1}, 1},
        ChordCase{"E4 with the hand at fret value 10 stays there", 10, {64}, {0, 0, 0, 10, 0, 0}, 10},
        ChordCase{"a chord near the nut", 0, {41, 50, 51}, {2, 7, 1, 0, 0, 0}, 1},
        ChordCase{"the same chord with the hand up the neck shifts", 12, {41, 50, 51}, {2, 6, 2, 0, 0, 0}, 2},
        ChordCase{"the nearest fingering stretches 7 frets: candidate 0 plays", 0, {46, 48}, {7, 4, 0, 0, 0, 0}, 4},
        ChordCase{"below the low E no string sounds", 5, {39}, {0, 0, 0, 0, 0, 0}, 5},
        ChordCase{"above the top fret no string sounds", 5, {87}, {0, 0, 0, 0, 0, 0}, 5},
        ChordCase{"six notes only the low E string can play take one string", 0, {40, 41, 42, 43, 44, 45},
                  {1, 1, 0, 0, 0, 0}, 1},
        // Each filter decides a case: without the string-span filter E2 and D3 would take strings
        // 0 and 2 (open); without the smallest fret span A2 and C#3 would go to fret values 6 and
        // 5; taking the lowest remaining candidate would put C4 on string 3 at fret value 6.
        ChordCase{"the narrowest string span wins over an equal hand distance", 0, {40, 50}, {1, 6, 0, 0, 0, 0}, 1},
        ChordCase{"the smallest fret span wins among equal hand distances", 3, {45, 49}, {10, 1, 0, 0, 0, 0}, 1},
        ChordCase{"of two equal fingerings the highest candidate plays", 4, {60}, {0, 0, 0, 0, 2, 0}, 2}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A re-struck note first frees the string that holds it, so it can move (here from the open A
// string to the low E string at fret value 6, nearer the hand) and never sounds on two strings.
TEST_F(FrettedUpdate, RestruckGuitarNoteMovesToTheHand) {
    guitar().stringFret[1].store(1);
    guitar().noteString[row(45)] = 2;
    guitar().handPosition = 6;
    const int a2 = row(45);
    fingerGuitarChord(guitar(), &a2, 1);
    EXPECT_EQ(fretsOf(guitar()), (std::array<int, 6>{6, 0, 0, 0, 0, 0}));
    EXPECT_EQ(guitar().noteString[a2], 1);
}

// Seven notes starting on one tick: the six lowest get strings, the seventh sounds without one
// even though a string could have taken it: the six lowest (E2 to A2) leave the top four strings
// free, and the seventh, E4, would sound on the open top string.
TEST_F(FrettedUpdate, OnlySixGuitarNotesOfOneTickGetStrings) {
    GuitarInstance& record = guitarInstances[0];
    for (int note : {40, 41, 42, 43, 44, 45, 64}) {
        record.noteLength[row(note)][0].store(500);
        record.storeCountdown(row(note), 0, 5);
    }
    lastTickTime.store(100);
    EXPECT_TRUE(updateGuitars(110));
    EXPECT_EQ(fretsOf(guitar()), (std::array<int, 6>{1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(guitar().noteString[row(64)], 0);
    EXPECT_EQ(guitar().hold[row(64)], 500);   // it still sounds

    // The next tick: every hold runs, the guitar is shown; the strings keep their notes.
    lastTickTime.store(110);
    EXPECT_FALSE(updateGuitars(120));
    EXPECT_EQ(record.visible.load(), 1);
    EXPECT_EQ(guitar().hold[row(40)], 490);
}

// When a note's hold runs out its string goes idle on that very tick; a string whose note fell
// silent some other way is cleaned up.
TEST_F(FrettedUpdate, StringsGoIdleWhenTheirNoteEnds) {
    guitar().stringFret[3].store(3);                 // G3 string at fret 2: A3
    guitar().noteString[row(57)] = 4;
    guitar().hold[row(57)] = 15;
    guitar().stringFret[0].store(5);                 // a fret whose note has no hold left
    lastTickTime.store(0);
    updateGuitars(10);
    EXPECT_EQ(fretsOf(guitar()), (std::array<int, 6>{0, 0, 0, 3, 0, 0}));
    lastTickTime.store(10);
    updateGuitars(20);
    EXPECT_EQ(fretsOf(guitar()), (std::array<int, 6>{}));
    EXPECT_EQ(guitar().noteString[row(57)], 0);
    EXPECT_EQ(guitar().hold[row(57)], 0);
}

struct BassCase {
    const char* what;
    std::vector<std::pair<int, int>> busy;   // strings already held (string, fret value)
    int note;
    int string;                              // the string that takes the note, -1 for none
    int fret;                                // its fret value
};

class BassNote : public FrettedUpdate, public ::testing::WithParamInterface<BassCase> {};

// The bass takes the lowest free fret, then the lowest string.
TEST_P(BassNote, TakesTheLowestFreeFret) {
    const BassCase& c = GetParam();
    for (auto [s, v] : c.busy) bass().stringFret[s].store(int16_t(v));
    fingerBassNote(bass(), row(c.note));
    EXPECT_EQ(bass().noteString[row(c.note)], c.string + 1);
    if (c.string >= 0) {
        EXPECT_EQ(bass().stringFret[c.string].load(), c.fret);
    }
    int heldBefore = int(c.busy.size()), held = 0;
    for (int s = 0; s < kBassStrings; ++s) held += bass().stringFret[s].load() > 0;
    EXPECT_EQ(held, heldBefore + (c.string >= 0));
}

INSTANTIATE_TEST_SUITE_P(
    Frets, BassNote,
    ::testing::Values(BassCase{"B1 with the A string free", {}, 35, 1, 3},
                      BassCase{"B1 with the A string busy", {{1, 1}}, 35, 0, 8},
                      BassCase{"B1 with both low strings busy", {{0, 2}, {1, 1}}, 35, -1, 0},
                      BassCase{"the low E open", {}, 28, 0, 1},
                      BassCase{"below the low E", {}, 27, -1, 0},
                      BassCase{"above the top fret of the G string", {}, 66, -1, 0},
                      BassCase{"the top fret of the G string", {}, 65, 3, 23}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A played song: a guitar and a bass note each take a string and a fret while they sound, give
// them back on the tick their hold ends, and the instruments hide 1000 quiet ticks after that.
TEST_F(InstrumentRun, GuitarAndBassFingerTheirNotesThenHideAfterSilence) {
    play(songOf({{0, 25}, {1, 33}}, {{480, 480, 0, 57, 100}, {480, 480, 1, 35, 100}}));
    ASSERT_GE(harness->tickUntil([] { return guitarStrings[0].stringFret[3].load() > 0; }, 2000), 0);
    EXPECT_EQ(fretsOf(guitarStrings[0]), (std::array<int, 6>{0, 0, 0, 3, 0, 0}));
    EXPECT_EQ(fretsOf(bassStrings[0], kBassStrings), (std::array<int, 6>{0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(guitarInstances[0].visible.load(), 1);
    EXPECT_EQ(bassInstances[0].visible.load(), 1);

    ASSERT_GE(harness->tickUntil([] { return guitarStrings[0].stringFret[3].load() == 0; }, 200), 0);
    EXPECT_EQ(guitarStrings[0].hold[row(57)], 0);
    harness->ticks(kIdleTicks - 2);
    EXPECT_EQ(guitarInstances[0].visible.load(), 1);
    harness->tick();
    EXPECT_EQ(guitarInstances[0].visible.load(), 0);
    EXPECT_EQ(fretsOf(bassStrings[0], kBassStrings), (std::array<int, 6>{}));
    EXPECT_GE(harness->tickUntil([] { return bassInstances[0].visible.load() == 0; }, 5), 0);
}

}  // namespace
