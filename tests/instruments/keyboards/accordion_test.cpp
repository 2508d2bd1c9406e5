// The accordion: notes find their keys on rows 1..24 (C on rows 1 and 13, the end keys never
// move), keys turn in for their note and back in 20 ticks, the bellows breathe between 1 and 4
// degrees while keys move, turning at each end, and come to rest after; its activity is not the
// band's.
#include <gtest/gtest.h>

#include "player/core/countdown.h"
#include "player/core/tick_state.h"
#include "player/instruments/keyboards/accordion.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int kAccordionProgram = 21;

float turnOf(int key) { return accordionMotion[0].keyTurn[key].load(relaxed); }
float opening() { return accordionMotion[0].bellowsOpening.load(relaxed); }

// Key classes along the keyboard: the top C's shape at both ends, C..B twice between them.
TEST(AccordionKeys, TwoOctavesBetweenTwoEndKeys) {
    const int classes[kAccordionKeys] = {8, 1, 9, 2, 10, 3, 4, 11, 5, 12, 6, 13, 7,
                                         1, 9, 2, 10, 3, 4, 11, 5, 12, 6, 13, 7, 8};
    for (int key = 0; key < kAccordionKeys; ++key) EXPECT_EQ(accordionKeyClass(key), classes[key]) << key;
}

// Each note turns its own key in by 5 degrees, whatever its octave: C4 and C3 key 1 and 13, C5
// key 13, B5 key 24, C#4 key 2; the end keys 0 and 25 never move.
TEST_F(InstrumentRun, NotesTurnTheirKeysAndTheEndKeysNeverMove) {
    struct Case {
        int note, key;
    };
    const Case cases[] = {{60, 1}, {72, 13}, {83, 24}, {61, 2}, {48, 13}, {35, 24}};
    std::vector<SongNote> notes;
    uint32_t at = 480;
    for (const Case& c : cases) {
        notes.push_back({at, 240, 0, c.note, 100});
        at += 960;
    }
    play(songOf({{0, kAccordionProgram}}, notes));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        ASSERT_GE(harness->tickUntil([&] { return turnOf(c.key) > 0.0f; }, 3000), 0);
        EXPECT_EQ(turnOf(c.key), kAccordionKeyTurn);
        for (int key = 0; key < kAccordionKeys; ++key) {
            if (key == c.key) continue;
            EXPECT_EQ(turnOf(key), 0.0f) << "key " << key;
        }
        ASSERT_GE(harness->tickUntil([&] { return turnOf(c.key) == 0.0f; }, 3000), 0);
    }
    EXPECT_EQ(accordionInstances[0].visible.load(), 1);
}

// Direct updates of one accordion record, with lastTickTime set by hand.
class AccordionUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        resetBandStateForTests();
        resetAccordionMotion();
        ASSERT_TRUE(accordionInstances.prepareNext());
        accordionInstances.publishNext();
    }
    void TearDown() override {
        resetBandStateForTests();
        resetAccordionMotion();
        lastTickTime.store(0);
    }
    // One update over `elapsed` music time; the clock runs on from one step to the next.
    bool step(int32_t elapsed) {
        lastTickTime.store(now_);
        now_ += elapsed;
        return updateAccordions(now_);
    }
    void queue(int key, int16_t countdown, int32_t length) {
        accordionInstances[0].noteLength[key][0].store(length);
        accordionInstances[0].storeCountdown(key, 0, countdown);
    }
    int32_t now_ = 1000;
};

// A key turns in by 5 degrees when its note starts, stays there while the note lasts, and is back
// at rest on the 20th tick after the note ended, turning back 0.25 degrees a tick.
TEST_F(AccordionUpdate, KeyTurnsInForItsNoteAndBackIn20Ticks) {
    queue(5, 8, 80);
    EXPECT_TRUE(step(8));
    EXPECT_EQ(turnOf(5), kAccordionKeyTurn);
    int held = 0;
    while (accordionMotion[0].hold[5] > 0) {
        EXPECT_EQ(turnOf(5), kAccordionKeyTurn);
        step(8);
        ++held;
    }
    EXPECT_EQ(held, 9);   // 80 − 8 on the start tick, 8 a tick
    EXPECT_EQ(turnOf(5), kAccordionKeyTurn - kAccordionKeyReturnStep);   // the hold's last tick turns it back once
    int back = 1;
    while (turnOf(5) > 0.0f && back < 100) {
        EXPECT_TRUE(step(8));
        ++back;
    }
    EXPECT_EQ(back, 20);
    EXPECT_EQ(turnOf(5), 0.0f);
    EXPECT_FALSE(step(8));
}

// At full drive the bellows turn at each end exactly: they start closed at 0, are raised to 1 on
// the first step and turn to opening, reach 4 after 3 / (0.001 × 8) = 375 ticks and turn to
// closing, then close to 1 and open again.
TEST_F(AccordionUpdate, BellowsTurnAtEachEnd) {
    AccordionMotion& motion = accordionMotion[0];
    queue(1, 1, 1000000);   // one long note keeps the keys moving
    step(8);
    EXPECT_EQ(opening(), kBellowsClosed);
    EXPECT_EQ(motion.bellowsDirection, kBellowsOpening);
    for (int t = 0; t < 9; ++t) step(8);   // the drive is full from the 10th tick on
    EXPECT_FLOAT_EQ(motion.bellowsDrive, 1.0f);

    auto ticksToTurn = [&](int16_t direction) {
        int ticks = 0;
        while (motion.bellowsDirection == direction && ticks < 2000) {
            float before = opening();
            step(8);
            ++ticks;
            if (motion.bellowsDirection == direction) {
                EXPECT_GT(opening(), kBellowsClosed);
                EXPECT_LT(opening(), kBellowsOpen);
                EXPECT_NE(opening(), before);
            }
        }
        return ticks;
    };
    const int opened = ticksToTurn(kBellowsOpening);
    EXPECT_EQ(opening(), kBellowsOpen);
    EXPECT_EQ(motion.bellowsDirection, kBellowsClosing);
    const int closed = ticksToTurn(kBellowsClosing);
    EXPECT_EQ(opening(), kBellowsClosed);
    EXPECT_EQ(motion.bellowsDirection, kBellowsOpening);
    EXPECT_NEAR(opened, 370, 1);   // the first ten ticks, at a lower drive, went 0.0432 of the way
    EXPECT_NEAR(closed, 375, 1);
}

// When the keys stop the drive falls 0.01 a tick: the bellows slow down and stand still on the
// 100th tick after the last key movement, and stay so.
TEST_F(AccordionUpdate, BellowsComeToRestAfterTheLastKeyMovement) {
    queue(3, 1, 40);
    int moving = 0;
    for (int t = 0; t < 400; ++t) {
        float before = opening();
        step(8);
        if (opening() != before) moving = t;
    }
    // The note lasts 5 ticks and its key turns back over 20: the drive peaks at 25 ticks × 0.1.
    EXPECT_EQ(turnOf(3), 0.0f);
    EXPECT_EQ(accordionMotion[0].bellowsDrive, 0.0f);
    EXPECT_GT(moving, 100);
    EXPECT_LE(moving, 25 + 100);
}

// The accordion's update runs before any accordion exists and its motion never counts as the
// band's activity: a song whose only instrument is an accordion ends while the accordion moves.
TEST_F(InstrumentRun, AccordionMotionIsNotTheBandsActivity) {
    play(songOf({{0, kAccordionProgram}}, {{0, 480, 0, 60, 100}}));
    ASSERT_GE(harness->tickUntil([] { return turnOf(1) > 0.0f; }, 2000), 0);
    bool sawActivity = false;
    while (turnOf(1) > 0.0f) {
        harness->tick();
        sawActivity = sawActivity || bandActive.load();
    }
    EXPECT_FALSE(sawActivity);
    EXPECT_GE(harness->runToQuit(20000), 0);
}

}  // namespace
