#include "player/instruments/small_winds/ocarina.h"

#include <GL/gl.h>

#include "player/core/tick.h"
#include "player/instruments/common/sounding_copies.h"
#include "player/instruments/models.h"

HeldNotes<kOcarinaRows> ocarinaHeld[kMaxInstances];

bool updateOcarinas(int32_t now) { return updateHeldNotes(ocarinaInstances, ocarinaHeld, now, true); }

void resetOcarinas() { clearHeldNotes(ocarinaHeld); }

void installOcarinaHooks() {
    bandHooks.update[kUpdateOcarina] = &updateOcarinas;
    addInstrumentReset(&resetOcarinas);
}

namespace {
// The first copy's turn about y; each further copy turns this much more.
constexpr float kFirstCopyAngle = 130.0f, kCopyStep = 17.5f;
// The ocarina held tilted towards the player, out from the group's centre.
constexpr float kCopyOut = 18.0f, kTilt = -15.0f;
// At its attack a copy comes this much nearer, and goes back as the note runs out.
constexpr float kAttackPush = 3.0f;

// One copy with the hand posed for row `row`, push r × 3 towards the player.
void drawCopy(OcarinaModels& m, float angle, float height, int row, float push) {
    glPushMatrix();
    glRotatef(angle, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, height, kCopyOut);
    glRotatef(kTilt, 1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, push);
    m.ocarina.draw();
    if (row >= 0 && row < kOcarinaRows) m.hand[row].draw();
    glPopMatrix();
}
}  // namespace


void drawOcarinas() {
    if (models == nullptr) return;
    OcarinaModels& m = models->ocarina;
    forEachSoundingCopy(ocarinaInstances, ocarinaHeld, [&](const SoundingCopy& copy) {
        drawCopy(m, kFirstCopyAngle + kCopyStep * copy.copy, 15.0f * copy.instance + 20.0f, copy.row,
                 kAttackPush * copy.r);
    });
}
