// The piano's update: keys tip by velocity when their note starts, hold, rise 0.5 degrees a tick;
// pianos show while busy and hide after 1000 quiet ticks.
#include <gtest/gtest.h>

#include "player/core/countdown.h"
#include "player/core/tick_state.h"
#include "player/instruments/keyboards/piano.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int kMiddleC = 60 - 21;

float angleOf(int piano, int key) { return pianoKeys[piano].keyAngle[key].load(relaxed); }

struct VelocityCase {
    int velocity;
    float angle;       // the key's angle once its note starts
    int riseTicks;     // ticks from the end of the hold until the key is back at rest
};

class PianoSong : public InstrumentRun, public ::testing::WithParamInterface<VelocityCase> {};

// One note on middle C: the key snaps to its velocity's angle, stays there exactly while the
// hold runs, then rises 0.5 degrees a tick from the tick the hold ends, to exactly 0.
TEST_P(PianoSong, KeyTipsByVelocityHoldsThenRises) {
    const VelocityCase c = GetParam();
    play(songOf({{0, 0}}, {{480, 480, 0, 60, c.velocity}}));
    ASSERT_GE(harness->tickUntil([] { return angleOf(0, kMiddleC) > 0.0f; }, 2000), 0);
    EXPECT_EQ(angleOf(0, kMiddleC), c.angle);
    EXPECT_EQ(pianoInstances[0].visible.load(), 1);

    int held = 0;
    while (pianoKeys[0].hold[kMiddleC] > 0 && held < 1000) {
        EXPECT_EQ(angleOf(0, kMiddleC), c.angle) << "after " << held << " held ticks";
        harness->tick();
        ++held;
    }
    // Half a second at 120 beats per minute, less the length lead: about 100 ticks.
    EXPECT_GT(held, 80);
    EXPECT_LT(held, 101);
    // The tick on which the hold ended already raised the key by one step.
    EXPECT_EQ(angleOf(0, kMiddleC), c.angle - kPianoKeyRiseStep);
    int rising = 1;
    while (angleOf(0, kMiddleC) > 0.0f && rising < 100) {
        float before = angleOf(0, kMiddleC);
        harness->tick();
        ++rising;
        float after = angleOf(0, kMiddleC);
        EXPECT_TRUE(after == before - kPianoKeyRiseStep || after == 0.0f);
    }
    EXPECT_EQ(rising, c.riseTicks);
    EXPECT_EQ(angleOf(0, kMiddleC), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Velocities, PianoSong,
                         ::testing::Values(VelocityCase{1, 1.8125f, 4}, VelocityCase{127, 9.6875f, 20}));

// Notes 20 and 109 lie outside the keyboard: nothing moves and the piano never shows.
TEST_F(InstrumentRun, PianoIgnoresNotesOutsideItsKeys) {
    play(songOf({{0, 0}}, {{480, 240, 0, 20, 100}, {480, 240, 0, 109, 100}}));
    for (int t = 0; t < 600; ++t) {
        harness->tick();
        for (int key = 0; key < kPianoKeys; ++key) ASSERT_EQ(angleOf(0, key), 0.0f) << "key " << key;
        ASSERT_EQ(pianoInstances[0].visible.load(), 0);
    }
}

// Direct updates of one piano record, with lastTickTime set by hand.
class PianoUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        resetBandStateForTests();
        resetPianoKeys();
        ASSERT_TRUE(pianoInstances.prepareNext());
        pianoInstances.publishNext();
    }
    void TearDown() override {
        resetBandStateForTests();
        resetPianoKeys();
        lastTickTime.store(0);
    }
    // One update over `elapsed` music time from `from`.
    bool step(int32_t from, int32_t elapsed) {
        lastTickTime.store(from);
        return updatePianos(from + elapsed);
    }
    PianoInstance& piano() { return pianoInstances[0]; }
};

TEST_F(PianoUpdate, NoteStartsOnTheTickItsCountdownReachesExactlyZero) {
    piano().storeCountdown(kMiddleC, 4, 10);
    piano().noteLength[kMiddleC][4].store(300);
    piano().slotVelocity[kMiddleC][4].store(127);

    EXPECT_TRUE(step(1000, 9));   // pending: activity, shown, not started
    EXPECT_EQ(piano().startCountdown[kMiddleC][4].load(), 1);
    EXPECT_EQ(angleOf(0, kMiddleC), 0.0f);
    EXPECT_EQ(piano().visible.load(), 1);

    EXPECT_TRUE(step(1009, 1));   // reaches exactly 0: starts now, the slot is free again
    EXPECT_EQ(piano().startCountdown[kMiddleC][4].load(), 0);
    EXPECT_EQ(piano().noteLength[kMiddleC][4].load(), 0);
    EXPECT_EQ(angleOf(0, kMiddleC), 9.6875f);
    EXPECT_EQ(pianoKeys[0].hold[kMiddleC], 299);   // the hold runs from the same tick
}

// A held key keeps the piano shown without counting as band activity; after the key is back at
// rest the piano hides on the 1000th quiet tick.
TEST_F(PianoUpdate, HoldShowsWithoutActivityAndQuietPianoHidesAfter1000Ticks) {
    pianoKeys[0].keyAngle[0].store(1.0f);
    pianoKeys[0].hold[0] = 20;
    piano().visible.store(1);
    piano().idleCountdown.store(3);
    EXPECT_FALSE(step(0, 10));
    EXPECT_EQ(piano().idleCountdown.load(), kIdleTicks);
    EXPECT_TRUE(step(10, 10));    // hold ends: the key rises at once
    EXPECT_EQ(angleOf(0, 0), 0.5f);
    EXPECT_TRUE(step(20, 10));    // the last step to rest is activity, but not busy
    EXPECT_EQ(angleOf(0, 0), 0.0f);
    EXPECT_EQ(piano().idleCountdown.load(), kIdleTicks - 1);
    for (int t = 1; t < kIdleTicks - 1; ++t) EXPECT_FALSE(step(30, 10));
    EXPECT_EQ(piano().visible.load(), 1);
    EXPECT_FALSE(step(30, 10));
    EXPECT_EQ(piano().visible.load(), 0);
    EXPECT_EQ(piano().idleCountdown.load(), 0);
}

}  // namespace
