/*
 * Swings and draws the tubular bells. On each tick struckRowStep starts the due notes; every
 * strike raises the instance's energy and kicks its bell through strikeBell, and swingBell then
 * moves each bell by one step. Drawing reads the swing angles, the displacements and the shared
 * energy to place bells and mallets. A swingSpeed of 0 marks a bell at rest, so strikeBell is what
 * sets it going again.
 */
#include "player/instruments/percussion/tubular_bells.h"

#include <GL/gl.h>

#include "player/core/percussion_state.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/instruments/models.h"
#include "player/instruments/percussion/drum_kit.h"
#include "player/instruments/percussion/struck_rows.h"

TubularBellsMotion tubularBellsMotion[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float kStruckSwingSpeed = 0.3f;
constexpr float kStruckSwingStep = 0.0125f;
// How much of its step a bell keeps at each turning point.
constexpr float kSwingDamping = 0.75f;
}  // namespace

// The two tests cannot both apply, as a scaled negative angle stays negative: -2 becomes -0.5, and
// 2 becomes 1. Speed and step are replaced, not added to, and the turning points count from 0
// again, so a bell struck in mid-swing gets its full run.
void strikeBell(TubularBellsMotion& motion, int row) {
    float angle = motion.swingAngle[row].load(relaxed);
    if (angle < 0.0f) angle *= 0.25f;
    if (angle > 0.0f) angle *= 0.5f;
    motion.swingAngle[row].store(angle, relaxed);
    motion.swingReversals[row] = 0;
    motion.swingSpeed[row] = kStruckSwingSpeed;
    motion.swingStep[row] = kStruckSwingStep;
}

// Works per tick, not by elapsed music time. From rest a struck bell climbs for about 24 ticks
// (0.3 / 0.0125) to roughly 3.75 degrees before it first turns.
bool swingBell(TubularBellsMotion& motion, int row) {
    float& speed = motion.swingSpeed[row];
    if (speed == 0.0f) return false;
    float& step = motion.swingStep[row];
    int16_t& reversals = motion.swingReversals[row];
    const float old = motion.swingAngle[row].load(relaxed);
    float angle = old + speed;
    // The comparisons include 0, so the first tick after a strike from rest also counts as a
    // crossing; the reversal count, then 0, keeps the bell from stopping there.
    const bool crossedRest = (old >= 0.0f && angle <= 0.0f) || (old <= 0.0f && angle >= 0.0f);
    if (crossedRest && reversals >= kBellSwingReversals) {
        // Clearing the step as well keeps the code below from giving the bell new speed. This last
        // tick still returns true; the next one returns false.
        angle = speed = step = 0.0f;
        reversals = 0;
    }
    const float before = speed;
    // The step pulls towards rest on either side. A turning point is a change of the speed's sign
    // while the bell is moving away from rest; each one weakens the pull, first from 0.0125 to
    // 0.009375, so later swings are slower.
    if (angle > 0.0f) {
        speed -= step;
        if (before > 0.0f && speed <= 0.0f) {
            step *= kSwingDamping;
            ++reversals;
        }
    } else {
        speed += step;
        if (before < 0.0f && speed >= 0.0f) {
            step *= kSwingDamping;
            ++reversals;
        }
    }
    motion.swingAngle[row].store(angle, relaxed);
    return true;
}

bool updateTubularBells(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    return updateStruckInstances(tubularBellsInstances, [&](int i, TubularBellsInstance& bells) {
        TubularBellsMotion& motion = tubularBellsMotion[i];
        std::atomic<float>& energy = strikeEnergy(KindTubularBells, i);
        StruckStep did;
        RowScan scan(bells.rowFlags);
        for (int row = 0; row < kTubularBellRows; ++row) {
            did.add(struckRowStep(bells, scan, motion.held, motion.displacement, row, elapsed, [&](int, int velocity) {
                raiseEnergy(energy, hitStrength(velocity));
                strikeBell(motion, row);
            }));
            // Runs after the row's strike, so a struck bell moves on the same tick. A swing sets
            // busy but not active: the instance stays shown until its bells rest, without making
            // the update return true.
            if (swingBell(motion, row)) did.busy = true;
        }
        return did;
    });
}

void resetTubularBells() {
    for (TubularBellsMotion& motion : tubularBellsMotion) {
        motion.held.clear();
        for (int row = 0; row < kTubularBellRows; ++row) {
            motion.displacement[row].store(0.0f, relaxed);
            motion.swingAngle[row].store(0.0f, relaxed);
            // Zero speed is what stops swingBell; clearing the angle alone would let the bell
            // swing on.
            motion.swingSpeed[row] = motion.swingStep[row] = 0.0f;
            motion.swingReversals[row] = 0;
        }
    }
}

void installTubularBellsHooks() {
    bandHooks.update[kUpdateTubularBells] = &updateTubularBells;
    addInstrumentReset(&resetTubularBells);
}

namespace {
// The fan hangs this high over the ring; each further instance hangs 12 units farther back.
constexpr float kBellHeight = 60.0f, kMalletHeight = 40.0f, kRingDistance = 150.0f, kInstanceBack = 12.0f;
// The mallets stand 4 units in front of their bells, and swing this far back and round.
constexpr float kMalletFront = 4.0f, kMalletReach = 7.0f, kMalletTip = 65.0f;
}  // namespace

void drawTubularBells() {
    if (models == nullptr) return;
    TubularBellModels& m = models->tubularBells;
    glPushMatrix();
    glTranslatef(0.0f, 8.0f, -14.0f);
    int a = 0;
    const int count = tubularBellsInstances.count();
    for (int i = 0; i < count; ++i) {
        TubularBellsInstance& bells = tubularBellsInstances[i];
        if (bells.visible.load(relaxed) != 1) continue;
        const TubularBellsMotion& motion = tubularBellsMotion[i];
        const float energy = strikeEnergy(KindTubularBells, i).load(relaxed);
        // Only drawn instances count, so the first visible one hangs at -150 and the next at -162.
        const float depth = -kRingDistance - kInstanceBack * static_cast<float>(a);
        for (int j = 0; j < kTubularBellRows; ++j) {
            glPushMatrix();
            glRotatef(brassStage12 - brassStageM1_125 * static_cast<float>(kTubularBellRows - 1 - j), 0.0f, 1.0f, 0.0f);
            const float angle = motion.swingAngle[j].load(relaxed);
            // The bell's swing and scale stay inside this inner matrix, so the mallet below
            // inherits only the row's place in the fan.
            glPushMatrix();
            glTranslatef(0.0f, kBellHeight, depth);
            glRotatef(angle, 1.0f, 0.0f, 0.0f);
            // Size falls from 1 at row 0 to about 0.54 at row 11.
            const float size = static_cast<float>(kTubularBellRows - j) / kTubularBellRows * 0.5f + 0.5f;
            glScalef(size, size, size);
            (angle != 0.0f ? m.bell : m.bellDark).drawSphereMapped();
            glPopMatrix();
            glTranslatef(0.0f, kMalletHeight, depth + kMalletFront);
            const MalletSwing swing = malletSwing(nearestPending(bells.startCountdown[j]), motion.displacement[j].load(relaxed));
            if (swing.drawn) {
                // The energy belongs to the whole instance, so a strike on one bell shifts every
                // mallet drawn. With s at 0 the offset is 1 at no energy and -1 at energy 1.
                glTranslatef(0.0f, 0.0f, 1.0f - 2.0f * energy + swing.s * kMalletReach);
                glRotatef(swing.s * kMalletTip, 1.0f, 0.0f, 0.0f);
                m.mallet.draw();
            }
            glPopMatrix();
        }
        ++a;
    }
    glPopMatrix();
}
