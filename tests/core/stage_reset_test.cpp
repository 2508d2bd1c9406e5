/*
 * Calls resetStage on the process-wide stage state and checks what it leaves behind. One test
 * reads the harp geometry it computes and resets twice to show that the result does not drift. The
 * other overwrites a broad set of globals with values away from rest, resets once and compares.
 * Some state must return to rest while some, such as the tempo, must survive, and because it is
 * all global the second test cleans up at its end.
 */
#include "player/core/stage_reset.h"

#include <gtest/gtest.h>

#include "player/core/camera.h"
#include "player/core/drum_kit_state.h"
#include "player/core/harp_strings.h"
#include "player/core/percussion_state.h"
#include "player/core/player_flags.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/core/transport.h"
#include "player/music/band_state.h"

namespace {

// Lives at namespace scope so that the hook's lambda can count without a capture.
int instrumentResets = 0;

TEST(StageResetTest, HarpStringsAreComputedFromTheNeckTable) {
    resetStage();
    EXPECT_FLOAT_EQ(harpStringY[0], 4.738f);
    EXPECT_FLOAT_EQ(harpStringZ[0], -4.0f);
    EXPECT_NEAR(harpStringY[46], 45.844f, 0.001f);
    EXPECT_FLOAT_EQ(harpStringZ[46], -38.5f);
    EXPECT_NEAR(harpNeckHeight[0], 68.01f, 1e-4f);
    // String 46 is lowered by 46/47 * 4.5 + 1, about 5.404, which puts its neck height near
    // 49.710.
    EXPECT_NEAR(harpNeckHeight[46], 55.114f - (46.0f / 47 * 4.5f + 1), 1e-4f);
    EXPECT_NEAR(harpStringScale[0], (42.0f + 68.01f - 42.0f) / 72.0f, 1e-5f);
    for (int i = 0; i < kHarpStrings; ++i) {
        // The colours repeat every seven strings: index % 7 == 0 gives 1, index % 7 == 3 gives 2,
        // the rest 0. String 45 is 6 * 7 + 3, so it expects 2.
        int expected = (i == 0 || i == 7 || i == 14 || i == 21 || i == 28 || i == 35 || i == 42) ? 1
                     : (i == 3 || i == 10 || i == 17 || i == 24 || i == 31 || i == 38 || i == 45) ? 2 : 0;
        EXPECT_EQ(harpStringColour[i], expected) << i;
    }
    // The neck heights are lowered from the table, not from the last result: a second reset
    // gives the same strings.
    float neck = harpNeckHeight[30];
    resetStage();
    EXPECT_EQ(harpNeckHeight[30], neck);
}

TEST(StageResetTest, PutsTheBandAtRestAndKeepsTheRunWideValues) {
    // Dirty everything the reset owns.
    fadeLevel.store(0.3f);
    fadingIn.store(0);
    // Asks for a view other than 0, the one the reset must return to.
    selectView(8, 0);
    swingOn.store(1);
    drumIdleTicks.store(77);
    drumKit.cymbals[3].stickReach.store(1.0f);
    drumKit.cymbals[3].swingVelocity.store(2.0f);
    drumKit.rideSelect.store(2);
    drumKit.hiHatOpen.store(1);
    drumKit.energy[kEnergySnare].store(2.0f);
    drumKit.beaterAngle.store(0.0f);
    drumKit.strikerShown[40].store(1);
    drumKitActive.store(1);
    songProgress.store(0.7f);
    drumQueue.storeCountdown(40, 3, 99);
    drumQueue.slotVelocity[40][3].store(99);
    channelKindTable[5].store(KindPiano);
    ASSERT_TRUE(pianoInstances.prepareNext());
    pianoInstances.publishNext();
    pianoInstances.channelMap[5].store(0);
    spaceLatch.store(1);
    tempoUpRepeat.store(7);
    tempoDownRepeat.store(8);
    masterTempo.store(4.0f);
    autoCamera.store(0);
    startLead.store(107);
    bandHooks.instrumentReset[0] = [] { ++instrumentResets; };
    // Zeroed right before the reset, so the 1 expected below belongs to this one call.
    instrumentResets = 0;

    resetStage();

    EXPECT_EQ(fadeLevel.load(), 1.0f);
    EXPECT_EQ(fadingIn.load(), 1);
    EXPECT_EQ(currentView.load(), 0);
    EXPECT_EQ(swingOn.load(), 0);
    for (int i = 0; i < kPoseComponents; ++i) EXPECT_EQ(cameraPose[i].load(), viewTable[0][i]);
    EXPECT_EQ(drumIdleTicks.load(), 0);
    const float reach[kCymbalCount] = {18.75f, 20.75f, 19.95f, 21.15f, 20.75f, 20.75f, 20.75f};
    for (int c = 0; c < kCymbalCount; ++c) {
        EXPECT_FLOAT_EQ(drumKit.cymbals[c].stickReach.load(), reach[c]) << c;
        EXPECT_EQ(drumKit.cymbals[c].swingVelocity.load(), 0.0f);
    }
    // Rest is not zero everywhere: the ride selection returns to 1 and the beater angle to 45.
    EXPECT_EQ(drumKit.rideSelect.load(), 1);
    EXPECT_EQ(drumKit.hiHatOpen.load(), 0);
    EXPECT_EQ(drumKit.energy[kEnergySnare].load(), 0.0f);
    EXPECT_EQ(drumKit.beaterAngle.load(), 45.0f);
    EXPECT_EQ(drumKit.strikerShown[40].load(), 0);
    EXPECT_EQ(drumKitActive.load(), 0);
    EXPECT_EQ(songProgress.load(), 0.0f);
    EXPECT_EQ(drumQueue.startCountdown[40][3].load(), 0);
    EXPECT_EQ(drumQueue.slotVelocity[40][3].load(), 0);
    EXPECT_EQ(channelKindTable[5].load(), KindNone);
    for (int kind = 1; kind < kKindCount; ++kind) {
        // A kind may have no array, hence the null test.
        if (InstanceArrayBase* instances = instanceArrayOf(kind)) {
            EXPECT_EQ(instances->count(), 0) << kind;
        }
    }
    // The unmapped value is -1 because 0 is a valid record index.
    EXPECT_EQ(pianoInstances.channelMap[5].load(), -1);
    EXPECT_TRUE(pianoInstances.exists()) << "the arrays themselves are kept";
    EXPECT_EQ(spaceLatch.load(), 0);
    EXPECT_EQ(tempoUpRepeat.load(), 0);
    EXPECT_EQ(tempoDownRepeat.load(), 0);
    EXPECT_EQ(instrumentResets, 1);
    // Kept for the whole run.
    EXPECT_EQ(masterTempo.load(), 4.0f);
    EXPECT_EQ(autoCamera.load(), 0);
    EXPECT_EQ(startLead.load(), 107);

    // The reset leaves the tempo and camera choice alone, so they are put back by hand; otherwise
    // later tests in the same process would inherit them.
    bandHooks = BandHooks{};
    masterTempo.store(1.0f);
    autoCamera.store(1);
    resetBandStateForTests();
}

}  // namespace
