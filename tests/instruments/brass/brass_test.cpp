// The held-note families (brass and saxophones): overlapping notes hold together and a later start
// on a row replaces its note; a chord shows one copy per note and one resting copy after it, which
// keeps the last fingering until the instance hides; notes at each kind's range ends; the brass
// section's rising horn; the trombone's slide travelling to the next note.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "player/core/countdown.h"
#include "player/core/player_flags.h"
#include "player/core/tick_state.h"
#include "tests/instruments/held_families.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// Direct updates of one record of a family, with lastTickTime set by hand.
class HeldUpdate : public ::testing::TestWithParam<HeldFamily> {
protected:
    void SetUp() override {
        resetAll();
        ASSERT_TRUE(family().instances->prepareNext());
        family().instances->publishNext();
    }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        resetBandStateForTests();
        resetHeldFamilies();
        lastTickTime.store(0);
    }
    const HeldFamily& family() const { return GetParam(); }
    void queue(int row, int slot, int16_t countdown, int32_t length) {
        NoteQueueView q = family().instances->queue(0);
        q.noteLength[row * kSlotsPerRow + slot].store(length);
        q.storeCountdown(row, slot, countdown);
    }
    bool step(int32_t from, int32_t elapsed) {
        lastTickTime.store(from);
        return family().update(from + elapsed);
    }
    int32_t hold(int row) const { return family().hold(0, row); }
    int16_t visible() const { return family().instances->queue(0).head->visible.load(); }
    int16_t idle() const { return family().instances->queue(0).head->idleCountdown.load(); }
};

// A note starts on the tick its countdown runs out and its hold runs from that tick; a second row
// sounds beside it; a later start on the first row replaces its note (hold and length anew); the
// instance hides 1000 quiet ticks after the last hold ran out.
TEST_P(HeldUpdate, OverlappingNotesHoldTogetherAndALaterStartReplaces) {
    const int expectLast = family().keepsLastRow ? 1 : 0;
    queue(2, 0, 10, 300);
    queue(5, 3, 50, 200);
    EXPECT_TRUE(step(0, 10));
    EXPECT_EQ(hold(2), 290);
    EXPECT_EQ(family().length(0, 2), 300);
    EXPECT_EQ(hold(5), 0);
    EXPECT_EQ(visible(), 1);
    EXPECT_EQ(family().lastRow(0), 2 * expectLast);

    EXPECT_TRUE(step(10, 40));
    EXPECT_EQ(hold(2), 250);
    EXPECT_EQ(hold(5), 160);
    EXPECT_EQ(family().length(0, 5), 200);
    EXPECT_EQ(family().lastRow(0), 5 * expectLast);
    std::vector<SoundingCopy> copies = family().copies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].row, 2);
    EXPECT_EQ(copies[1].row, 5);
    EXPECT_EQ(copies[1].copy, 1);
    EXPECT_FLOAT_EQ(copies[0].r, 250.0f / 300.0f);
    EXPECT_FLOAT_EQ(copies[1].r, 160.0f / 200.0f);

    queue(2, 1, 5, 1000);
    EXPECT_TRUE(step(50, 5));
    EXPECT_EQ(hold(2), 995);
    EXPECT_EQ(family().length(0, 2), 1000);
    EXPECT_EQ(hold(5), 155);

    EXPECT_TRUE(step(55, 155));   // row 5 runs out exactly; row 2 still sounds
    EXPECT_EQ(hold(5), 0);
    EXPECT_EQ(hold(2), 840);
    EXPECT_FALSE(step(210, 840));   // the last hold runs out: quiet
    EXPECT_EQ(hold(2), 0);
    EXPECT_EQ(family().lastRow(0), 2 * expectLast);
    EXPECT_EQ(visible(), 1);
    EXPECT_EQ(idle(), kIdleTicks - 1);
    for (int t = 1; t < kIdleTicks - 1; ++t) ASSERT_FALSE(step(1050, 10));
    EXPECT_EQ(visible(), 1);
    EXPECT_FALSE(step(1050, 10));
    EXPECT_EQ(visible(), 0);
}

INSTANTIATE_TEST_SUITE_P(Families, HeldUpdate, ::testing::ValuesIn(heldFamilies()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Woodwinds, HeldUpdate, ::testing::ValuesIn(woodwindFamilies()),
                         [](const auto& info) { return info.param.name; });

class HeldSong : public InstrumentRun, public ::testing::WithParamInterface<HeldFamily> {
protected:
    const HeldFamily& family() const { return GetParam(); }
    int16_t visible() const { return family().instances->queue(0).head->visible.load(); }
    // The first C the family plays (middle C for the pitch-class kinds).
    int firstC() const {
        const int first = family().firstNote;
        return first < 0 ? 60 : first + (12 - first % 12) % 12;
    }
};

// A chord of three notes shows three copies fanned out in row order, each at its own row; after
// it one resting copy keeps the highest chord row (the last one that sounded) until the instance
// hides 1000 ticks later.
TEST_P(HeldSong, ChordShowsOneCopyPerNoteThenOneRestingCopyUntilItHides) {
    const int root = firstC();
    play(songOf({{0, family().program}}, {{480, 480, 0, root, 100}, {480, 480, 0, root + 4, 100}, {480, 480, 0, root + 7, 100}}));
    ASSERT_GE(harness->tickUntil([&] { return family().copies().size() == 3; }, 2000), 0);
    std::vector<int> rows{family().rowOf(root), family().rowOf(root + 4), family().rowOf(root + 7)};
    std::sort(rows.begin(), rows.end());
    const std::vector<SoundingCopy> chord = family().copies();
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(chord[d].copy, d);
        EXPECT_EQ(chord[d].instance, 0);
        EXPECT_EQ(chord[d].row, rows[d]);
        EXPECT_FALSE(chord[d].resting);
        EXPECT_GT(chord[d].r, 0.9f);
    }
    ASSERT_GE(harness->tickUntil([&] { return family().copies()[0].resting; }, 2000), 0);
    const int resting = family().keepsLastRow ? rows[2] : 0;
    int quiet = 0;
    while (visible() == 1 && quiet < 2000) {
        const std::vector<SoundingCopy> copies = family().copies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(copies[0].resting);
        EXPECT_EQ(copies[0].row, resting);
        EXPECT_EQ(copies[0].r, 0.0f);
        harness->tick();
        ++quiet;
    }
    EXPECT_EQ(quiet, kIdleTicks - 1);   // the tick the holds ran out was the first quiet one
    EXPECT_TRUE(family().copies().empty());
}

// Notes just outside a kind's range are ignored, or, for the kinds that fold them in, sound an
// octave inside it (rows 11 and rows − 12); the range's two end notes sound on its first and last
// rows (for the pitch-class kinds, notes 0 and 127 on rows 3 and 10).
TEST_P(HeldSong, NotesAtTheRangeEndsSoundOnTheEndRows) {
    const HeldFamily& f = family();
    std::vector<SongNote> notes;
    std::set<int> expected;
    if (f.firstNote < 0) {
        notes = {{480, 480, 0, 0, 100}, {480, 480, 0, 127, 100}};
        expected = {3, 10};
    } else {
        const int last = f.firstNote + f.rows - 1;
        for (int n : {f.firstNote - 1, f.firstNote, last, last + 1}) notes.push_back({480, 480, 0, n, 100});
        expected = {0, f.rows - 1};
        if (f.folds) expected.insert({11, f.rows - 12});
    }
    play(songOf({{0, f.program}}, notes));
    ASSERT_GE(harness->tickUntil([&] { return f.copies().size() == expected.size(); }, 2000), 0);
    harness->ticks(20);
    std::set<int> sounding;
    for (int row = 0; row < f.rows; ++row)
        if (f.hold(0, row) > 0) sounding.insert(row);
    EXPECT_EQ(sounding, expected);
}

INSTANTIATE_TEST_SUITE_P(Families, HeldSong, ::testing::ValuesIn(heldFamilies()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Woodwinds, HeldSong, ::testing::ValuesIn(woodwindFamilies()),
                         [](const auto& info) { return info.param.name; });

// The fingerings of the valved instruments, note by note from the lowest, written here as the
// tables give them (the trumpet's last octave pattern repeats from C#5 up to B7).
TEST(ValvedBrass, FingeringsFollowTheTablesNoteByNote) {
    const std::string trumpetOctave = "110 100 010 000 100 010 000 011 110 100 010 000 ";
    std::string trumpet = "111 101 011 110 100 010 000 111 101 011 110 100 010 000 011 110 100 010 000 ";
    for (int octave = 0; octave < 3; ++octave) trumpet += trumpetOctave;
    const std::string tuba =
        "0101 0001 0110 1100 1000 0100 0000 0000 1110 0001 0110 1100 1000 0101 0001 0110 1100 1000 0100 0000 "
        "0101 0001 0110 1100 1000 0100 0000 0110 1100 1000 0100 0000 1100 1000 0100 0000 0001 0101 1100 0110 "
        "1100 1000 0100 0000";
    const std::string horn =
        "1011 0111 1101 1001 0101 0001 1110 1010 0110 1100 1000 1111 1011 1110 1010 0110 1100 1000 0100 1011 "
        "0111 1100 1000 0101 0000 0111 1101 0100 0101 1000 1101 1001 0111 1100 1000 0101";
    struct TableCase {
        const char* name;
        const char* const* table;
        int rows;
        std::string expected;
    };
    for (const TableCase& c : {TableCase{"trumpet", trumpetFingering, kTrumpetRows, trumpet},
                               TableCase{"tuba", tubaFingering, kTubaRows, tuba},
                               TableCase{"french horn", frenchHornFingering, kFrenchHornRows, horn}}) {
        std::istringstream words(c.expected);
        std::string word;
        int row = 0;
        for (; words >> word; ++row) {
            if (row >= c.rows) break;
            EXPECT_EQ(c.table[row], word) << c.name << " row " << row;
        }
        EXPECT_EQ(row, c.rows) << c.name << ": the table has as many rows as notes";
    }
    EXPECT_TRUE(valvePressed(frenchHornFingering, 0, 3));    // C2 uses the trigger
    EXPECT_FALSE(valvePressed(frenchHornFingering, 0, 1));
}

// A brass section playing only C raises horn 3 (C) by 10 units at the attack and lets it sink back
// as the note runs out; the other eleven horns stay 10 units down.
TEST_F(InstrumentRun, BrassSectionRaisesTheHornOfThePitchClass) {
    play(songOf({{0, 61}}, {{480, 960, 0, 48, 100}}));
    const HeldNotes<kStageHorns>& held = brassSectionHeld[0];
    ASSERT_GE(harness->tickUntil([&] { return held.sounding(3); }, 2000), 0);
    EXPECT_GT(stageHornHeight(held, 3), -0.2f);
    for (int j = 0; j < kStageHorns; ++j) {
        if (j == 3) continue;
        EXPECT_EQ(stageHornHeight(held, j), -kStageHornDrop) << j;
    }
    float height = stageHornHeight(held, 3);
    while (held.sounding(3)) {
        harness->tick();
        const float now = stageHornHeight(held, 3);
        EXPECT_LE(now, height);
        height = now;
    }
    EXPECT_EQ(stageHornHeight(held, 3), -kStageHornDrop);
    EXPECT_EQ(brassSectionInstances[0].visible.load(), 1);
}

// Notes kept at their whole length land with their sound, so the last of them runs to the song's
// very end (or a tick past it, when it started on the tick after its time). The show must still
// end by itself: the band is given time past the end for them to run out.
TEST_F(InstrumentRun, NotesHeldToTheSongsVeryEndRunOutAndTheShowEnds) {
    struct Case { int program; uint32_t tick, length; } cases[] = {
        {61, 480, 960},   // brass section, from a beat in
        {61, 0, 1440},    // from the song's first moment
        {56, 0, 960},     // trumpet
        {65, 240, 720},   // alto sax
        {48, 0, 1920},    // string ensemble
    };
    for (const Case& c : cases) {
        play(songOf({{0, c.program}}, {{c.tick, c.length, 0, 60, 100}}));
        EXPECT_GE(harness->runToQuit(3000), 0) << "program " << c.program << " at " << c.tick;
        EXPECT_EQ(songProgress.load(), 1.0f);
    }
}

// ---- The trombone's slide --------------------------------------------------------------------

class TromboneSlide : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        ASSERT_TRUE(tromboneInstances.prepareNext());
        tromboneInstances.publishNext();
    }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        resetBandStateForTests();
        resetHeldFamilies();
        lastTickTime.store(0);
    }
    static void queue(int row, int slot, int16_t countdown, int32_t length) {
        tromboneInstances[0].noteLength[row][slot].store(length);
        tromboneInstances[0].storeCountdown(row, slot, countdown);
    }
    static void step(int32_t from, int32_t elapsed) {
        lastTickTime.store(from);
        updateTrombones(from + elapsed);
    }
    static float slide() { return tromboneSlide[0].load(); }
    // One frame's slide placement over every drawn copy.
    static void frame() {
        forEachSoundingCopy(tromboneInstances, tromboneHeld, [](const SoundingCopy& c) { placeSlide(c); });
    }
};

// The slide closes 7/b of its way each tick, b being the pending note's countdown after the tick,
// and reaches the target at once when b is 7 or less; it travels down as well as up.
TEST_F(TromboneSlide, TravelsSevenOverBOfItsWayEachTick) {
    struct TravelCase {
        float from;
        int row;
    };
    for (const TravelCase c : {TravelCase{0.0f, 6}, TravelCase{20.0f, 1}}) {
        resetHeldFamilies();
        tromboneSlide[0].store(c.from);
        queue(c.row, 0, 35, 100);
        const float target = c.row / 12.0f * 23.0f;
        float expected = c.from;
        for (int b : {25, 15}) {
            step(0, 10);
            expected = expected - (expected - target) / float(b) * 7.0f;
            EXPECT_FLOAT_EQ(slide(), expected) << "b " << b;
        }
        step(0, 10);   // b = 5: arrives
        EXPECT_EQ(slide(), target);
        step(0, 10);   // the note starts; the slide stays
        EXPECT_EQ(slide(), target);
        EXPECT_GT(tromboneHeld[0].hold[c.row].load(), 0);
    }
}

// A row still sounding cancels the pending note remembered before it in row order; a later row
// re-arms the travel only with a nearer note.
TEST_F(TromboneSlide, SoundingRowCancelsTheNoteRememberedBeforeIt) {
    struct CancelCase {
        int soundingRow;
        int rowA, countdownA;
        int rowB, countdownB;   // rowB < 0: no second note
        int travelsTo;          // -1: the slide stays
    };
    const CancelCase cases[] = {
        {2, 7, 100, -1, 0, 7},
        {7, 2, 100, -1, 0, -1},
        {7, 2, 100, 9, 50, 9},
        {7, 2, 50, 9, 100, -1},
    };
    for (const CancelCase& c : cases) {
        resetHeldFamilies();
        resetBandStateForTests();
        ASSERT_TRUE(tromboneInstances.prepareNext());
        tromboneInstances.publishNext();
        queue(c.soundingRow, 0, 1, 10000);
        step(0, 1);
        ASSERT_GT(tromboneHeld[0].hold[c.soundingRow].load(), 0);
        tromboneSlide[0].store(0.0f);
        queue(c.rowA, 0, c.countdownA, 50);
        if (c.rowB >= 0) queue(c.rowB, 0, c.countdownB, 50);
        step(1, 10);
        if (c.travelsTo < 0) {
            EXPECT_EQ(slide(), 0.0f) << "sounding " << c.soundingRow;
        } else {
            const float b = float((c.rowB >= 0 ? std::min(c.countdownA, c.countdownB) : c.countdownA) - 10);
            EXPECT_FLOAT_EQ(slide(), c.travelsTo / 12.0f * 23.0f * 7.0f / b) << "sounding " << c.soundingRow;
        }
    }
}

// Two sounding rows: each frame leaves the slide at the higher row's position.
TEST_F(TromboneSlide, FrameLeavesTheSlideAtTheLastSoundingRow) {
    queue(2, 0, 1, 1000);
    queue(7, 0, 1, 1000);
    step(0, 1);
    frame();
    EXPECT_EQ(slide(), 7 / 12.0f * 23.0f);
    step(1, 100);   // no travel while both sound
    EXPECT_EQ(slide(), 7 / 12.0f * 23.0f);
}

// In a song, a note following closely: once the first note is over the slide travels towards the
// next note's position, always closer and never past it, most of the way before the note starts,
// and sits exactly there once it sounds.
TEST_F(InstrumentRun, TromboneSlideTravelsToTheNextNoteBeforeItStarts) {
    play(songOf({{0, 57}}, {{480, 240, 0, 67, 100}, {960, 480, 0, 62, 100}}));
    const HeldNotes<kTromboneRows>& held = tromboneHeld[0];
    auto frame = [] {
        forEachSoundingCopy(tromboneInstances, tromboneHeld, [](const SoundingCopy& c) { placeSlide(c); });
    };
    const float from = slidePositionOfRow(10), target = slidePositionOfRow(5);
    ASSERT_GE(harness->tickUntil([&] { frame(); return held.sounding(10); }, 2000), 0);
    frame();
    EXPECT_EQ(tromboneSlide[0].load(), from);
    ASSERT_GE(harness->tickUntil([&] { frame(); return !held.sounding(10); }, 2000), 0);
    float before = tromboneSlide[0].load();
    int moving = 0;
    while (!held.sounding(5) && moving < 2000) {
        harness->tick();
        const float now = tromboneSlide[0].load();
        EXPECT_LE(now, before);
        EXPECT_GE(now, target);
        if (!held.sounding(5)) before = now;
        ++moving;
    }
    EXPECT_LT(before - target, 0.2f * (from - target));
    frame();
    EXPECT_EQ(tromboneSlide[0].load(), target);
}

// The held families on another thread: the tick (and the note tool on the same clock) runs on a
// worker while this thread does what their draws do, the trombone's slide placement included.
// Meant for the ThreadSanitizer run: no data race may show.
TEST_F(InstrumentRun, HeldFamiliesPlayOnAnotherThreadWhileTheDrawsRead) {
    std::vector<SongNote> notes;
    for (int beat = 1; beat < 12; ++beat)
        for (int channel = 0; channel < 4; ++channel) notes.push_back({uint32_t(240 * beat), 200, channel, 55 + beat + channel, 100});
    play(songOf({{0, 57}, {1, 56}, {2, 65}, {3, 61}}, notes));
    const std::vector<HeldFamily> families = heldFamilies();
    float seen = 0.0f;
    playBesideReads(*harness, 1500, [&] {
        float sum = 0.0f;
        for (const HeldFamily& f : families)
            for (const SoundingCopy& c : f.copies()) sum += c.r + float(c.row);
        forEachSoundingCopy(tromboneInstances, tromboneHeld, [&](const SoundingCopy& c) { sum += placeSlide(c); });
        if (brassSectionInstances.count() > 0) sum += stageHornHeight(brassSectionHeld[0], 3);
        return sum;
    }, seen);
    EXPECT_NE(seen, 0.0f);
}

}  // namespace
