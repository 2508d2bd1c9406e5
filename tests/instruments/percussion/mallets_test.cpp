// The mallet instruments: a bar strikes on the tick its countdown runs out, with a displacement
// set by velocity; its mallet swings down over the last 300 units and rises away as the bar
// recovers (0.15 a tick while the note sounds, 0.3 after); two quick notes on one bar; the range
// ends; instruments hide after 1000 quiet ticks.
#include <gtest/gtest.h>

#include "player/core/countdown.h"
#include "player/core/tick_state.h"
#include "player/instruments/percussion/mallet_swing.h"
#include "player/instruments/percussion/mallets.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int kMiddleC = 60 - 21;

float displacementOf(int bar) { return malletBars[0].displacement[bar].load(relaxed); }
MalletSwing swingOf(int bar) {
    return malletSwing(nearestPending(malletsInstances[0].startCountdown[bar]), displacementOf(bar));
}

// Direct updates of one mallet record, with lastTickTime set by hand.
class MalletUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        resetBandStateForTests();
        resetMalletBars();
        ASSERT_TRUE(malletsInstances.prepareNext());
        malletsInstances.publishNext();
    }
    void TearDown() override {
        resetBandStateForTests();
        resetMalletBars();
        lastTickTime.store(0);
    }
    bool step(int32_t from, int32_t elapsed) {
        lastTickTime.store(from);
        return updateMallets(from + elapsed);
    }
    static void queue(int bar, int slot, int16_t countdown, int32_t length, uint8_t velocity) {
        MalletsInstance& m = malletsInstances[0];
        m.noteLength[bar][slot].store(length);
        m.slotVelocity[bar][slot].store(velocity);
        m.storeCountdown(bar, slot, countdown);
    }
};

// The mallet comes down over the last 300 units and meets the bar on the very tick the note
// starts: one unit before, it is 1/300 of its swing up; on the strike tick the bar is down by the
// velocity's displacement and the mallet rebounds from (10 − d) / 10.
TEST_F(MalletUpdate, MalletArrivesExactlyAsItsNoteStarts) {
    struct Case {
        uint8_t velocity;
        float displacement;
    };
    for (Case c : {Case{1, 1.8125f}, Case{127, 9.6875f}}) {
        resetMalletBars();
        queue(kMiddleC, 3, 301, 200, c.velocity);
        EXPECT_TRUE(step(0, 1));   // 300 ahead: the instrument shows, no mallet yet
        EXPECT_EQ(malletsInstances[0].visible.load(), 1);
        EXPECT_FALSE(swingOf(kMiddleC).drawn);
        EXPECT_TRUE(step(1, 1));   // 299 ahead: the mallet is at the top of its swing
        EXPECT_TRUE(swingOf(kMiddleC).drawn);
        EXPECT_FLOAT_EQ(swingOf(kMiddleC).s, 299.0f / 300.0f);
        EXPECT_TRUE(step(2, 298));
        EXPECT_FALSE(swingOf(kMiddleC).rebounding);
        EXPECT_FLOAT_EQ(swingOf(kMiddleC).s, 1.0f / 300.0f);
        EXPECT_EQ(displacementOf(kMiddleC), 0.0f);

        EXPECT_TRUE(step(300, 1));   // the strike: the hold already ran one unit, the bar one step
        EXPECT_EQ(malletsInstances[0].startCountdown[kMiddleC][3].load(), 0);
        EXPECT_EQ(malletsInstances[0].noteLength[kMiddleC][3].load(), 0);
        EXPECT_EQ(malletBars[0].hold[kMiddleC], 199);
        EXPECT_FLOAT_EQ(displacementOf(kMiddleC), c.displacement - kDisplacementHoldStep);
        EXPECT_TRUE(swingOf(kMiddleC).rebounding);
        EXPECT_FLOAT_EQ(swingOf(kMiddleC).s, (10.0f - displacementOf(kMiddleC)) / 10.0f);
    }
}

// The bar recovers 0.15 a tick while the note sounds (shown, not band activity), 0.3 a tick after
// (activity), reaches exactly 0, and the mallet is gone with it; 1000 quiet ticks later the
// instrument hides.
TEST_F(MalletUpdate, BarRecoversThenInstrumentHides) {
    malletBars[0].displacement[10].store(1.0f);
    malletBars[0].hold[10] = 20;
    EXPECT_FALSE(step(0, 10));
    EXPECT_FLOAT_EQ(displacementOf(10), 0.85f);
    EXPECT_EQ(malletsInstances[0].visible.load(), 1);
    EXPECT_FALSE(step(10, 10));   // the hold runs out on this tick: still the slow step
    EXPECT_FLOAT_EQ(displacementOf(10), 0.7f);
    EXPECT_EQ(malletBars[0].hold[10], 0);
    EXPECT_TRUE(step(20, 10));
    EXPECT_FLOAT_EQ(displacementOf(10), 0.4f);
    EXPECT_TRUE(step(30, 10));
    EXPECT_FLOAT_EQ(displacementOf(10), 0.1f);
    EXPECT_TRUE(swingOf(10).drawn);
    EXPECT_TRUE(step(40, 10));    // the last step to rest: activity, but not busy
    EXPECT_EQ(displacementOf(10), 0.0f);
    EXPECT_FALSE(swingOf(10).drawn);
    EXPECT_EQ(malletsInstances[0].idleCountdown.load(), kIdleTicks - 1);
    for (int t = 1; t < kIdleTicks - 1; ++t) ASSERT_FALSE(step(50, 10));
    EXPECT_EQ(malletsInstances[0].visible.load(), 1);
    EXPECT_FALSE(step(50, 10));
    EXPECT_EQ(malletsInstances[0].visible.load(), 0);
}

// Two notes on one bar in quick succession: while the bar is still down from the first, the
// mallet already swings for the second (the nearer pending note wins over the rebound); the
// second strike sets the bar's displacement and hold anew.
TEST_F(MalletUpdate, TwoQuickNotesOnOneBar) {
    queue(kMiddleC, 0, 10, 100, 127);
    queue(kMiddleC, 1, 70, 50, 1);
    step(0, 10);   // the first strikes
    EXPECT_FLOAT_EQ(displacementOf(kMiddleC), 9.6875f - kDisplacementHoldStep);
    MalletSwing between = swingOf(kMiddleC);
    EXPECT_TRUE(between.drawn);
    EXPECT_FALSE(between.rebounding);
    EXPECT_FLOAT_EQ(between.s, 60.0f / 300.0f);
    for (int t = 0; t < 5; ++t) step(10 + 10 * t, 10);
    EXPECT_FLOAT_EQ(swingOf(kMiddleC).s, 10.0f / 300.0f);
    step(60, 10);   // the second strikes: its own (soft) displacement and length
    EXPECT_FLOAT_EQ(displacementOf(kMiddleC), 1.8125f - kDisplacementHoldStep);
    EXPECT_EQ(malletBars[0].hold[kMiddleC], 40);
    EXPECT_TRUE(swingOf(kMiddleC).rebounding);
}

// Through the note tool and the tick: notes 21 and 108 strike the end bars; notes 20 and 109
// have no bar and change nothing; the glockenspiel program gives its sub-type.
TEST_F(InstrumentRun, MalletRangeEndsAndOutsideNotes) {
    resetMalletBars();
    play(songOf({{0, 9}}, {{480, 240, 0, 20, 100}, {480, 240, 0, 109, 100}, {960, 240, 0, 21, 100},
                           {960, 240, 0, 108, 100}}));
    ASSERT_EQ(malletsInstances.count(), 1);
    EXPECT_EQ(malletsInstances[0].subType.load(), 1);   // glockenspiel
    // Until the end bars strike (a second in), notes 20 and 109 (due half a second in) move nothing.
    int ticks = 0;
    for (; displacementOf(0) == 0.0f && ticks < 2000; ++ticks) {
        for (int bar = 0; bar < kMalletBars; ++bar) ASSERT_EQ(displacementOf(bar), 0.0f) << "bar " << bar;
        harness->tick();
    }
    EXPECT_GT(ticks, 150);
    EXPECT_GT(displacementOf(87), 0.0f);
    for (int bar = 1; bar < kMalletBars - 1; ++bar) EXPECT_EQ(displacementOf(bar), 0.0f) << "bar " << bar;
}

}  // namespace
