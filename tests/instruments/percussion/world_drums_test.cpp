// Orchestral and world drums: a strike sets the row's displacement and raises the strike energy
// (half as much on the steel drum, per row on agogo and woodblock) up to 3.0; the percussion decay
// lets it fade; sticks swing like the mallets; notes at both ends of the range reach their rows.
#include <gtest/gtest.h>

#include "player/core/percussion_state.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/percussion/mallet_swing.h"
#include "player/instruments/percussion/world_drums.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr float kDecayStep = 1.25f;   // the tick's decay step at 5 ms

class WorldDrums : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        resetBandStateForTests();
        resetWorldDrums();
        clearStrikeEnergies();
        lastTickTime.store(0);
    }
    static InstrumentInstance<12, true>& addRecord(int drum) {
        InstanceArrayBase* array = instanceArrayOf(worldDrumKind(drum));
        EXPECT_TRUE(array->prepareNext());
        array->publishNext();
        return static_cast<InstanceArray<TimpaniInstance>*>(array)->operator[](array->count() - 1);
    }
    // Strikes row of instance 0 with velocity on one tick of 5 units.
    static void strike(int drum, InstrumentInstance<12, true>& record, int row, uint8_t velocity, int32_t& now) {
        record.noteLength[row][0].store(40);
        record.slotVelocity[row][0].store(velocity);
        record.storeCountdown(row, 0, 5);
        lastTickTime.store(now);
        now += 5;
        updateWorldDrum(drum, now);
    }
};

// A loud roll: the taiko's energy reaches the ceiling after two strikes, the steel drum's after
// four (half the hit strength); agogo and woodblock raise only the struck row's energy. The
// percussion decay brings every one back to exactly 0 at 0.0625 a tick.
TEST_F(WorldDrums, RollRaisesStrikeEnergyToTheCeilingAndDecayLetsItFade) {
    struct Case {
        int drum;
        int strikesToCeiling;
    };
    for (Case c : {Case{kTaikoDrum, 2}, Case{kSteelDrumDrum, 4}, Case{kTimpaniDrum, 2}, Case{kMelodicTomDrum, 2},
                   Case{kSynthDrumDrum, 2}, Case{kAgogoDrum, 2}, Case{kWoodblockDrum, 2}}) {
        resetAll();
        auto& record = addRecord(c.drum);
        std::atomic<float>& energy = worldDrumEnergy(c.drum, 0, 4);
        int32_t now = 1000;
        strike(c.drum, record, 4, 127, now);
        EXPECT_FLOAT_EQ(energy.load(), c.drum == kSteelDrumDrum ? 0.994140625f : 1.98828125f) << c.drum;
        EXPECT_FLOAT_EQ(worldDrumMotion[c.drum][0].displacement[4].load(), 9.6875f - kDisplacementHoldStep);
        int strikes = 1;
        while (energy.load() < 3.0f && strikes < 10) {
            strike(c.drum, record, 4, 127, now);
            ++strikes;
        }
        EXPECT_EQ(strikes, c.strikesToCeiling) << c.drum;
        if (c.drum == kAgogoDrum || c.drum == kWoodblockDrum) {
            EXPECT_EQ(worldDrumEnergy(c.drum, 0, 5).load(), 0.0f) << "an untouched neighbour stays up";
        }
        int ticks = 0;
        for (; energy.load() > 0.0f && ticks < 100; ++ticks) percussionDecayStep(kDecayStep);
        EXPECT_EQ(ticks, 48) << c.drum;
        EXPECT_EQ(energy.load(), 0.0f);
    }
}

// The stick swings down over the last 300 units, meets the head on the strike tick and rebounds
// while the displacement decays; the drum stays shown while its row moves.
TEST_F(WorldDrums, StickSwingsLikeTheMallets) {
    auto& record = addRecord(kTimpaniDrum);
    record.noteLength[7][2].store(20);
    record.slotVelocity[7][2].store(64);
    record.storeCountdown(7, 2, 310);
    lastTickTime.store(0);
    EXPECT_TRUE(updateWorldDrum(kTimpaniDrum, 10));
    const WorldDrumMotion& motion = worldDrumMotion[kTimpaniDrum][0];
    MalletSwing swing = malletSwing(nearestPending(record.startCountdown[7]), motion.displacement[7].load());
    EXPECT_FALSE(swing.drawn);   // exactly 300 ahead: not yet
    lastTickTime.store(10);
    EXPECT_TRUE(updateWorldDrum(kTimpaniDrum, 309));
    swing = malletSwing(nearestPending(record.startCountdown[7]), motion.displacement[7].load());
    EXPECT_FLOAT_EQ(swing.s, 1.0f / 300.0f);
    lastTickTime.store(309);
    EXPECT_TRUE(updateWorldDrum(kTimpaniDrum, 310));
    swing = malletSwing(nearestPending(record.startCountdown[7]), motion.displacement[7].load());
    EXPECT_TRUE(swing.rebounding);
    EXPECT_FLOAT_EQ(swing.s, (10.0f - (5.75f - kDisplacementHoldStep)) / 10.0f);
    int32_t now = 310, ticks = 0;
    while (motion.displacement[7].load() > 0.0f && ticks < 100) {
        lastTickTime.store(now);
        now += 10;
        updateWorldDrum(kTimpaniDrum, now);
        ++ticks;
        EXPECT_EQ(record.visible.load(), 1);
    }
    EXPECT_LT(ticks, 25);   // 5.6 sinks at 0.15 a tick for two ticks, then 0.3 a tick
    EXPECT_FALSE(malletSwing(nearestPending(record.startCountdown[7]), motion.displacement[7].load()).drawn);
}

// Through the note tool: notes 0 (C, row 3) and 127 (G, row 10) reach their taiko rows.
TEST_F(InstrumentRun, DrumTakesNotesAtBothEndsOfTheRange) {
    resetWorldDrums();
    play(songOf({{0, 116}}, {{480, 240, 0, 0, 100}, {480, 240, 0, 127, 100}}));
    ASSERT_EQ(taikoInstances.count(), 1);
    const WorldDrumMotion& motion = worldDrumMotion[kTaikoDrum][0];
    ASSERT_GE(harness->tickUntil([&] { return motion.displacement[3].load() > 0.0f; }, 2000), 0);
    EXPECT_GT(motion.displacement[10].load(), 0.0f);
    EXPECT_GT(strikeEnergy(KindTaiko, 0).load(), 3.0f - 2 * 0.0625f);   // two loud strikes: at the ceiling
    resetWorldDrums();
}

}  // namespace
