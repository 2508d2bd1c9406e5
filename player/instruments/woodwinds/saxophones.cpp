/*
 * Animates and draws four saxophone voices from one set of templates. The update of a voice
 * advances its held notes in saxHeld, and the draw reads those same notes to place one body, key
 * set and bell per sounding copy. The voice number selects the instance array, held notes, shape
 * row and models alike, so these must agree on its order. Installing the hooks registers the four
 * updates and one shared reset, while drawing is called separately.
 */
#include "player/instruments/woodwinds/saxophones.h"

#include <GL/gl.h>

#include "player/core/tick.h"
#include "player/instruments/common/sounding_copies.h"
#include "player/instruments/models.h"

// The space after every fifth digit is part of the indexing: key 7 is read at character 7 + 7 / 5
// = 8, and key 19 at character 22, the last one. Rows 16 to 27 repeat rows 4 to 15, so a change to
// one of these fingerings usually belongs in both places.
const char* const saxFingering[kSaxRows] = {
    "00010 11000 10001 10101",  // row 0
    "00010 11001 00001 10101",  // row 1
    "00010 11000 00001 10101",  // row 2
    "00010 11010 00001 10101",  // row 3
    "00010 11000 00001 10100",  // row 4
    "00010 11000 00001 10110",  // row 5
    "00010 11000 00001 10000",  // row 6
    "00010 11000 00001 00000",  // row 7
    "00010 11000 00000 10000",  // row 8
    "00010 11000 00000 00000",  // row 9
    "00010 11100 00000 00000",  // row 10
    "00010 10000 00000 00000",  // row 11
    "00010 10000 00010 00000",  // row 12
    "00010 00000 00000 00000",  // row 13
    "00000 10000 00000 00000",  // row 14
    "00000 00000 00000 00000",  // row 15
    "00010 11000 00001 10100",  // row 16
    "00010 11000 00001 10110",  // row 17
    "00010 11000 00001 10000",  // row 18
    "00010 11000 00001 00000",  // row 19
    "00010 11000 00000 10000",  // row 20
    "00010 11000 00000 00000",  // row 21
    "00010 11100 00000 00000",  // row 22
    "00010 10000 00000 00000",  // row 23
    "00010 10000 00010 00000",  // row 24
    "00010 00000 00000 00000",  // row 25
    "00000 10000 00000 00000",  // row 26
    "00000 00000 00000 00000",  // row 27
    "01000 00000 00000 00000",  // row 28
    "11000 00000 00000 00000",  // row 29
    "11000 00000 01000 00000",  // row 30
    "11100 00000 01000 00000",  // row 31
    "00000 10000 00000 00000",  // row 32
};

// Rows are picked by SaxVoice value, so their order must follow the enum.
const SaxShape saxShapes[kSaxVoices] = {
    {{-30.5f, -40.0f, -64.5f}, 1.0f, 70.0f, 25.0f, 35.0f, 15.0f, -22.0f, 0.5f},    // alto
    {{-10.5f, -40.0f, -64.5f}, 0.75f, 70.0f, 15.0f, 25.0f, -30.0f, -22.0f, 1.5f},  // soprano
    {{-10.5f, -60.0f, -34.5f}, 1.2f, 30.0f, 25.0f, 35.0f, 12.0f, -22.0f, 0.75f},   // tenor
    {{10.5f, -60.0f, -54.5f}, 1.5f, 30.0f, 25.0f, 35.0f, 12.0f, -10.0f, 0.75f},    // baritone
};

HeldNotes<kSaxRows> saxHeld[kSaxVoices][kMaxInstances];

namespace {
// Every copy stands this high above the group's place (plus its instance's lift) and this deep.
constexpr float kCopyHeight = 50.0f;
constexpr float kCopyDepth = 18.0f;
// Degrees the body tilts back at the attack.
constexpr float kAttackTilt = 3.0f;

// Holds references into the loaded models and owns nothing, so it must not outlive them.
struct SaxParts {
    Ms3dModel& body;
    Ms3dModel& bell;
};
// Dereferences models without a check, so the caller has to rule out null first.
SaxParts partsOf(SaxVoice voice) {
    SaxophoneModels& m = models->saxophones;
    switch (voice) {
    case SaxSoprano: return {m.sopranoBody, m.sopranoHorn};
    case SaxTenor: return {m.tenorBody, m.tenorHorn};
    case SaxBaritone: return {m.baritoneBody, m.baritoneHorn};
    default: return {m.altoBody, m.altoHorn};
    }
}
}  // namespace

InstanceArray<SaxInstance>& saxInstancesOf(SaxVoice voice) {
    switch (voice) {
    case SaxSoprano: return sopranoSaxInstances;
    case SaxTenor: return tenorSaxInstances;
    case SaxBaritone: return baritoneSaxInstances;
    default: return altoSaxInstances;
    }
}

template <SaxVoice Voice>
bool updateSaxes(int32_t now) {
    return updateHeldNotes(saxInstancesOf(Voice), saxHeld[Voice], now, true);
}

void resetSaxes() {
    for (auto& held : saxHeld) clearHeldNotes(held);
}

template <SaxVoice Voice>
void drawSaxes() {
    if (models == nullptr) return;
    const SaxShape& shape = saxShapes[Voice];
    // Must stay below the null test, because partsOf reads through models.
    SaxParts parts = partsOf(Voice);
    SaxophoneModels& m = models->saxophones;
    glPushMatrix();
    glTranslatef(shape.place[0], shape.place[1], shape.place[2]);
    glScalef(shape.scale, shape.scale, shape.scale);
    forEachSoundingCopy(saxInstancesOf(Voice), saxHeld[Voice], [&](const SoundingCopy& c) {
        glPushMatrix();
        // For the alto's copy 2 of instance 1 at r = 0.5, the turn is 70 + 25 * 2 = 120 degrees,
        // the height 50 + 35 = 85 and the tilt 15 - 3 * 0.5 = 13.5 degrees.
        placeFannedCopy(shape.turn + shape.turnStep * static_cast<float>(c.copy),
                        kCopyHeight + shape.liftStep * static_cast<float>(c.instance), kCopyDepth, shape.tilt - kAttackTilt * c.r);
        parts.body.drawSphereMapped();
        for (int k = 0; k < kSaxKeys; ++k) (saxKeyDown(c.row, k) ? m.keyDown[k] : m.keyUp[k]).drawSphereMapped();
        // Comes after the body and keys so that neither is shifted or stretched, and before the
        // scale so that the drop itself keeps its length. An alto bell at r = 1 is drawn 1.5 times
        // as tall.
        glTranslatef(0.0f, shape.bellDrop, 0.0f);
        glScalef(1.0f, 1.0f + shape.stretch * c.r, 1.0f);
        parts.bell.drawSphereMapped();
        glPopMatrix();
    });
    glPopMatrix();
}

// The template bodies are visible only in this source file, so each voice is instantiated here for
// callers that include just the header.
template bool updateSaxes<SaxAlto>(int32_t);
template bool updateSaxes<SaxSoprano>(int32_t);
template bool updateSaxes<SaxTenor>(int32_t);
template bool updateSaxes<SaxBaritone>(int32_t);
template void drawSaxes<SaxAlto>();
template void drawSaxes<SaxSoprano>();
template void drawSaxes<SaxTenor>();
template void drawSaxes<SaxBaritone>();

void installSaxophoneHooks() {
    bandHooks.update[kUpdateAltoSax] = &updateSaxes<SaxAlto>;
    bandHooks.update[kUpdateSopranoSax] = &updateSaxes<SaxSoprano>;
    bandHooks.update[kUpdateTenorSax] = &updateSaxes<SaxTenor>;
    bandHooks.update[kUpdateBaritoneSax] = &updateSaxes<SaxBaritone>;
    // One registration is enough, since resetSaxes clears all four voices.
    addInstrumentReset(&resetSaxes);
}
