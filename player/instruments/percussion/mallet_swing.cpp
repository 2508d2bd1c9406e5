/*
 * Poses a struck row's mallet, letting an approaching note outrank the rebound: nearest 150 gives
 * s = 0.5; otherwise displacement 4 gives 0.6.
 */
#include "player/instruments/percussion/mallet_swing.h"


MalletSwing malletSwing(int16_t nearest, float displacement) {
    MalletSwing swing;
    if (nearest > 0 && nearest < kMalletApproach) {
        swing.drawn = true;
        swing.s = static_cast<float>(nearest) / static_cast<float>(kMalletApproach);
    } else if (displacement > 0.0f) {
        swing.drawn = true;
        swing.rebounding = true;
        swing.s = (kMalletReboundSpan - displacement) / kMalletReboundSpan;
    }
    return swing;
}
