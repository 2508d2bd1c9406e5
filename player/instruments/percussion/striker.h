// The striker rule: how a stick, hand or other held object that plays a piece approaches it,
// rebounds after the hit and rests. Shared by the drum kit and the struck instruments.
//
// A striker approaches during the last 200 music-time units before its note (k from 0 at the
// hit up to 1), rebounds while the piece's energy decays (k back from 0 towards 1), rests high
// (k = 1) while a further note waits and it was already shown, and is hidden otherwise.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/music/band_state.h"

class Model;

// Music time before a hit during which the striker is seen approaching.
constexpr int16_t kStrikerApproach = 200;

// Where a striker is this frame.
struct StrikerPose {
    bool drawn = false;   // false: nothing is drawn
    float k = 1.0f;       // 0 at the moment of the hit, 1 high at rest
};

// The smallest positive countdown among a row's 15 note slots, or 0 when none is pending.
int16_t nearestPending(const std::atomic<int16_t> (&row)[kSlotsPerRow]);
// The same for a drum note's 15 slots.
int16_t nearestDrumCountdown(int note);
// The smaller of two such countdowns, where 0 means none.
inline int16_t nearerCountdown(int16_t a, int16_t b) {
    if (a <= 0) return b;
    if (b <= 0) return a;
    return a < b ? a : b;
}

// The pose by the rule, given the nearest pending countdown t (0 = none), the piece's energy and
// the energy at which a rebound starts (k = (full − energy) / full). Updates the shown flag.
StrikerPose strikerPose(std::atomic<int16_t>& shown, int16_t nearest, float energy, float fullEnergy = 3.0f);

// Draws a striker in its pose: raised by 1.5 k over base height h, 13.75 units forward, tipped
// (45 k − 14.75) degrees about x, turned yaw degrees about y when yaw is not 0. Main thread.
void drawStriker(const StrikerPose& pose, float h, Model& model, bool sphereMapped = false, float yaw = 0.0f);
