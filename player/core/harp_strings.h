// The harp's 47 strings (string 0 the lowest): which model each uses, where it sits and how long
// it is. Computed once by the per-song reset on the main thread before the tick runs; read-only
// afterwards (the harp draws with them on the main thread).
#pragma once

#include <cstdint>

constexpr int kHarpStrings = 47;

// 1 for the C strings (i mod 7 = 0), 2 for the F strings (i mod 7 = 3), else 0.
inline int16_t harpStringColour[kHarpStrings];
// Height of the neck above each string, lowered by the reset by (i / 47 × 4.5 + 1).
inline float harpNeckHeight[kHarpStrings];
// Height of the string's foot: (i / 47) × 42 + 4.738.
inline float harpStringY[kHarpStrings];
// Depth of the string: −0.75 × i − 4.
inline float harpStringZ[kHarpStrings];
// The string model's length scale: ((1 − i / 47) × 42 + (neck height − 42)) / 72.
inline float harpStringScale[kHarpStrings];

// The neck heights before the reset adjusts them.
extern const float kHarpNeckHeightTable[kHarpStrings];

// Fills the five tables. The neck heights are lowered in place, from the table above each time,
// so a second call gives the same values as the first.
void computeHarpStrings();
