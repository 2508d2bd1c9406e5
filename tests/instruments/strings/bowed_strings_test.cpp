// The bowed strings: the string and position each note takes, the bow speeding up, sawing,
// turning at the ends of its stroke and at a new phrase, and lifting away in silence; the
// instruments hiding after their silence.
#include <gtest/gtest.h>

#include <vector>

#include "player/core/countdown.h"
#include "player/core/startup_tables.h"
#include "player/core/tick_state.h"
#include "player/instruments/strings/bowed_strings.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr int row(int midiNote) { return midiNote - 21; }

// One record of each kind, updated by hand with lastTickTime set by the test.
class BowedUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        fillStartupTables();
        resetBandStateForTests();
        resetBowedStrings();
        for (InstanceArrayBase* array : std::initializer_list<InstanceArrayBase*>{&violinInstances, &violaInstances,
                                                                                  &celloInstances, &doubleBassInstances}) {
            ASSERT_TRUE(array->prepareNext());
            array->publishNext();
        }
    }
    void TearDown() override {
        resetBandStateForTests();
        resetBowedStrings();
        lastTickTime.store(0);
    }
    BowedStrings& violin() { return violinStrings[0]; }
    // A note of the violin that starts on the next step.
    static void queueViolinNote(int midiNote, int32_t length = 1000) {
        violinInstances[0].noteLength[row(midiNote)][0].store(length);
        violinInstances[0].storeCountdown(row(midiNote), 0, 5);
    }
    // Keeps a violin string sounding row's note at position value v.
    void holdViolinString(int s, int v, int midiNote) {
        violin().stringPosition[s].store(int16_t(v));
        violin().noteString[row(midiNote)] = s + 1;
        violin().hold[row(midiNote)] = 100000;
    }
    // One violin update of 10 music-time units.
    bool step() {
        const int32_t from = now_;
        now_ += 10;
        lastTickTime.store(from);
        return updateViolins(now_);
    }
    int32_t now_ = 1000;
};

struct PlaceCase {
    const char* what;
    std::vector<int> busy;    // violin strings already sounding (notes of no interest)
    int note;
    int string;               // the string that takes it, -1 for none
    int position;             // its position value
};

class ViolinNote : public BowedUpdate, public ::testing::WithParamInterface<PlaceCase> {};

// A starting note takes the lowest position, then the lowest string, that is free and sounds it.
TEST_P(ViolinNote, TakesTheFirstFreeStringAtTheLowestPosition) {
    const PlaceCase& c = GetParam();
    const int busyNotes[4] = {56, 63, 70, 77};   // one step above each open string
    for (int s : c.busy) holdViolinString(s, 2, busyNotes[s]);
    queueViolinNote(c.note);
    EXPECT_TRUE(step());
    EXPECT_EQ(violin().noteString[row(c.note)], c.string + 1);
    if (c.string >= 0) {
        EXPECT_EQ(violin().stringPosition[c.string].load(), c.position);
    }
    EXPECT_EQ(violin().hold[row(c.note)], 1000) << "the note sounds, on a string or not";
}

INSTANTIATE_TEST_SUITE_P(
    Strings, ViolinNote,
    ::testing::Values(PlaceCase{"G3 on the open G string", {}, 55, 0, 1},
                      PlaceCase{"A4 on the open A string", {}, 69, 2, 1},
                      PlaceCase{"A4 with the A string busy", {2}, 69, 1, 8},
                      PlaceCase{"A4 with the A and D strings busy", {1, 2}, 69, 0, 15},
                      PlaceCase{"A4 with every string that sounds it busy", {0, 1, 2}, 69, -1, 0},
                      PlaceCase{"below the G string", {}, 54, -1, 0},
                      PlaceCase{"the top position of the E string", {}, 93, 3, 18},
                      PlaceCase{"above the top position", {}, 94, -1, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The other three kinds: their own tuning and number of positions.
TEST_F(BowedUpdate, ViolaCelloAndDoubleBassUseTheirTunings) {
    lastTickTime.store(0);
    celloInstances[0].noteLength[row(36)][0].store(100);     // C2: the open C string
    celloInstances[0].storeCountdown(row(36), 0, 5);
    celloInstances[0].noteLength[row(84)][0].store(100);     // C6: the A string's position value 28
    celloInstances[0].storeCountdown(row(84), 0, 5);
    updateCellos(10);
    EXPECT_EQ(celloStrings[0].stringPosition[0].load(), 1);
    EXPECT_EQ(celloStrings[0].stringPosition[3].load(), 28);

    violaInstances[0].noteLength[row(48)][0].store(100);     // C3: the open C string
    violaInstances[0].storeCountdown(row(48), 0, 5);
    updateViolas(10);
    EXPECT_EQ(violaStrings[0].stringPosition[0].load(), 1);

    doubleBassInstances[0].noteLength[row(91)][0].store(100); // G6: the G string's position value 49
    doubleBassInstances[0].storeCountdown(row(91), 0, 5);
    updateDoubleBasses(10);
    EXPECT_EQ(doubleBassStrings[0].stringPosition[3].load(), 49);
    EXPECT_FLOAT_EQ(bowedUpperShare(KindDoubleBass, 2), 0.042f);
    EXPECT_NEAR(bowedUpperShare(KindDoubleBass, 49), 0.768f, 0.001f);
    EXPECT_EQ(bowedUpperShare(KindDoubleBass, 1), 0.0f);
    EXPECT_EQ(bowedUpperShare(KindCello, 0), 1.0f);
}

struct StrokeCase {
    const char* what;
    int direction;       // before the note
    float offset;
    bool otherSounding;  // another string still sounds when the note starts
    int directionAfter;
};

class NewPhrase : public BowedUpdate, public ::testing::WithParamInterface<StrokeCase> {};

// A note that starts after every string fell silent turns the bow, unless it would then head on
// towards an end it is already near; a note joining a sounding string does not turn it.
TEST_P(NewPhrase, TurnsTheBow) {
    const StrokeCase& c = GetParam();
    violin().bowDirection = int16_t(c.direction);
    violin().bowOffset.store(c.offset);
    if (c.otherSounding) holdViolinString(3, 1, 76);
    queueViolinNote(55);
    step();
    EXPECT_EQ(violin().bowDirection, c.directionAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, NewPhrase,
    ::testing::Values(StrokeCase{"new phrase mid-bow turns up", 0, 0.0f, false, 1},
                      StrokeCase{"new phrase mid-bow turns down", 1, 0.0f, false, 0},
                      StrokeCase{"joining a sounding string keeps the stroke", 0, 0.0f, true, 0},
                      StrokeCase{"near the low end the bow keeps moving away from it", 0, -6.0f, false, 0},
                      StrokeCase{"near the high end the bow keeps moving away from it", 1, 6.0f, false, 1},
                      StrokeCase{"just inside the turn limit it turns", 0, -5.5f, false, 1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// While a note sounds the bow rests on the strings and speeds up to full speed; a full stroke
// then takes 858 ticks and turns at the end; in silence it slows to a stop and lifts away. The
// bow's numbers are written here as the rule gives them, not taken from the code.
TEST_F(BowedUpdate, BowSawsWhileANoteSoundsThenSlowsAndLifts) {
    constexpr float kReach = 7.5f;        // the bow travels between -7.5 and 7.5
    constexpr float kSpeedUp = 0.0025f;   // per tick while a note sounds
    constexpr float kTopSpeed = 0.0175f;
    constexpr float kSlowDown = 0.00075f;   // per tick in silence
    constexpr float kLiftStep = 0.005f;     // per tick in silence, up to 1
    violin().bowLift.store(1.0f);
    violin().bowOffset.store(-kReach);
    holdViolinString(0, 1, 55);
    step();
    EXPECT_EQ(violin().bowLift.load(), 0.0f);
    EXPECT_FLOAT_EQ(violin().bowSpeed, kSpeedUp);
    for (int t = 0; t < 10; ++t) step();
    EXPECT_FLOAT_EQ(violin().bowSpeed, kTopSpeed);

    violin().bowOffset.store(-kReach);
    violin().bowDirection = 0;
    int ticks = 0;
    while (violin().bowDirection == 0 && ticks < 2000) {
        step();
        ++ticks;
    }
    EXPECT_EQ(ticks, 858);
    EXPECT_EQ(violin().bowOffset.load(), kReach);
    step();
    EXPECT_LT(violin().bowOffset.load(), kReach);

    violin().hold[row(55)] = 1;   // the note ends on the next step
    step();
    EXPECT_EQ(violin().stringPosition[0].load(), 0);
    step();   // the first silent step
    EXPECT_FLOAT_EQ(violin().bowLift.load(), kLiftStep);
    EXPECT_FLOAT_EQ(violin().bowSpeed, kTopSpeed - kSlowDown);
    for (int t = 0; t < 250; ++t) step();
    EXPECT_EQ(violin().bowLift.load(), 1.0f);
    EXPECT_EQ(violin().bowSpeed, 0.0f);
    const float still = violin().bowOffset.load();
    step();
    EXPECT_EQ(violin().bowOffset.load(), still);
}

// A played song: a violin note stops its string while it sounds, gives it back when it ends, and
// the violin hides 1000 quiet ticks later; the contrabass patch makes a bowed double bass, the
// acoustic bass patch a plucked one.
TEST_F(InstrumentRun, ViolinPlaysThenHidesAndTheDoubleBassKnowsItsBow) {
    play(songOf({{0, 40}, {1, 43}, {2, 32}}, {{480, 480, 0, 69, 100}, {480, 480, 1, 40, 100}, {480, 480, 2, 40, 100}}));
    ASSERT_GE(harness->tickUntil([] { return violinStrings[0].stringPosition[2].load() == 1; }, 2000), 0);
    EXPECT_EQ(violinInstances[0].visible.load(), 1);
    ASSERT_EQ(doubleBassInstances.count(), 2);
    EXPECT_EQ(doubleBassInstances[0].bowed.load(), 1);
    EXPECT_EQ(doubleBassInstances[1].bowed.load(), 0);
    EXPECT_EQ(doubleBassStrings[1].stringPosition[2].load(), 3);   // E2 low on the D string
    ASSERT_GE(harness->tickUntil([] { return violinStrings[0].stringPosition[2].load() == 0; }, 200), 0);
    harness->ticks(kIdleTicks - 2);
    EXPECT_EQ(violinInstances[0].visible.load(), 1);
    harness->tick();
    EXPECT_EQ(violinInstances[0].visible.load(), 0);
    EXPECT_EQ(violinStrings[0].bowLift.load(), 1.0f);
}

}  // namespace
