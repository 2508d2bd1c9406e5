// The sound-effect props moved by their notes.
#include <gtest/gtest.h>

#include <cmath>

#include "player/instruments/effects/effect_props.h"
#include "player/music/band_state.h"

namespace {

// An effect prop: a note's start sets the energy to velocity / 127; it stays while the note holds
// (the phase advancing by the prop's rate each tick), then falls by 0.01 a tick to 0, when the
// phase stops. Every effect follows the same rule at its own rate.
TEST(EffectProps, MotionWithAHeldNoteAndAfterIt) {
    for (int effect = 0; effect < kEffectKinds; ++effect) {
        SCOPED_TRACE(effect);
        resetBandStateForTests();
        resetEffectProps();
        InstanceArray<EffectInstance>& instances = effectInstances[effect];
        ASSERT_TRUE(instances.prepareNext());
        instances.publishNext();
        EffectInstance& record = instances[0];
        EffectMotion& motion = effectMotions[effect][0];
        record.noteLength[0][0].store(100);
        record.slotVelocity[0][0].store(127);
        record.storeCountdown(0, 0, 5);
        const float rate = kEffectRates[effect];
        // Ticks of 10 units: the note starts on the first, holds for ten ticks.
        EXPECT_TRUE(effectStep(record, motion, rate, 10));
        EXPECT_FLOAT_EQ(motion.energy.load(), 1.0f);
        EXPECT_EQ(motion.since.load(), 0);
        for (int t = 0; t < 8; ++t) EXPECT_TRUE(effectStep(record, motion, rate, 10));
        EXPECT_FLOAT_EQ(motion.energy.load(), 1.0f) << "held";
        EXPECT_NEAR(motion.phase.load(), std::fmod(9 * rate, 1.0f), 1e-4f);
        EXPECT_EQ(motion.since.load(), 80);
        EXPECT_TRUE(effectPoseOf(motion).sounding);
        EXPECT_GT(effectPoseOf(motion).swell, 0.7f) << "the note has swelled";
        EXPECT_TRUE(effectStep(record, motion, rate, 10));   // the hold runs out
        EXPECT_FALSE(effectPoseOf(motion).sounding);
        EXPECT_NEAR(motion.energy.load(), 0.99f, 1e-5f) << "falling after the note";
        int ticks = 1;
        while (effectStep(record, motion, rate, 10)) ++ticks;
        EXPECT_EQ(ticks, 99) << "energy falls 0.01 a tick";
        const float phase = motion.phase.load();
        EXPECT_FALSE(effectStep(record, motion, rate, 10));
        EXPECT_EQ(motion.phase.load(), phase) << "still without energy";
    }
    // A soft note moves the prop less.
    resetEffectProps();
    EffectInstance& record = effectInstances[0][0];
    record.noteLength[0][0].store(100);
    record.slotVelocity[0][0].store(32);
    record.storeCountdown(0, 0, 5);
    effectStep(record, effectMotions[0][0], kEffectRates[0], 10);
    EXPECT_NEAR(effectMotions[0][0].energy.load(), 32.0f / 127.0f, 1e-5f);
}

// A short, soft shot: its energy is spent long before its smoke has risen, and the smoke stays for
// its whole time all the same; the flash shows only at the start.
TEST(EffectProps, AShortShotsSmokeRisesForItsWholeTime) {
    resetBandStateForTests();
    resetEffectProps();
    const int gunshot = KindGunshot - kFirstEffectKind;
    InstanceArray<EffectInstance>& instances = effectInstances[gunshot];
    ASSERT_TRUE(instances.prepareNext());
    instances.publishNext();
    EffectInstance& record = instances[0];
    EffectMotion& motion = effectMotions[gunshot][0];
    EXPECT_EQ(gunshotSmokeSize(effectPoseOf(motion)), 0.0f) << "no smoke before a shot";
    record.noteLength[0][0].store(10);
    record.slotVelocity[0][0].store(40);
    record.storeCountdown(0, 0, 5);
    effectStep(record, motion, kEffectRates[gunshot], 10);
    ASSERT_EQ(motion.since.load(), 0);
    EXPECT_GT(gunshotFlashSize(effectPoseOf(motion)), 0.0f);
    float smoke = gunshotSmokeSize(effectPoseOf(motion));
    EXPECT_GT(smoke, 0.0f);
    for (int32_t since = 10; since < kGunshotSmokeTime; since += 10) {
        effectStep(record, motion, kEffectRates[gunshot], 10);
        const EffectPose pose = effectPoseOf(motion);
        ASSERT_EQ(pose.since, since);
        if (since >= kGunshotFlashTime) EXPECT_EQ(gunshotFlashSize(pose), 0.0f) << since;
        EXPECT_GT(gunshotSmokeSize(pose), 0.0f) << since;
    }
    EXPECT_EQ(motion.energy.load(), 0.0f) << "the shot's energy was spent first";
    effectStep(record, motion, kEffectRates[gunshot], 10);
    EXPECT_EQ(gunshotSmokeSize(effectPoseOf(motion)), 0.0f) << "gone after its time";
}

}  // namespace
