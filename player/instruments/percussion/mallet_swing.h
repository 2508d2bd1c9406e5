// The mallet swing shared by every struck pitched instrument (mallet bars, tubular bells, the
// orchestral and world drums): a row's mallet or stick swings down during the last 300 music-time
// units before its note, meets the bar or head as the note starts, and rises away while the row's
// strike displacement decays. Also the displacement itself: set by the strike's velocity, sinking
// back slowly while the note sounds and faster once it has ended.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/instruments/percussion/striker.h"

// Music time before a note during which its mallet is seen swinging down.
constexpr int16_t kMalletApproach = 300;
// Displacement that puts a rebounding mallet back at the top of its swing.
constexpr float kMalletReboundSpan = 10.0f;
// Displacement lost per tick while the note sounds, and once it has ended.
constexpr float kDisplacementHoldStep = 0.15f;
constexpr float kDisplacementReleaseStep = 0.3f;

// The strike displacement of a note of velocity 1..127: 1.8125 to 9.6875.
inline float strikeDisplacement(int velocity) { return static_cast<float>(velocity) * 8.0f / 128.0f + 1.75f; }

// Where a row's mallet is this frame.
struct MalletSwing {
    bool drawn = false;        // false: no mallet for this row
    bool rebounding = false;   // true after the strike, false while approaching
    float s = 1.0f;            // 0 on the bar or head, 1 at the top of the swing
};

// The swing for the row's nearest pending countdown (0 = none) and its displacement: approaching
// with s = t / 300 while a note is less than 300 away, else rebounding with s = (10 − d) / 10
// while the displacement is above 0, else not drawn.
MalletSwing malletSwing(int16_t nearest, float displacement);

// What one tick did to a row's displacement.
struct DisplacementStep {
    bool released = false;   // it decayed after its note had ended (the band is still moving)
    bool moving = false;     // it is still above 0 (the instrument stays shown)
};
// One tick of a row's displacement: −0.15 while its note sounds, −0.3 once it has ended, never
// below 0. Tick thread; inline, as every row of every struck instrument takes it every tick.
inline DisplacementStep decayDisplacement(std::atomic<float>& displacement, bool sounding) {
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
