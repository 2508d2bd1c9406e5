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

}  // namespace
