// How many instances some families drew in the last frame. Each family's draw writes its count;
// the next frame draws that many floor shadows. Main thread only.
#pragma once

#include <cstdint>

inline int16_t pianoDrawnCount = 0;     // pianos drawn
inline int16_t malletsDrawnCount = 0;   // mallet instruments drawn
inline int16_t bassDrawnCount = 0;      // bass guitars drawn
inline int16_t guitarDrawnCount = 0;    // guitars drawn
inline int16_t harpDrawnCount = 0;      // harps drawn
