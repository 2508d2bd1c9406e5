/*
 * Derives a mallet's swing position from a note countdown and a bar's displacement, and steps that
 * displacement back to 0.
 */
#include "player/instruments/mallet_swing.h"


MalletSwing malletSwing(int16_t nearest, float displacement) {
    MalletSwing swing;
    // An approaching note takes precedence over a rebound; s falls towards 0 as the countdown runs
    // out.
    if (nearest > 0 && nearest < kMalletApproach) {
        swing.drawn = true;
        swing.s = static_cast<float>(nearest) / static_cast<float>(kMalletApproach);
    } else if (displacement > 0.0f) {
        swing.drawn = true;
        swing.rebounding = true;
        // Rises from 0 at full span to 1 as the displacement dies away.
        swing.s = (kMalletReboundSpan - displacement) / kMalletReboundSpan;
    }
    return swing;
}

DisplacementStep decayDisplacement(std::atomic<float>& displacement, bool sounding) {
    DisplacementStep step;
    float value = displacement.load(std::memory_order_relaxed);
    if (sounding) {
        value -= kDisplacementHoldStep;
    } else if (value > 0.0f) {
        value -= kDisplacementReleaseStep;
        step.released = true;
    } else {
        return step;
    }
    if (value > 0.0f)
        step.moving = true;
    else
        value = 0.0f;
    displacement.store(value, std::memory_order_relaxed);
    return step;
}
