#include "player/instruments/keyboards/accordion.h"

#include <GL/gl.h>

#include "player/core/countdown.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/instruments/keyboards/keyboard_keys.h"
#include "player/instruments/models.h"

AccordionMotion accordionMotion[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
// The top C's key class, also the shape of the two end keys.
constexpr int kTopKeyClass = 8;
// The piano key of the accordion's first C (key 1): C1, where the piano's octaves begin.
constexpr int kFirstPianoC = 3;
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

int accordionKeyClass(int key) {
    if (key <= 0 || key >= kAccordionKeys - 1) return kTopKeyClass;
    return keyClassOfKey[kFirstPianoC + key - 1];
}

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
// Where the accordions stand, and how far each further one rises.
constexpr float kAccordionBase[3] = {-75.0f, -24.0f, -75.0f};
constexpr float kAccordionYaw = 45.0f;
constexpr float kStackRise = 24.0f;
// The bellows lean back, and fan out from the left hand by 9.5 openings; fourteen folds.
constexpr float kBellowsTilt = 7.5f;
constexpr float kBellowsFan = -9.5f;
constexpr int kFolds = 14;
// The top of the keyboard on the right hand.
constexpr float kKeyboardOrigin[3] = {-3.6f, 29.0f, -0.75f};
// The back part of a white key is narrowed a little more than the piano's.
constexpr float kBackNarrowing = 0.9f;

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
    glTranslatef(kAccordionBase[0], kAccordionBase[1], kAccordionBase[2]);
    glRotatef(kAccordionYaw, 0.0f, 1.0f, 0.0f);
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
