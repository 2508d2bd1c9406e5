/*
 * Runs and draws the three brass instruments whose keys follow a fingering table: trumpet, tuba
 * and French horn. On the tick, the updates age each instrument's held notes and report whether it
 * is busy. On a frame, the draws walk the sounding copies: a copy's row selects its fingering, and
 * its r drives both the tilt and the stretch of the bell. The held-note arrays carry the notes
 * from the one side to the other.
 */
#include "player/instruments/brass/valved_brass.h"

#include <GL/gl.h>

#include "player/core/tick.h"
#include "player/instruments/common/sounding_copies.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/models.h"

// Trumpet, valves 1, 2, 3; from C#5 up every octave repeats the same fingerings.
const char* const trumpetFingering[kTrumpetRows] = {
    "111", "101", "011", "110", "100", "010",  // F#3 to B3
    "000", "111", "101", "011", "110", "100", "010", "000", "011", "110", "100", "010",  // C4 to B4
    "000", "110", "100", "010", "000", "100", "010", "000", "011", "110", "100", "010",  // C5 to B5
    "000", "110", "100", "010", "000", "100", "010", "000", "011", "110", "100", "010",  // C6 to B6
    "000", "110", "100", "010", "000", "100", "010", "000", "011", "110", "100", "010",  // C7 to B7
};
// Tuba, valves 1, 2, 3, 4.
const char* const tubaFingering[kTubaRows] = {
    "0101", "0001", "0110", "1100", "1000", "0100", "0000", "0000",  // E0 to B0
    "1110", "0001", "0110", "1100", "1000", "0101", "0001", "0110", "1100", "1000", "0100", "0000",  // C1 to B1
    "0101", "0001", "0110", "1100", "1000", "0100", "0000", "0110", "1100", "1000", "0100", "0000",  // C2 to B2
    "1100", "1000", "0100", "0000", "0001", "0101", "1100", "0110", "1100", "1000", "0100", "0000",  // C3 to B3
};
// French horn, keys 1, 2, 3 and the thumb trigger.
const char* const frenchHornFingering[kFrenchHornRows] = {
    "1011", "0111", "1101", "1001", "0101", "0001", "1110", "1010", "0110", "1100", "1000", "1111",  // C2 to B2
    "1011", "1110", "1010", "0110", "1100", "1000", "0100", "1011", "0111", "1100", "1000", "0101",  // C3 to B3
    "0000", "0111", "1101", "0100", "0101", "1000", "1101", "1001", "0111", "1100", "1000", "0101",  // C4 to B4
};

// Sized by the same row constant as the trumpet's fingering table, so a row of one is a valid
// index into the other; the tuba and the French horn are paired the same way.
HeldNotes<kTrumpetRows> trumpetHeld[kMaxInstances];
HeldNotes<kTubaRows> tubaHeld[kMaxInstances];
HeldNotes<kFrenchHornRows> frenchHornHeld[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
// Where a pressed piston valve sits: 0.5 below its rest.
constexpr float kValvePress = -0.5f;
// The trumpet's bell (and mute) joins the body this far along z, where it stretches from.
constexpr float kTrumpetBellJoint = 5.58f;
// The horn's rotary keys turn this far about z when pressed; the thumb trigger about x.
constexpr float kHornKeyTurn = -45.0f;
constexpr float kHornTriggerTurn = 32.0f;

// Draws piston valves: a pressed one lowered, a released one at rest.
void drawPistons(Ms3dModel* keys, int count, const char* const* fingering, int row) {
    // The fingering has one character per valve, so count must not exceed its length. Trumpet row
    // 1, "101", lowers valves 1 and 3 and leaves valve 2 at rest.
    for (int v = 0; v < count; ++v) {
        if (!valvePressed(fingering, row, v)) {
            keys[v].drawSphereMapped();
            continue;
        }
        glPushMatrix();
        glTranslatef(0.0f, kValvePress, 0.0f);
        keys[v].drawSphereMapped();
        glPopMatrix();
    }
}
}  // namespace

bool updateTrumpets(int32_t now) { return updateHeldNotes(trumpetInstances, trumpetHeld, now, true); }
bool updateTubas(int32_t now) { return updateHeldNotes(tubaInstances, tubaHeld, now, true); }
bool updateFrenchHorns(int32_t now) { return updateHeldNotes(frenchHornInstances, frenchHornHeld, now, true); }

// One reset serves all three instruments; an array left out here would carry its notes over into
// the next song.
void resetValvedBrass() {
    clearHeldNotes(trumpetHeld);
    clearHeldNotes(tubaHeld);
    clearHeldNotes(frenchHornHeld);
}

void drawTrumpets() {
    if (models == nullptr) return;
    TrumpetModels& m = models->trumpet;
    glPushMatrix();
    placeTrumpets();
    forEachSoundingCopy(trumpetInstances, trumpetHeld, [&](const SoundingCopy& c) {
        const float d = static_cast<float>(c.copy);
        glPushMatrix();
        // Copy and instance number spread the trumpets: copy 2 of instance 1 gets 90 − 25 = 65 and
        // 50 − 1.5 + 5 = 53.5 as its first two values.
        placeFannedCopy(90.0f - 12.5f * d, 50.0f - 0.75f * d + 5.0f * static_cast<float>(c.instance), 9.0f, -10.0f - 3.0f * c.r);
        m.body.drawSphereMapped();
        glPushMatrix();
        // Moving to the joint before scaling makes the joint the fixed point: at r = 0.5 the bell
        // is stretched 1.5 times while its joint stays on the body.
        glTranslatef(0.0f, 0.0f, kTrumpetBellJoint);
        glScalef(1.0f, 1.0f, 1.0f + c.r);
        m.horn.drawSphereMapped();
        // Drawn inside the bell's matrix so that the mute follows the stretch. The flag is looked
        // up by record, the index into the instance array; instance serves only the placement.
        if (trumpetInstances[c.record].muted.load(relaxed) == 1) m.mute.draw();
        glPopMatrix();
        // Comes after the bell's pop, so the valves keep their size while the bell stretches.
        drawPistons(m.key, kTrumpetValves, trumpetFingering, c.row);
        glPopMatrix();
    });
    glPopMatrix();
}

void drawTubas() {
    if (models == nullptr) return;
    TubaModels& m = models->tuba;
    glPushMatrix();
    placeTubas();
    forEachSoundingCopy(tubaInstances, tubaHeld, [&](const SoundingCopy& c) {
        glPushMatrix();
        placeFannedCopy(90.0f + 50.0f * static_cast<float>(c.copy), 50.0f + 38.0f * static_cast<float>(c.instance), 9.0f,
                        -10.0f - 3.0f * c.r);
        m.body.drawSphereMapped();
        glPushMatrix();
        // The tuba's bell stretches along y from its model's own origin, so no move to a joint
        // comes first.
        glScalef(1.0f, 1.0f + c.r, 1.0f);
        m.horn.drawSphereMapped();
        glPopMatrix();
        drawPistons(m.key, kTubaValves, tubaFingering, c.row);
        glPopMatrix();
    });
    glPopMatrix();
}

void drawFrenchHorns() {
    if (models == nullptr) return;
    FrenchHornModels& m = models->frenchHorn;
    glPushMatrix();
    placeFrenchHorns();
    forEachSoundingCopy(frenchHornInstances, frenchHornHeld, [&](const SoundingCopy& c) {
        glPushMatrix();
        placeFannedCopy(90.0f + 45.0f * static_cast<float>(c.copy), 50.0f + 25.0f * static_cast<float>(c.instance), 18.0f,
                        20.0f - 3.0f * c.r);
        m.body.drawSphereMapped();
        glPushMatrix();
        // The three keys and the trigger share this shift; the second pop after the trigger takes
        // it back before the bell is placed.
        glTranslatef(0.0f, 0.14f, 0.0f);
        for (int k = 0; k < 3; ++k) {
            const bool pressed = valvePressed(frenchHornFingering, c.row, k);
            glPushMatrix();
            if (pressed) glRotatef(kHornKeyTurn, 0.0f, 0.0f, 1.0f);
            m.key[k].drawSphereMapped();
            glPopMatrix();
        }
        glTranslatef(0.0f, 0.0f, 1.134f);
        glPushMatrix();
        // The fourth character of the fingering belongs to the trigger: row 0, "1011", turns keys
        // 1 and 3 and the trigger.
        if (valvePressed(frenchHornFingering, c.row, 3)) glRotatef(kHornTriggerTurn, 1.0f, 0.0f, 0.0f);
        m.trigger.drawSphereMapped();
        glPopMatrix();
        glPopMatrix();
        // The tilt precedes the shift and the scale, so the bell stretches along its own tilted
        // axis, from a point 5 units down that axis.
        glRotatef(22.0f, 1.0f, 0.0f, 0.0f);
        glPushMatrix();
        glTranslatef(0.0f, -5.0f, 0.0f);
        glScalef(1.0f, 1.0f + c.r, 1.0f);
        m.horn.drawSphereMapped();
        glPopMatrix();
        glPopMatrix();
    });
    glPopMatrix();
}

void installValvedBrassHooks() {
    // Each instrument has its own update slot, while the shared reset is registered once.
    bandHooks.update[kUpdateTrumpet] = &updateTrumpets;
    bandHooks.update[kUpdateTuba] = &updateTubas;
    bandHooks.update[kUpdateFrenchHorn] = &updateFrenchHorns;
    addInstrumentReset(&resetValvedBrass);
}
