// The sitar, banjo and shamisen on the guitar's rules, the koto's strings and hand, the kalimba's
// tines, and the world and sound-effect programs showing while they play.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/core/countdown.h"
#include "player/instruments/world/koto_kalimba.h"
#include "player/instruments/world/world_strings.h"
#include "player/music/band_state.h"
#include "player/music/note_tool.h"
#include "tests/instruments/instrument_songs.h"

namespace {

// The strings sounding each row, as (string, fret value), after a chord was fingered.
struct Fingered {
    int string, value;
};
std::vector<Fingered> fingerRows(const FretBoard& board, const std::vector<int>& rows) {
    FrettedStrings strings;
    strings.clear();
    fingerChord(board, strings, rows.data(), int(rows.size()));
    std::vector<Fingered> out;
    for (int row : rows) {
        const int s = strings.noteString[row] - 1;
        out.push_back({s, s >= 0 ? strings.stringFret[s].load() : 0});
    }
    return out;
}

struct ChordCase {
    const char* name;
    const FretBoard* board;
    std::vector<int> notes;           // MIDI notes, folded into the kind's rows
    int kind;
    std::vector<Fingered> expected;   // {-1, 0}: no string
};

// Chords at both ends of each range and a note from outside it. Every fingered string sounds its
// note; at the low end the open strings ring, at the top the highest strings stop near the end of
// the neck; the banjo's short string, whose nut sits at the fifth fret, plays G4 open.
TEST(WorldStrings, ChordsAtTheRangeEndsAndNotesFoldedIntoTheRange) {
    const ChordCase cases[] = {
        {"sitar low", &sitarBoard, {48, 53, 55}, KindSitar, {{0, 1}, {1, 1}, {2, 1}}},
        {"sitar high", &sitarBoard, {90}, KindSitar, {{6, 19}}},
        {"sitar high chord", &sitarBoard, {79, 84, 90}, KindSitar, {{4, 15}, {5, 18}, {6, 19}}},
        {"sitar below its range", &sitarBoard, {36}, KindSitar, {{0, 1}}},
        {"banjo low", &banjoBoard, {50, 55, 59, 62}, KindBanjo, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"banjo short string", &banjoBoard, {67}, KindBanjo, {{0, 1}}},
        {"banjo high", &banjoBoard, {84}, KindBanjo, {{4, 23}}},
        {"banjo above its range", &banjoBoard, {98}, KindBanjo, {{4, 13}}},
        {"shamisen low", &shamisenBoard, {48, 55, 60}, KindShamisen, {{0, 1}, {1, 1}, {2, 1}}},
        {"shamisen high", &shamisenBoard, {81}, KindShamisen, {{2, 22}}},
        {"shamisen above its range", &shamisenBoard, {93}, KindShamisen, {{2, 22}}},
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> rows;
        for (int note : c.notes) rows.push_back(keyRowOf(c.kind, note));
        for (int row : rows) ASSERT_GE(row, 0);
        const std::vector<Fingered> got = fingerRows(*c.board, rows);
        int lowest = 99, highest = 0;
        for (size_t k = 0; k < rows.size(); ++k) {
            ASSERT_GE(got[k].string, 0) << "note " << c.notes[k] << " has a string";
            EXPECT_EQ(c.board->base[got[k].string] + got[k].value - 1, rows[k]) << "string sounds its note";
            const int v = c.board->neckValue(got[k].string, got[k].value);
            if (v > 1) lowest = std::min(lowest, v);
            highest = std::max(highest, v);
            if (!c.expected.empty()) {
                EXPECT_EQ(got[k].string, c.expected[k].string) << k;
                EXPECT_EQ(got[k].value, c.expected[k].value) << k;
            }
        }
        if (lowest < 99) {
            EXPECT_LE(highest - lowest, 6) << "one hand reaches the chord";
        }
    }
}

// Through the note tool and the tick: a sitar note below the range sounds its folded note (30 is
// played as 54, on the second string at the first fret, nearest the hand), the string is freed
// when the note ends; the shamisen's plectrum strikes at the note's start and lifts off again.
TEST_F(InstrumentRun, WorldStringsPlayFoldedNotesAndThePlectrumStrikes) {
    play(songOf({{0, 104}, {1, 106}}, {{480, 240, 0, 30, 100}, {480, 240, 1, 60, 100}}));
    ASSERT_GE(harness->tickUntil([] { return sitarStrings[0].stringFret[1].load() != 0; }, 2000), 0);
    EXPECT_EQ(sitarStrings[0].stringFret[1].load(), 2);
    EXPECT_EQ(shamisenStrings[0].stringFret[2].load(), 1) << "60 on the open top string";
    EXPECT_GT(shamisenStrings[0].pluck.load(), 0.9f);
    EXPECT_LT(plectrumAngle(1.0f), plectrumAngle(0.0f)) << "the strike turns the blade into the strings";
    harness->ticks(30);
    EXPECT_EQ(shamisenStrings[0].pluck.load(), 0.0f);
    ASSERT_GE(harness->tickUntil([] { return sitarStrings[0].stringFret[1].load() == 0; }, 400), 0);
    EXPECT_EQ(sitarInstances[0].visible.load(), 1);
}

// Koto: note 64 takes string 5 (63, the string at or below it). While it is pending the hand comes
// over that string and down as the countdown runs out; the string sounds from the start until
// its hold ends, and the hand then rests lifted over it.
TEST_F(InstrumentRun, KotoPicksTheStringOfTheTuningAndTheHandComesDown) {
    play(songOf({{0, 107}}, {{480, 240, 0, 64, 100}}));
    ASSERT_GE(harness->tickUntil([] { return kotoHandOf(kotoInstances[0], kotoHeld[0]).lift < 0.9f; }, 2000), 0);
    const KotoHand approaching = kotoHandOf(kotoInstances[0], kotoHeld[0]);
    EXPECT_EQ(approaching.string, 5);
    harness->ticks(5);
    EXPECT_LT(kotoHandOf(kotoInstances[0], kotoHeld[0]).lift, approaching.lift) << "the hand comes down";
    ASSERT_GE(harness->tickUntil([] { return kotoHeld[0].sounding(5); }, 200), 0);
    for (int r = 0; r < kKotoStrings; ++r) EXPECT_EQ(kotoHeld[0].sounding(r), r == 5) << r;
    const KotoHand plucked = kotoHandOf(kotoInstances[0], kotoHeld[0]);
    EXPECT_EQ(plucked.string, 5);
    EXPECT_EQ(plucked.lift, 1.0f);
    ASSERT_GE(harness->tickUntil([] { return !kotoHeld[0].sounding(5); }, 400), 0);
}

// Kalimba: a tine is pressed in proportion as its note comes, let go at the start with its full
// bend, swings past rest (the overshoot) and comes to rest after kKalimbaRing.
TEST(Kalimba, TineBendAndOvershoot) {
    const float full = kalimbaFullBend(127);
    EXPECT_FLOAT_EQ(full, 14.0f);
    EXPECT_FLOAT_EQ(kalimbaFullBend(0), 6.0f);
    EXPECT_EQ(kalimbaTineBend(kKalimbaPress, kKalimbaRing, full), 0.0f) << "not yet pressed";
    EXPECT_FLOAT_EQ(kalimbaTineBend(kKalimbaPress / 2, kKalimbaRing, full), full / 2);
    EXPECT_FLOAT_EQ(kalimbaTineBend(0, 0, full), full) << "let go from the full bend";
    EXPECT_LT(kalimbaTineBend(0, 80, full), -0.4f * full) << "overshoot past rest";
    EXPECT_GT(kalimbaTineBend(0, 160, full), 0.0f);
    EXPECT_LT(std::fabs(kalimbaTineBend(0, 400, full)), 0.05f * full) << "dying away";
    EXPECT_EQ(kalimbaTineBend(0, kKalimbaRing, full), 0.0f) << "at rest";
    // The lowest tine stands in the middle, the others alternate out to both sides.
    EXPECT_EQ(kalimbaColumnOf(0), 0);
    EXPECT_EQ(kalimbaColumnOf(1), 1);
    EXPECT_EQ(kalimbaColumnOf(2), -1);
    EXPECT_EQ(kalimbaColumnOf(16), -8);
    EXPECT_EQ(kalimbaThumbOf(2), 0);
    EXPECT_EQ(kalimbaThumbOf(0), 1);
}

// Each press bends its tine as far as the coming note's own velocity asks: the first press of a
// tine that never sounded, and a soft note after a loud one.
TEST(Kalimba, EachPressBendsByItsOwnNotesVelocity) {
    resetBandStateForTests();
    resetKotosAndKalimbas();
    ASSERT_TRUE(kalimbaInstances.prepareNext());
    kalimbaInstances.publishNext();
    KalimbaInstance& record = kalimbaInstances[0];
    KalimbaTines& tines = kalimbaTines[0];
    record.noteLength[7][0].store(60);
    record.slotVelocity[7][0].store(127);
    record.storeCountdown(7, 0, kKalimbaPress / 2);
    EXPECT_FLOAT_EQ(kalimbaTineBendOf(record, tines, 7), kalimbaFullBend(127) / 2) << "first press";
    record.storeCountdown(7, 0, 0);
    tines.full[7].store(kalimbaFullBend(127));   // the loud note has rung and rests
    tines.since[7].store(kKalimbaRing);
    record.noteLength[7][1].store(60);
    record.slotVelocity[7][1].store(0);
    record.storeCountdown(7, 1, kKalimbaPress / 2);
    EXPECT_EQ(kalimbaPressOf(record, 7).velocity, 0);
    EXPECT_FLOAT_EQ(kalimbaTineBendOf(record, tines, 7), kalimbaFullBend(0) / 2) << "a soft press after a loud one";
    EXPECT_EQ(kalimbaTineBendOf(record, tines, 8), 0.0f) << "a tine with no note rests";
}

TEST_F(InstrumentRun, KalimbaTineRingsAfterItsStartThenRests) {
    play(songOf({{0, 108}}, {{480, 60, 0, 72, 127}, {1920, 60, 0, 60, 10}}));   // C5: tine 7
    ASSERT_GE(harness->tickUntil([] { return kalimbaTines[0].since[7].load() < kKalimbaRing; }, 2000), 0);
    EXPECT_FLOAT_EQ(kalimbaTines[0].full[7].load(), kalimbaFullBend(127));
    EXPECT_EQ(kalimbaTines[0].lastTine[kalimbaThumbOf(7)].load(), 7);
    ASSERT_GE(harness->tickUntil([] { return kalimbaTines[0].since[7].load() >= kKalimbaRing; }, 200), 0);
    EXPECT_EQ(kalimbaInstances[0].visible.load(), 1);
    EXPECT_EQ(kalimbaTines[0].since[0].load(), kKalimbaRing) << "the others rest";
}

// Each of the fourteen programs, playing alone: the instrument shows while it plays and hides on
// the 1000th quiet tick after its activity.
TEST_F(InstrumentRun, EachProgramShowsWhilePlayingAndHidesAfterAThousandQuietTicks) {
    const int programs[] = {104, 105, 106, 107, 108, 119, 120, 121, 122, 123, 124, 125, 126, 127};
    std::vector<SongNote> notes;
    std::vector<std::pair<int, int>> channels;
    for (int k = 0; k < 14; ++k) {
        const int channel = k < 9 ? k : k + 1;   // channel 9 is the drum kit
        channels.push_back({channel, programs[k]});
        notes.push_back({480, 240, channel, 64, 100});
    }
    play(songOf(channels, notes));
    auto visible = [](int program) {
        InstanceArrayBase* array = instanceArrayOf(programToKind[program]);
        return array->count() > 0 && array->queue(0).head->visible.load() == 1;
    };
    ASSERT_GE(harness->tickUntil([&] { return visible(104); }, 2000), 0);
    for (int program : programs) EXPECT_TRUE(visible(program)) << program;
    // Each hides on the 1000th tick after its last active one.
    int lastActive[14] = {}, hidden[14] = {};
    for (int tick = 1; tick <= 3000; ++tick) {
        harness->tick();
        for (int k = 0; k < 14; ++k) {
            const InstanceHead& head = *instanceArrayOf(programToKind[programs[k]])->queue(0).head;
            if (head.idleCountdown.load() == kIdleTicks) lastActive[k] = tick;
            if (hidden[k] == 0 && head.visible.load() == 0) hidden[k] = tick;
        }
    }
    for (int k = 0; k < 14; ++k) EXPECT_EQ(hidden[k] - lastActive[k], kIdleTicks) << programs[k];
}

}  // namespace
