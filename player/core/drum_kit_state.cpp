/*
 * Writes a resting value into every field of the one shared kit, each by its own relaxed store, so
 * a concurrent reader could see a half-reset kit.
 */
#include "player/core/drum_kit_state.h"

void resetDrumKitState() {
    constexpr auto relaxed = std::memory_order_relaxed;
    for (int i = 0; i < kCymbalCount; ++i) {
        CymbalState& cymbal = drumKit.cymbals[i];
        // Depends on the cymbal's size: cymbal 2, size 1.6, gets 2 × 1.6 + 16.75 = 19.95.
        cymbal.stickReach.store(cymbalRestReach(i), relaxed);
        cymbal.stickEnergy.store(0.0f, relaxed);
        cymbal.swingAngle.store(0.0f, relaxed);
        cymbal.swingVelocity.store(0.0f, relaxed);
        cymbal.swingStiffness.store(0.0f, relaxed);
    }
    drumKit.rideSelect.store(1, relaxed);
    drumKit.hiHatOpen.store(0, relaxed);
    for (auto& energy : drumKit.energy) energy.store(0.0f, relaxed);
    drumKit.beaterAngle.store(kBeaterRestAngle, relaxed);
    for (auto& shown : drumKit.strikerShown) shown.store(0, relaxed);
}
