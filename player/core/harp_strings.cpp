/*
 * Derives each string's colour, position and length from its index and a fixed table of neck
 * heights, writing the results to the shared arrays.
 */
#include "player/core/harp_strings.h"

const float kHarpNeckHeightTable[kHarpStrings] = {
    69.010f, 68.606f, 68.093f, 67.471f, 66.877f, 65.850f, 64.687f, 63.417f, 62.336f, 61.147f,
    60.012f, 59.066f, 58.363f, 57.552f, 56.958f, 56.417f, 55.877f, 55.417f, 55.039f, 54.687f,
    54.282f, 53.904f, 53.552f, 53.174f, 52.877f, 52.633f, 52.336f, 52.201f, 52.066f, 51.958f,
    51.931f, 51.985f, 52.034f, 52.094f, 52.194f, 52.314f, 52.414f, 52.694f, 52.974f, 53.254f,
    53.614f, 54.154f, 54.594f, 54.894f, 55.134f, 55.114f, 55.114f,
};

void computeHarpStrings() {
    for (int i = 0; i < kHarpStrings; ++i) {
        int step = i % 7;
        harpStringColour[i] = step == 0 ? 1 : (step == 3 ? 2 : 0);
    }
    for (int i = 0; i < kHarpStrings; ++i) {
        // Runs from 0 to 46/47, never reaching 1; the cast keeps the division from truncating to
        // 0.
        float part = static_cast<float>(i) / kHarpStrings;
        harpNeckHeight[i] = kHarpNeckHeightTable[i] - (part * 4.5f + 1.0f);
        harpStringY[i] = part * 42.0f + 4.738f;
        harpStringZ[i] = -0.75f * i - 4.0f;
        // Needs the neck height lowered above: string 0 has 69.010 − 1 = 68.010, so (42 + 26.010)
        // / 72 ≈ 0.945.
        harpStringScale[i] = ((1.0f - part) * 42.0f + (harpNeckHeight[i] - 42.0f)) / 72.0f;
    }
}
