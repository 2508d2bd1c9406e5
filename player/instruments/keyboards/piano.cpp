/*
 * Animates and draws the piano keyboards. On the tick thread the update turns queued notes into a
 * key angle and a hold time, and lets the key rise once the hold is 0. On the main thread the draw
 * reads the angles and the visible flags. The two sides share the angles as relaxed atomics, while
 * the holds stay with the tick.
 */
#include "player/instruments/keyboards/piano.h"

#include <GL/gl.h>

#include "player/core/countdown.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/instruments/common/drawn_counts.h"
#include "player/instruments/keyboards/keyboard_keys.h"
#include "player/instruments/models.h"

PianoKeys pianoKeys[kMaxInstances];

namespace {
// Each key's angle stands alone, so no ordering between keys is needed; a frame may mix angles
// from two neighbouring ticks.
constexpr auto relaxed = std::memory_order_relaxed;
}  // namespace

bool updatePianos(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    bool result = false;
    const int count = pianoInstances.count();
    for (int i = 0; i < count; ++i) {
        PianoInstance& piano = pianoInstances[i];
        PianoKeys& keys = pianoKeys[i];
        bool busy = false;
        RowScan scan(piano.rowFlags);
        for (int key = 0; key < kPianoKeys; ++key) {
            releaseHold(keys.hold[key], scan, key);
            if (countDownRow(piano, scan, key, elapsed, [&](int slot) {
                    // Overwrites whatever angle is there, so a key struck again while rising drops
                    // straight to the new note's depth. Velocity 64 gives 64 * 8 / 128 + 1.75 =
                    // 5.75 degrees.
                    keys.keyAngle[key].store(pianoKeyAngle(piano.slotVelocity[key][slot].load(relaxed)), relaxed);
                    keys.hold[key] = takeNoteLength(piano.noteLength[key][slot]);
                }).pending)
                result = busy = true;
            // A sounding note keeps the piano shown but is not activity of the band by itself.
            if (runHold(keys.hold[key], elapsed).running) busy = true;
            float angle = keys.keyAngle[key].load(relaxed);
            if (angle > 0.0f && keys.hold[key] == 0) {
                result = true;
                angle -= kPianoKeyRiseStep;
                // From 5.75 degrees, eleven steps leave 0.25 and the twelfth is clamped to 0. That
                // last step still sets result, but does not make the piano busy.
                if (angle > 0.0f)
                    busy = true;
                else
                    angle = 0.0f;
                keys.keyAngle[key].store(angle, relaxed);
            }
        }
        if (busy)
            markActive(piano);
        else
            idleStep(piano);
    }
    return result;
}

void resetPianoKeys() {
    for (PianoKeys& keys : pianoKeys)
        for (int key = 0; key < kPianoKeys; ++key) {
            keys.keyAngle[key].store(0.0f, relaxed);
            keys.hold[key] = 0;
        }
}

void installPianoHooks() {
    bandHooks.update[kUpdatePiano] = &updatePianos;
    addInstrumentReset(&resetPianoKeys);
}

namespace {
// Each further piano stands this much higher and further back than the one before.
constexpr float kStackRise = 3.0f;
constexpr float kStackBack = -5.75f;

// One key in its pose, every part drawn with the material already applied.
void drawKey(PianoModels& m, int keyClass, float angle) {
    // The pressed models stay in use until the angle is exactly 0, which the update's clamp
    // guarantees it reaches.
    const bool down = angle > 0.0f;
    const KeyPartModels parts{down ? m.keyWhiteFrontDown : m.keyWhiteFront, down ? m.keyWhiteBackDown : m.keyWhiteBack,
                              down ? m.keyBlackDown : m.keyBlack};
    glPushMatrix();
    glRotatef(angle, 1.0f, 0.0f, 0.0f);
    drawKeyParts(keyClass, parts, KeyboardAxis::AlongX, 1.0f, [](Model& part) { part.drawGeometry(); });
    glPopMatrix();
}
}  // namespace

void drawPianos() {
    if (models == nullptr) return;
    PianoModels& m = models->piano;
    // Applied once for all casings and keys, which then draw geometry only; the returned state is
    // put back after the loop, before the stand draws itself.
    const bool texturing = m.casing.applyFirstMaterial();
    int16_t drawn = 0;
    const int count = pianoInstances.count();
    for (int i = 0; i < count; ++i) {
        if (pianoInstances[i].visible.load(relaxed) != 1) continue;   // hidden pianos take no place
        glPushMatrix();
        // Counts drawn pianos, not the index: the third visible one sits 6 units up and 11.5 back.
        glTranslatef(0.0f, kStackRise * drawn, kStackBack * drawn);
        m.casing.drawGeometry();
        glTranslatef(-keyboardHalfWidth, 0.0f, 0.0f);
        for (int key = 0; key < kPianoKeys; ++key) {
            const int keyClass = keyClassOfKey[key];
            drawKey(m, keyClass, pianoKeys[i].keyAngle[key].load(relaxed));
            // Outside drawKey's push and pop, so the advances add up along the keyboard.
            glTranslatef(keyClassAdvance[keyClass], 0.0f, 0.0f);
        }
        glPopMatrix();
        ++drawn;
    }
    Model::restoreTexturing(texturing);
    pianoDrawnCount = drawn;
    if (drawn > 0) m.stand.draw();
}
