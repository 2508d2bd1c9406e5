// The drum kit: hit strength and ceiling, decay back to rest, the beater, ride and bell choice,
// the hi-hat, the striker rule, cymbal swings, consumed notes, the whistles' puffs, and the kit
// leaving the stage after 1000 quiet ticks.
#include <gtest/gtest.h>

#include <cmath>

#include "player/core/drum_kit_state.h"
#include "player/core/random_source.h"
#include "player/core/tick_state.h"
#include "player/instruments/percussion/drum_kit.h"
#include "player/instruments/percussion/striker.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float kStep = 1.25f;   // the decay step at the 5 ms tick

float energyOf(DrumEnergy piece) { return drumKit.energy[piece].load(relaxed); }
float beaterAngle() { return drumKit.beaterAngle.load(relaxed); }

class DrumKit : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        resetBandStateForTests();
        resetDrumKitState();
        resetWhistlePuffs();
        lastTickTime.store(0);
        drumIdleTicks.store(0);
        setRandomSource(nullptr);
    }
    // Decays n ticks.
    static void decay(int n) {
        for (int i = 0; i < n; ++i) decayDrumKit(kStep);
    }
    // Everything of the kit still at rest.
    static void expectAtRest() {
        for (int piece = 0; piece < kDrumEnergyCount; ++piece) EXPECT_EQ(drumKit.energy[piece].load(), 0.0f) << piece;
        EXPECT_EQ(beaterAngle(), kBeaterRestAngle);
        EXPECT_EQ(drumKit.hiHatOpen.load(), 0);
        EXPECT_EQ(drumKit.rideSelect.load(), 1);
        for (int c = 0; c < kCymbalCount; ++c) {
            EXPECT_EQ(drumKit.cymbals[c].stickEnergy.load(), 0.0f);
            EXPECT_EQ(drumKit.cymbals[c].swingAngle.load(), 0.0f);
            EXPECT_EQ(drumKit.cymbals[c].swingVelocity.load(), 0.0f);
            EXPECT_EQ(drumKit.cymbals[c].stickReach.load(), cymbalRestReach(c));
        }
    }
};

TEST_F(DrumKit, HitStrengthRunsFromSoftestToLoudestAndStopsAtTheCeiling) {
    strikeDrum(48, 1);
    EXPECT_EQ(energyOf(static_cast<DrumEnergy>(kEnergyTom0 + 1)), 0.51171875f);
    strikeDrum(41, 127);
    EXPECT_EQ(energyOf(static_cast<DrumEnergy>(kEnergyTom0 + 5)), 1.98828125f);

    strikeDrum(38, 127);
    strikeDrum(38, 127);
    EXPECT_EQ(energyOf(kEnergySnare), 3.0f);
    EXPECT_EQ(energyOf(kEnergySnareDip), 3.0f);
    strikeDrum(37, 127);   // the side stick dips the snare by a quarter of its hit
    EXPECT_EQ(energyOf(kEnergySideStick), 1.98828125f);
    EXPECT_EQ(energyOf(kEnergySnareDip), 3.0f);
}

// From the ceiling a piece rests again after exactly 48 ticks, the short whistle after 24.
TEST_F(DrumKit, PiecesComeToRestAtTheirRate) {
    struct Case {
        int note;
        DrumEnergy piece;
        int ticks;
    };
    for (Case c : {Case{36, kEnergyBassDrum, 48}, Case{72, kEnergyLongWhistle, 48}, Case{71, kEnergyShortWhistle, 24},
                   Case{54, kEnergyTambourine, 48}}) {
        resetDrumKitState();
        strikeDrum(c.note, 127);
        strikeDrum(c.note, 127);
        ASSERT_EQ(energyOf(c.piece), 3.0f) << c.note;
        decay(c.ticks - 1);
        EXPECT_GT(energyOf(c.piece), 0.0f) << c.note;
        decay(1);
        EXPECT_EQ(energyOf(c.piece), 0.0f) << c.note;
    }
}

// The bass drum snaps the beater (and with it the pedal) to 0; both are back after 24 ticks.
TEST_F(DrumKit, BeaterAndPedalReturnAfter24Ticks) {
    strikeDrum(35, 64);
    EXPECT_EQ(beaterAngle(), 0.0f);
    EXPECT_EQ(bassDrumPedalAngle(), 0.0f);
    decay(23);
    EXPECT_LT(beaterAngle(), 45.0f);
    decay(1);
    EXPECT_EQ(beaterAngle(), 45.0f);
    EXPECT_EQ(bassDrumPedalAngle(), 16.0f);
    decay(5);
    EXPECT_EQ(beaterAngle(), 45.0f);
}

// The ride bell moves the ride played last, with the shorter bell reach and a softer swing.
TEST_F(DrumKit, RideBellFollowsTheRidePlayedLast) {
    struct Case {
        int before;   // 0: nothing before the bell
        int bellCymbal;
    };
    for (Case c : {Case{59, 4}, Case{51, 3}, Case{0, 3}}) {
        resetDrumKitState();
        if (c.before) strikeDrum(c.before, 100);
        const int other = c.bellCymbal == 3 ? 4 : 3;
        const float stickBefore = drumKit.cymbals[c.bellCymbal].stickEnergy.load();
        strikeDrum(kRideBellNote, 100);
        const CymbalState& bell = drumKit.cymbals[c.bellCymbal];
        EXPECT_EQ(bell.stickReach.load(), kCymbalSize[c.bellCymbal] + 13.75f) << c.before;
        EXPECT_EQ(bell.stickEnergy.load(), stickBefore + 5.625f);
        EXPECT_EQ(bell.swingVelocity.load(), 100.0f * 0.09375f / 128.0f * 0.75f);
        EXPECT_EQ(drumKit.cymbals[other].stickReach.load(), cymbalRestReach(other));
    }
}

TEST_F(DrumKit, OpenThenClosedHiHat) {
    strikeDrum(46, 100);
    EXPECT_EQ(drumKit.hiHatOpen.load(), 1);
    EXPECT_GT(drumKit.cymbals[6].swingAngle.load(), 0.0f);
    EXPECT_GT(energyOf(kEnergyHiHat), 0.0f);
    strikeDrum(42, 100);
    EXPECT_EQ(drumKit.hiHatOpen.load(), 0);
    strikeDrum(46, 100);
    strikeDrum(44, 100);   // the pedal closes it too
    EXPECT_EQ(drumKit.hiHatOpen.load(), 0);
}

// The striker of tom note 48 through approach, rebound, resting high and gone.
TEST_F(DrumKit, TomStickFollowsTheStrikerRule) {
    std::atomic<int16_t>& shown = drumKit.strikerShown[48];
    const DrumEnergy tom = static_cast<DrumEnergy>(kEnergyTom0 + 1);
    auto pose = [&] { return strikerPose(shown, nearestDrumCountdown(48), energyOf(tom)); };

    drumQueue.storeCountdown(48, 6, 500);
    EXPECT_FALSE(pose().drawn);   // far ahead and never shown
    drumQueue.storeCountdown(48, 2, 150);
    StrikerPose approach = pose();
    EXPECT_TRUE(approach.drawn);
    EXPECT_EQ(approach.k, 0.75f);
    EXPECT_EQ(shown.load(), 1);

    drumQueue.startCountdown[48][2].store(0);   // struck: rebound from the energy
    strikeDrum(48, 127);
    StrikerPose rebound = pose();
    EXPECT_TRUE(rebound.drawn);
    EXPECT_FLOAT_EQ(rebound.k, (3.0f - 1.98828125f) / 3.0f);

    decay(48);   // at rest with the next note 500 ahead: resting high
    StrikerPose resting = pose();
    EXPECT_TRUE(resting.drawn);
    EXPECT_EQ(resting.k, 1.0f);

    drumQueue.startCountdown[48][6].store(0);   // nothing queued, no energy: gone
    EXPECT_FALSE(pose().drawn);
    EXPECT_EQ(shown.load(), 0);
}

// A crash swings to both sides, never past its limit, and snaps to rest once slow and near 0.
TEST_F(DrumKit, CymbalSwingsDownAndSnapsToRest) {
    strikeDrum(49, 127);
    const CymbalState& crash = drumKit.cymbals[1];
    const CymbalMotion& motion = kCymbals[1];
    EXPECT_EQ(crash.stickReach.load(), cymbalRestReach(1));
    bool swungBack = false;
    int ticks = 0;
    float lastAngle = 0.0f, lastVelocity = 0.0f;
    while (crash.swingVelocity.load() != 0.0f && ticks < 100000) {
        lastAngle = crash.swingAngle.load();
        lastVelocity = crash.swingVelocity.load();
        decay(1);
        ++ticks;
        ASSERT_LE(std::fabs(crash.swingAngle.load()), motion.limit);
        swungBack |= crash.swingAngle.load() < 0.0f;
    }
    EXPECT_LT(ticks, 100000);
    EXPECT_TRUE(swungBack);
    EXPECT_EQ(crash.swingAngle.load(), 0.0f);
    // The last moving tick was already close to rest, but not yet at it.
    EXPECT_TRUE(lastAngle != 0.0f || lastVelocity != 0.0f);
    EXPECT_LE(std::fabs(lastAngle), 0.1f);
    decay(10);   // and it stays there
    EXPECT_EQ(crash.swingAngle.load(), 0.0f);
    EXPECT_EQ(crash.stickEnergy.load(), 0.0f);
}

// Notes of no piece are taken from the queue by the hit step and move nothing.
TEST_F(DrumKit, NotesOfNoPieceAreConsumed) {
    installInstrumentHooks();
    drumKitActive.store(1);
    const int notes[] = {58, 73, 74, 78, 80, 87};
    for (int note : notes) {
        drumQueue.storeCountdown(note, 0, 5);
        drumQueue.slotVelocity[note][0].store(127);
    }
    lastTickTime.store(100);
    drumHitStep(110);
    for (int note : notes) EXPECT_EQ(drumQueue.startCountdown[note][0].load(), 0) << note;
    expectAtRest();
    bandHooks = BandHooks{};
}

// A blowing whistle starts a puff every third tick; a puff lives 79 ticks and grows as it slows.
TEST_F(DrumKit, WhistlePuffsStartEveryThirdTickAndFade) {
    setRandomSource([] { return 16384; });
    strikeDrum(72, 100);
    const PuffRing& ring = whistlePuffs[kLongWhistle];
    auto live = [&] {
        int n = 0;
        for (const SteamPuff& puff : ring.puffs) n += puff.distance.load() > 0.0f;
        return n;
    };
    drumPuffStep(0);
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(ring.puffs[0].lift.load(), 3.0f);
    EXPECT_EQ(ring.puffs[0].yOffsetRate.load(), (12.0f - 12.5f) * 0.001f + 0.1f);
    EXPECT_EQ(ring.puffs[0].xRotationRate.load(), 0.0f);           // (25 - 25) x 0.1
    drumPuffStep(0);
    drumPuffStep(0);
    EXPECT_EQ(live(), 1);
    drumPuffStep(0);
    EXPECT_EQ(live(), 2);
    EXPECT_EQ(whistlePuffs[kShortWhistle].ringIndex.load(), 0);   // the other whistle is quiet

    drumKit.energy[kEnergyLongWhistle].store(0.0f);   // stops blowing: the first puff's 79 ticks
    int ticks = 4;
    while (ring.puffs[0].distance.load() > 0.0f && ticks < 200) {
        drumPuffStep(0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 79);
}

// Played by the band: the kit comes on stage with its first note and leaves after 1001 quiet
// ticks (with its shadow); the next note brings it back.
TEST_F(InstrumentRun, DrumKitLeavesAfter1001QuietTicks) {
    play(songOf({{9, 0}, {0, 0}}, {{480, 120, 9, 38, 100}, {480 * 16, 120, 9, 36, 100}, {480 * 24, 240, 0, 60, 1}}));
    EXPECT_EQ(drumKitActive.load(), 1);
    ASSERT_GE(harness->tickUntil([] { return energyOf(kEnergySnare) > 0.0f; }, 2000), 0);
    int quiet = 0;
    while (drumKitActive.load() == 1 && quiet < 2000) {
        harness->tick();
        ++quiet;
    }
    EXPECT_EQ(quiet, 1001);
    EXPECT_EQ(drumKitShown.load(), 0);
    ASSERT_GE(harness->tickUntil([] { return drumKitActive.load() == 1; }, 2000), 0);
    EXPECT_EQ(drumKitShown.load(), 1);
    ASSERT_GE(harness->tickUntil([] { return beaterAngle() == 0.0f; }, 2000), 0);
}

}  // namespace
