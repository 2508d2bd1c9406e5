#include "player/instruments/keyboards/accordion.h"

#include <GL/gl.h>

#include "player/core/countdown.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/keyboards/keyboard_keys.h"
#include "player/instruments/models.h"

AccordionMotion accordionMotion[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
// The bellows' drive: up by this per tick while keys move, down by the other after.
constexpr float kDriveRise = 0.1f;
constexpr float kDriveFall = 0.01f;
// Degrees the folds open or close per unit of music time at full drive.
constexpr float kBellowsRate = 0.001f;

// The bellows' step on one tick: the drive follows the keys, and while it is above 0 the opening
// moves by drive × rate × elapsed towards the end it is heading for, turning there.
void breathe(AccordionMotion& motion, bool playing, int32_t elapsed) {
    float drive = motion.bellowsDrive + (playing ? kDriveRise : -kDriveFall);
    drive = drive > 1.0f ? 1.0f : drive < 0.0f ? 0.0f : drive;
    motion.bellowsDrive = drive;
    if (drive <= 0.0f) return;
    const float step = drive * kBellowsRate * static_cast<float>(elapsed);
    float opening = motion.bellowsOpening.load(relaxed);
    if (motion.bellowsDirection == kBellowsClosing) {
        opening -= step;
        if (opening <= kBellowsClosed) {
            opening = kBellowsClosed;
            motion.bellowsDirection = kBellowsOpening;
        }
    } else {
        opening += step;
        if (opening >= kBellowsOpen) {
            opening = kBellowsOpen;
            motion.bellowsDirection = kBellowsClosing;
        }
    }
    motion.bellowsOpening.store(opening, relaxed);
}
}  // namespace

bool updateAccordions(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    bool result = false;
    const int count = accordionInstances.count();
    for (int i = 0; i < count; ++i) {
        AccordionInstance& accordion = accordionInstances[i];
        AccordionMotion& motion = accordionMotion[i];
        bool busy = false;
        bool playing = false;
        RowScan scan(accordion.rowFlags);
        for (int key = 0; key < kAccordionKeys; ++key) {
            releaseHold(motion.hold[key], scan, key);
            if (countDownRow(accordion, scan, key, elapsed, [&](int slot) {
                    motion.keyTurn[key].store(kAccordionKeyTurn, relaxed);
                    motion.hold[key] = takeNoteLength(accordion.noteLength[key][slot]);
                }).pending)
                result = busy = true;
            if (runHold(motion.hold[key], elapsed).running) busy = playing = true;
            float turn = motion.keyTurn[key].load(relaxed);
            if (turn > 0.0f && motion.hold[key] == 0) {
                // A key turning back keeps the bellows going, down to its last step.
                result = playing = true;
                turn -= kAccordionKeyReturnStep;
                if (turn > 0.0f)
                    busy = true;
                else
                    turn = 0.0f;
                motion.keyTurn[key].store(turn, relaxed);
            }
        }
        breathe(motion, playing, elapsed);
        if (busy)
            markActive(accordion);
        else
            idleStep(accordion);
    }
    return result;
}

void resetAccordionMotion() {
    for (AccordionMotion& motion : accordionMotion) {
        for (int key = 0; key < kAccordionKeys; ++key) {
            motion.hold[key] = 0;
            motion.keyTurn[key].store(0.0f, relaxed);
        }
        motion.bellowsOpening.store(0.0f, relaxed);
        motion.bellowsDirection = kBellowsClosing;
        motion.bellowsDrive = 0.0f;
    }
}

void installAccordionHooks() {
    bandHooks.update[kUpdateAccordion] = &updateAccordions;
    addInstrumentReset(&resetAccordionMotion);
}

namespace {
// How far each further accordion rises.
constexpr float kStackRise = 24.0f;

// One key in its pose: turned in about the y axis, the down models while turned in.
void drawKey(AccordionModels& m, int keyClass, float turn) {
    const bool down = turn > 0.0f;
    const KeyPartModels parts{down ? m.keyWhiteFrontDown : m.keyWhiteFront, down ? m.keyWhiteBackDown : m.keyWhiteBack,
                              down ? m.keyBlackDown : m.keyBlack};
    glPushMatrix();
    glRotatef(turn, 0.0f, -1.0f, 0.0f);
    drawKeyParts(keyClass, parts, KeyboardAxis::DownY, kBackNarrowing, [](Model& part) { part.draw(); });
    glPopMatrix();
}
}  // namespace

void drawAccordions() {
    if (models == nullptr) return;
    AccordionModels& m = models->accordion;
    glPushMatrix();
    placeAccordions();
    int drawn = 0;
    const int count = accordionInstances.count();
    for (int i = 0; i < count; ++i) {
        if (accordionInstances[i].visible.load(relaxed) != 1) continue;   // hidden ones take no place
        const AccordionMotion& motion = accordionMotion[i];
        const float opening = motion.bellowsOpening.load(relaxed);
        glPushMatrix();
        glTranslatef(0.0f, kStackRise * float(drawn), 0.0f);
        glRotatef(kBellowsTilt, 1.0f, 0.0f, 0.0f);
        glRotatef(kBellowsFan * opening, 0.0f, 0.0f, 1.0f);
        m.leftHand.draw();
        m.fold.draw();
        for (int fold = 1; fold < kFolds; ++fold) {
            glRotatef(opening, 0.0f, 0.0f, 1.0f);
            m.fold.draw();
        }
        m.rightHand.draw();
        glTranslatef(kKeyboardOrigin[0], kKeyboardOrigin[1], kKeyboardOrigin[2]);
        for (int key = 0; key < kAccordionKeys; ++key) {
            const int keyClass = accordionKeyClass(key);
            drawKey(m, keyClass, motion.keyTurn[key].load(relaxed));
            glTranslatef(0.0f, -keyClassAdvance[keyClass], 0.0f);
        }
        glPopMatrix();
        ++drawn;
    }
    glPopMatrix();
}
