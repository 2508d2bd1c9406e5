// Tubular bells and music box: a struck bell swings as a damped pendulum and comes to rest after
// seven turning points, a bell struck on its backward swing keeps a quarter of its angle, strike
// energy rises to its ceiling and decays; a music-box pin reaches the comb as its note starts,
// bends its tooth, which springs back with an overshoot; the nearer of two pins bends the tooth.
#include <gtest/gtest.h>

#include "player/core/percussion_state.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/percussion/music_box.h"
#include "player/instruments/percussion/tubular_bells.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// Direct updates of one record of each kind, with lastTickTime set by hand.
class BellsAndBox : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        resetBandStateForTests();
        resetTubularBells();
        resetMusicBoxes();
        clearStrikeEnergies();
        lastTickTime.store(0);
    }
    static void addRecord(InstanceArrayBase& array) {
        ASSERT_TRUE(array.prepareNext());
        array.publishNext();
    }
    template <class Record>
    static void queue(Record& record, int row, int slot, int16_t countdown, int32_t length, uint8_t velocity) {
        record.noteLength[row][slot].store(length);
        record.slotVelocity[row][slot].store(velocity);
        record.storeCountdown(row, slot, countdown);
    }
    static bool step(bool (*update)(int32_t), int32_t from, int32_t elapsed) {
        lastTickTime.store(from);
        return update(from + elapsed);
    }
    static float angleOf(int row) { return tubularBellsMotion[0].swingAngle[row].load(relaxed); }
};

// Struck from rest the bell swings forward, turns back, and stops exactly at rest on the first
// pass through it after its seventh turning point; it is lit (angle not 0) the whole time.
TEST_F(BellsAndBox, StruckBellSwingsAndComesToRest) {
    addRecord(tubularBellsInstances);
    queue(tubularBellsInstances[0], 3, 0, 5, 50, 100);
    step(&updateTubularBells, 0, 5);
    EXPECT_FLOAT_EQ(angleOf(3), 0.3f);   // struck and already one swing step forward
    float largest = 0.0f, smallest = 0.0f;
    int ticks = 1, signChanges = 0;
    float previous = angleOf(3);
    while (tubularBellsMotion[0].swingSpeed[3] != 0.0f && ticks < 5000) {
        step(&updateTubularBells, 10 * ticks, 10);
        ++ticks;
        const float angle = angleOf(3);
        if (tubularBellsMotion[0].swingSpeed[3] != 0.0f) {
            ASSERT_NE(angle, 0.0f) << "tick " << ticks;
        }
        largest = std::max(largest, angle);
        smallest = std::min(smallest, angle);
        signChanges += (previous > 0.0f) != (angle > 0.0f);
        previous = angle;
    }
    ASSERT_LT(ticks, 5000);
    EXPECT_EQ(angleOf(3), 0.0f);
    EXPECT_EQ(tubularBellsMotion[0].swingStep[3], 0.0f);
    EXPECT_EQ(tubularBellsMotion[0].swingReversals[3], 0);
    EXPECT_GT(largest, 3.0f);     // about 3.6 degrees forward at the first turn
    EXPECT_LT(smallest, -1.0f);   // and back past rest
    EXPECT_GE(signChanges, 3);
    // A resting bell costs nothing more: the instance stays shown only for its idle time.
    EXPECT_FALSE(swingBell(tubularBellsMotion[0], 3));
}

// The swing's turning points: the step starts at 0.0125 and shrinks to three quarters at each
// turn; after the seventh turn the bell stops the first time it passes rest, with no eighth turn.
TEST_F(BellsAndBox, TheSwingTurnsSevenTimesEachTimeDampedToThreeQuarters) {
    addRecord(tubularBellsInstances);
    queue(tubularBellsInstances[0], 3, 0, 5, 50, 100);
    step(&updateTubularBells, 0, 5);
    TubularBellsMotion& m = tubularBellsMotion[0];
    EXPECT_EQ(m.swingStep[3], 0.0125f);
    std::vector<float> steps{m.swingStep[3]};
    int turns = 0, restPassesAfterLastTurn = 0;
    float previous = angleOf(3);
    for (int tick = 1; m.swingSpeed[3] != 0.0f && tick < 5000; ++tick) {
        step(&updateTubularBells, 10 * tick, 10);
        const float angle = angleOf(3);
        if (m.swingSpeed[3] != 0.0f && m.swingReversals[3] != turns) {
            EXPECT_EQ(m.swingReversals[3], turns + 1) << "one turn at a time";
            turns = m.swingReversals[3];
            steps.push_back(m.swingStep[3]);
        }
        if (turns == 7 && ((previous > 0.0f && angle <= 0.0f) || (previous < 0.0f && angle >= 0.0f)))
            ++restPassesAfterLastTurn;
        previous = angle;
    }
    EXPECT_EQ(turns, 7);
    EXPECT_EQ(restPassesAfterLastTurn, 1) << "it stops at the first pass through rest after the seventh turn";
    EXPECT_EQ(m.swingSpeed[3], 0.0f);
    ASSERT_EQ(steps.size(), 8u);
    float expected = 0.0125f;
    for (size_t k = 0; k < steps.size(); ++k, expected *= 0.75f) EXPECT_FLOAT_EQ(steps[k], expected) << "after turn " << k;
}

// Struck on its backward swing the bell keeps a quarter of its angle; struck forward, a half.
TEST_F(BellsAndBox, BellStruckWhileSwingingKeepsPartOfItsAngle) {
    TubularBellsMotion& m = tubularBellsMotion[0];
    for (auto [angle, kept] : {std::pair{-2.0f, -0.5f}, std::pair{2.0f, 1.0f}}) {
        m.swingAngle[0].store(angle);
        m.swingSpeed[0] = -0.1f;
        m.swingReversals[0] = 5;
        strikeBell(m, 0);
        EXPECT_EQ(angleOf(0), kept);
        EXPECT_EQ(m.swingSpeed[0], 0.3f);
        EXPECT_EQ(m.swingStep[0], 0.0125f);
        EXPECT_EQ(m.swingReversals[0], 0);
    }
}

// Each strike raises the bells' strike energy by the hit strength up to 3.0, the percussion
// decay lowers it 0.0625 a tick to exactly 0; the mallets are pulled back by twice the energy.
TEST_F(BellsAndBox, StrikeEnergyRisesToItsCeilingAndDecays) {
    addRecord(tubularBellsInstances);
    queue(tubularBellsInstances[0], 0, 0, 5, 50, 127);
    step(&updateTubularBells, 0, 5);
    std::atomic<float>& energy = strikeEnergy(KindTubularBells, 0);
    EXPECT_FLOAT_EQ(energy.load(), 1.98828125f);
    queue(tubularBellsInstances[0], 1, 0, 5, 50, 127);
    step(&updateTubularBells, 5, 5);
    EXPECT_EQ(energy.load(), 3.0f);
    int ticks = 0;
    while (energy.load() > 0.0f && ticks < 100) {
        percussionDecayStep(1.25f);
        ++ticks;
    }
    EXPECT_EQ(ticks, 48);
    EXPECT_EQ(energy.load(), 0.0f);
}

// A queued pin rides towards the comb and, on the tick its note starts, stands just past it (by
// the music time the tick overshot); the tooth bends down over the first 14 degrees, springs back
// through rest to its overshoot at 29 degrees, and rests from 34; the pin is gone at 112.5.
TEST_F(BellsAndBox, PinPassesTheCombAndTheToothOvershoots) {
    addRecord(musicBoxInstances);
    queue(musicBoxInstances[0], 5, 2, 20, 500, 90);
    EXPECT_TRUE(step(&updateMusicBoxes, 0, 16));
    EXPECT_EQ(musicBoxMotion[0].pinAngle[5][2].load(), 0.0f);   // still riding on the cylinder
    EXPECT_FLOAT_EQ(musicBoxMotion[0].cylinderAngle.load(), 2.0f);
    EXPECT_TRUE(step(&updateMusicBoxes, 16, 16));
    EXPECT_EQ(musicBoxMotion[0].pinAngle[5][2].load(), -12.0f);   // started 12 units ago
    EXPECT_GT(musicBoxMotion[0].displacement[5].load(), 0.0f);
    EXPECT_EQ(musicBoxMotion[0].held.hold[5].load(), 500 - 16);

    struct Bend {
        float lift;
        float degrees;
    };
    for (Bend b : {Bend{0.0f, 0.0f}, Bend{7.0f, -6.75f}, Bend{14.0f, -13.5f}, Bend{24.0f, 0.0f}, Bend{28.9f, 6.615f},
                   Bend{29.0f, 5.0f}, Bend{31.5f, 2.5f}, Bend{34.0f, 0.0f}, Bend{90.0f, 0.0f}})
        EXPECT_NEAR(toothBend(b.lift), b.degrees, 1e-4f) << "lift " << b.lift;

    int32_t now = 32;
    while (musicBoxMotion[0].pinAngle[5][2].load() < 0.0f && now < 2000) {
        step(&updateMusicBoxes, now, 16);
        now += 16;
    }
    EXPECT_EQ(musicBoxMotion[0].pinAngle[5][2].load(), 0.0f);
    EXPECT_EQ(now, 32 + 16 * 56);   // 900 units past the comb: 12 + 56 × 16 = 908
}

// A note that starts exactly as the tick ends leaves its pin at the comb (−0.001, still a pin);
// two pins past the comb on one row: the nearer one bends the tooth.
TEST_F(BellsAndBox, PinExactlyAtTheCombAndTheNearerOfTwoPins) {
    addRecord(musicBoxInstances);
    queue(musicBoxInstances[0], 0, 0, 10, 100, 64);
    step(&updateMusicBoxes, 0, 10);
    EXPECT_EQ(musicBoxMotion[0].pinAngle[0][0].load(), -0.001f);
    queue(musicBoxInstances[0], 0, 1, 80, 100, 64);
    for (int t = 0; t < 8; ++t) step(&updateMusicBoxes, 10 + 10 * t, 10);
    EXPECT_FLOAT_EQ(musicBoxMotion[0].pinAngle[0][0].load(), -80.001f);
    EXPECT_EQ(musicBoxMotion[0].pinAngle[0][1].load(), -0.001f);
    for (int t = 0; t < 4; ++t) step(&updateMusicBoxes, 90 + 10 * t, 10);
    // Pins 120 and 40 units past the comb (15 and 5 degrees): the nearer one lifts the tooth.
    EXPECT_NEAR(toothLift(musicBoxMotion[0], 0), 5.0f, 1e-3f);
    EXPECT_NEAR(toothBend(toothLift(musicBoxMotion[0], 0)), -13.5f * 5.0f / 14.0f, 1e-3f);
    EXPECT_EQ(toothLift(musicBoxMotion[0], 1), 90.0f);   // no pin on row 1: no lift
}

// Through the note tool: notes at both ends of the MIDI range land on their pitch-class rows
// (note 0 is C, row 3; note 127 is G, row 10) and strike the bells.
TEST_F(InstrumentRun, BellsTakeNotesAtBothEndsOfTheRange) {
    resetTubularBells();
    play(songOf({{0, 14}}, {{480, 240, 0, 0, 100}, {480, 240, 0, 127, 100}}));
    ASSERT_EQ(tubularBellsInstances.count(), 1);
    ASSERT_GE(harness->tickUntil([] { return tubularBellsMotion[0].displacement[3].load() > 0.0f; }, 2000), 0);
    EXPECT_GT(tubularBellsMotion[0].displacement[10].load(), 0.0f);
    EXPECT_NE(tubularBellsMotion[0].swingAngle[3].load(), 0.0f);
    for (int row : {0, 1, 2, 4, 5, 6, 7, 8, 9, 11}) EXPECT_EQ(tubularBellsMotion[0].displacement[row].load(), 0.0f);
    resetTubularBells();
}

}  // namespace
