/*
 * Moves and draws the music boxes. Each tick turns the cylinder, carries pins already past the
 * comb further on, then lets struckRowStep start the due notes, whose pins appear at the comb.
 * Drawing takes approaching pins from the record's countdowns and passed ones from pinAngle, and
 * derives each tooth's bend from the nearest passed pin. Tick and draw share only relaxed atomics,
 * so a frame may mix values of two ticks.
 */
#include "player/instruments/percussion/music_box.h"

#include <GL/gl.h>

#include <algorithm>

#include "player/core/tick.h"
#include "player/instruments/models.h"
#include "player/instruments/percussion/struck_rows.h"

MusicBoxMotion musicBoxMotion[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
// A pin that starts exactly at the comb is stored just past it, so that it counts as a pin.
constexpr float kPinAtComb = -0.001f;
}  // namespace

// The middle branch runs past rest by itself: lift 7 gives -6.75, 14 gives -13.5, 24 gives 0, and
// beyond 24 the factor turns negative, so the bend becomes positive.
float toothBend(float lift) {
    constexpr float kBend = -13.5f, kOvershoot = 5.0f;
    if (lift < 14.0f) return lift / 14.0f * kBend;
    if (lift < 29.0f) return (10.0f - (lift - 14.0f)) / 10.0f * kBend;
    if (lift < 34.0f) return (5.0f - (lift - 29.0f)) / 5.0f * kOvershoot;
    return 0.0f;
}

// Starts from 90 because toothBend is 0 from 34 on, so a row without passed pins rests. A pin at
// -80 has a lift of 10 degrees. With several pins the smallest lift wins, so a new pin takes the
// tooth over from an older one.
float toothLift(const MusicBoxMotion& motion, int row) {
    float lift = 90.0f;
    for (const auto& pin : motion.pinAngle[row]) {
        const float p = pin.load(relaxed);
        if (p < 0.0f) lift = std::min(lift, -kMusicBoxTurn * p);
    }
    return lift;
}

bool updateMusicBoxes(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    return updateStruckInstances(musicBoxInstances, [&](int i, MusicBoxInstance& box) {
        MusicBoxMotion& motion = musicBoxMotion[i];
        float cylinder = motion.cylinderAngle.load(relaxed) + static_cast<float>(elapsed) * kMusicBoxTurn;
        // One subtraction is enough as long as a tick adds no more than a full turn, 2880 units of
        // music time.
        if (cylinder > 360.0f) cylinder -= 360.0f;
        motion.cylinderAngle.store(cylinder, relaxed);
        StruckStep did;
        RowScan scan(box.rowFlags);
        for (int row = 0; row < kMusicBoxRows; ++row) {
            const bool mayStart = scan.mayBePending(row);
            // Filled before struckRowStep because the strike callback gets only slot and velocity.
            // There a 0 becomes kPinAtComb, since a stored 0 means no pin, while -3 puts the pin
            // 0.375 degrees past the comb.
            int16_t remaining[kSlotsPerRow] = {};
            for (int slot = 0; slot < kSlotsPerRow; ++slot) {
                std::atomic<float>& pin = motion.pinAngle[row][slot];
                float angle = pin.load(relaxed);
                // Old pins move before new ones are stored, so a pin is not advanced twice on its
                // first tick. One at -895 with 8 units elapsed would reach -903, beyond kPinGone,
                // and is cleared to 0.
                if (angle < 0.0f) {
                    angle -= static_cast<float>(static_cast<int16_t>(elapsed));
                    pin.store(angle < kPinGone ? 0.0f : angle, relaxed);
                }
                // Where a starting note's pin stands: the music time it is already past the comb.
                if (mayStart) remaining[slot] = countDown16(box.startCountdown[row][slot].load(relaxed), elapsed);
            }
            // Only this step decides whether the box stays shown; a pin still travelling does not.
            // The displacement is not drawn here, but its decay counts towards busy.
            did.add(struckRowStep(box, scan, motion.held, motion.displacement, row, elapsed, [&](int slot, int) {
                motion.pinAngle[row][slot].store(remaining[slot] == 0 ? kPinAtComb : static_cast<float>(remaining[slot]),
                                                 relaxed);
            }));
        }
        return did;
    });
}

void resetMusicBoxes() {
    for (MusicBoxMotion& motion : musicBoxMotion) {
        motion.held.clear();
        for (int row = 0; row < kMusicBoxRows; ++row) {
            motion.displacement[row].store(0.0f, relaxed);
            for (auto& pin : motion.pinAngle[row]) pin.store(0.0f, relaxed);
        }
        motion.cylinderAngle.store(0.0f, relaxed);
    }
}

void installMusicBoxHooks() {
    bandHooks.update[kUpdateMusicBox] = &updateMusicBoxes;
    addInstrumentReset(&resetMusicBoxes);
}

namespace {
// The comb's teeth sit this high over the cylinder's axis.
constexpr float kToothHeight = 7.0f;

void drawPin(MusicBoxModels& m, int row, float degrees) {
    glPushMatrix();
    glTranslatef(static_cast<float>(row) - 5.5f, 0.0f, 0.0f);
    glRotatef(degrees, 1.0f, 0.0f, 0.0f);
    m.point.drawSphereMapped();
    glPopMatrix();
}
}  // namespace

void drawMusicBoxes() {
    if (models == nullptr) return;
    MusicBoxModels& m = models->musicBox;
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -14.0f);
    // Counts drawn boxes only, so a hidden one leaves no gap in the row.
    int n = 0;
    const int count = musicBoxInstances.count();
    for (int i = 0; i < count; ++i) {
        MusicBoxInstance& box = musicBoxInstances[i];
        if (box.visible.load(relaxed) != 1) continue;
        const MusicBoxMotion& motion = musicBoxMotion[i];
        glPushMatrix();
        glTranslatef(36.0f, -24.0f, -18.0f * static_cast<float>(n));
        // The cylinder's turn is confined to the spindle; pins carry their own angle from music
        // time and would otherwise be turned twice.
        glPushMatrix();
        glRotatef(motion.cylinderAngle.load(relaxed), 1.0f, 0.0f, 0.0f);
        m.spindle.drawSphereMapped();
        glPopMatrix();
        m.topBlade.drawSphereMapped();
        m.casing.draw();
        for (int s = 0; s < kMusicBoxRows; ++s) {
            for (int slot = 0; slot < kSlotsPerRow; ++slot) {
                // A slot can show two pins at once, the next note's and the last one's. A
                // countdown of 80 stands 10 degrees before the comb, a pinAngle of -80 stands 10
                // degrees after it.
                const int16_t c = box.startCountdown[s][slot].load(relaxed);
                if (c > 0) drawPin(m, s, -kMusicBoxTurn * static_cast<float>(c));
                const float p = motion.pinAngle[s][slot].load(relaxed);
                if (p < 0.0f) drawPin(m, s, -kMusicBoxTurn * p);
            }
            glPushMatrix();
            glTranslatef(static_cast<float>(s) - 5.5f, kToothHeight, 0.0f);
            const float bend = toothBend(toothLift(motion, s));
            if (bend != 0.0f) glRotatef(bend, 1.0f, 0.0f, 0.0f);
            // Teeth narrow along the comb: full width at row 0, about 0.54 at row 11.
            glScalef(0.5f + 0.5f * static_cast<float>(kMusicBoxRows - s) / kMusicBoxRows, 1.0f, 1.0f);
            m.key.drawSphereMapped();
            glPopMatrix();
        }
        glPopMatrix();
        ++n;
    }
    glPopMatrix();
}
