/*
 * Finds the nearest waiting note of a row, turns it and the piece's energy into a striker pose,
 * and draws that pose.
 */
#include "player/instruments/percussion/striker.h"

#include <GL/gl.h>

#include "player/assets/model.h"
#include "player/music/band_state.h"

int16_t nearestPending(const std::atomic<int16_t> (&row)[kSlotsPerRow]) {
    int16_t nearest = 0;
    for (const auto& countdown : row) nearest = nearerCountdown(nearest, countdown.load(std::memory_order_relaxed));
    return nearest;
}

int16_t nearestDrumCountdown(int note) { return nearestPending(drumQueue.startCountdown[note]); }

// The order of the cases matters: a note under 200 units away takes over from a rebound still
// running. At energy 1.5 of 3, k is 0.5; energy above fullEnergy would make k negative. A note
// further ahead leaves the shown flag as it is, so it keeps a visible striker waiting but does not
// bring out a hidden one.
StrikerPose strikerPose(std::atomic<int16_t>& shown, int16_t nearest, float energy, float fullEnergy) {
    StrikerPose pose;
    if (nearest > 0 && nearest < kStrikerApproach) {
        shown.store(1, std::memory_order_relaxed);
        pose.drawn = true;
        pose.k = static_cast<float>(nearest) / static_cast<float>(kStrikerApproach);
    } else if (energy > 0.0f) {
        shown.store(1, std::memory_order_relaxed);
        pose.drawn = true;
        pose.k = (fullEnergy - energy) / fullEnergy;
    } else if (nearest <= 0) {
        shown.store(0, std::memory_order_relaxed);
    } else if (shown.load(std::memory_order_relaxed) == 1) {
        pose.drawn = true;   // a note further ahead: the striker waits high
        pose.k = 1.0f;
    }
    return pose;
}

// At k = 0 the striker is at height h, tipped -14.75 degrees; at k = 1 it is at h + 1.5, tipped
// 30.25.
void drawStriker(const StrikerPose& pose, float h, Model& model, bool sphereMapped, float yaw) {
    if (!pose.drawn) return;
    glPushMatrix();
    glTranslatef(0.0f, 1.5f * pose.k + h, 13.75f);
    glRotatef(45.0f * pose.k - 14.75f, 1.0f, 0.0f, 0.0f);
    if (yaw != 0.0f) glRotatef(yaw, 0.0f, 1.0f, 0.0f);
    if (sphereMapped)
        model.drawSphereMapped();
    else
        model.draw();
    glPopMatrix();
}
