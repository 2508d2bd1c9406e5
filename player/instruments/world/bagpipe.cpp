#include "player/instruments/world/bagpipe.h"

#include <GL/gl.h>

#include <cmath>

#include "player/core/tick.h"
#include "player/instruments/common/visible_instances.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/models.h"

const char* const bagpipeFingering[kBagpipeRows] = {
    "11111111",  // G4 (low G)
    "11111111",  // G#4
    "11111110",  // A4
    "11111101",  // A#4
    "11111101",  // B4
    "11111001",  // C5
    "11111011",  // C#5
    "11110001",  // D5
    "11110111",  // D#5
    "11100001",  // E5
    "11000111",  // F5
    "11000001",  // F#5
    "10000001",  // G5 (high G)
    "10000001",  // G#5
    "00000001",  // A5 (high A)
};

HeldNotes<kBagpipeRows> bagpipeHeld[kMaxInstances];
BagpipeAir bagpipeAir[kMaxInstances];
PuffRingTable<kBagpipeDrones> bagpipePuffs;

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float kTwoPi = 6.28318531f;
// The drones' swing at a full bag, degrees, and the phase between neighbouring drones.
constexpr float kQuiverDegrees = 1.5f, kDronePhase = 2.1f;
// Drone puffs leave the top, rising a little.
constexpr float kDronePuffRise = 0.05f;

// One tick of one bagpipe.
bool bagpipeStep(BagpipeInstance& record, HeldNotes<kBagpipeRows>& held, BagpipeAir& air, PuffRing* rings,
                 int32_t elapsed) {
    const bool busy = heldNotesStep(record, held, elapsed, true);
    bool playing = false;
    for (int row = 0; row < kBagpipeRows; ++row)
        if (held.hold[row].load(relaxed) > 0) playing = true;
    const float fill = air.fill.load(relaxed);
    air.fill.store(playing ? std::fmin(1.0f, fill + kBagFillStep) : std::fmax(0.0f, fill - kBagSinkStep), relaxed);
    if (playing) {
        float phase = air.quiver.load(relaxed) + kQuiverStep;
        if (phase >= kTwoPi) phase -= kTwoPi;
        air.quiver.store(phase, relaxed);
    }
    if (rings != nullptr) {
        for (int d = 0; d < kBagpipeDrones; ++d) {
            if (playing) blowPuffs(rings[d], 0.0f, kDronePuffRise);
            advancePuffs(rings[d]);
        }
    }
    return busy;
}
}  // namespace

bool bagpipeFingerDown(int row, int finger) {
    if (row < 0 || row >= kBagpipeRows || finger < 0 || finger >= kBagpipeFingers) return false;
    return bagpipeFingering[row][finger] == '1';
}

float droneQuiverAngle(const BagpipeAir& air, int drone) {
    return air.fill.load(relaxed) * kQuiverDegrees *
           std::sin(air.quiver.load(relaxed) + kDronePhase * static_cast<float>(drone));
}

bool updateBagpipes(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    return updateEachInstance(bagpipeInstances, [&](int i, BagpipeInstance& record) {
        return bagpipeStep(record, bagpipeHeld[i], bagpipeAir[i], bagpipePuffs.ringsFor(i), elapsed);
    });
}

void resetBagpipes() {
    clearHeldNotes(bagpipeHeld);
    for (BagpipeAir& air : bagpipeAir) air.clear();
    bagpipePuffs.clear();
}

void installBagpipeHooks() {
    bandHooks.update[kUpdateBagpipe] = &updateBagpipes;
    bagpipeInstances.recordMade = [](int i) { return bagpipePuffs.make(i); };   // no allocation on the tick
    addInstrumentReset(&resetBagpipes);
}

namespace {
// Each further bagpipe stands beside the one before.
constexpr float kNextBagpipe[3] = {-12.0f, 0.0f, -8.0f};
// Where the bag's centre is, and how a full bag swells from the empty one.
constexpr float kBagCentre[3] = {0.0f, 2.0f, 0.0f};
// The roots of the three drones (on the bag's top, towards the left shoulder) and their lengths
// (each drone model rises along +y from its root; its puffs leave its top).
constexpr float kDroneRoot[kBagpipeDrones][3] = {{2.0f, 5.0f, -1.5f}, {3.2f, 4.6f, -0.4f}, {4.4f, 4.2f, 0.7f}};
constexpr float kDroneTop[kBagpipeDrones] = {30.0f, 21.0f, 21.0f};
constexpr float kDroneLean = 25.0f;   // degrees the drones lean back over the shoulder (about x)
constexpr PuffPath kDronePuffs{1.0f, 1.0f, 0.8f, 0.0f, 0.0f, 1.1f, 1.5f};
}  // namespace

void drawBagpipes() {
    if (models == nullptr) return;
    BagpipeModels& m = models->bagpipe;
    glPushMatrix();
    placeAt(kBagpipeStagePlace);
    forEachVisible(bagpipeInstances, [&](int i, BagpipeInstance&, int place) {
        const BagpipeAir& air = bagpipeAir[i];
        const float fill = air.fill.load(relaxed);
        const int row = bagpipeHeld[i].lastRow.load(relaxed);
        glPushMatrix();
        glTranslatef(kNextBagpipe[0] * place, kNextBagpipe[1] * place, kNextBagpipe[2] * place);
        glPushMatrix();
        glTranslatef(kBagCentre[0], kBagCentre[1], kBagCentre[2]);
        glScalef(1.0f + 0.25f * fill, 0.7f + 0.3f * fill, 1.0f + 0.25f * fill);
        m.bag.draw();
        glPopMatrix();
        m.blowpipe.draw();
        m.chanter.draw();
        m.hands.draw();
        for (int k = 0; k < kBagpipeFingers; ++k) (bagpipeFingerDown(row, k) ? m.fingerDown[k] : m.fingerUp[k]).draw();
        const PuffRing* rings = bagpipePuffs.ringsOf(i);
        for (int d = 0; d < kBagpipeDrones; ++d) {
            glPushMatrix();
            glTranslatef(kDroneRoot[d][0], kDroneRoot[d][1], kDroneRoot[d][2]);
            glRotatef(-kDroneLean, 1.0f, 0.0f, 0.0f);
            glRotatef(droneQuiverAngle(air, d), 0.0f, 0.0f, 1.0f);
            m.drone[d].draw();
            if (rings != nullptr) {
                glTranslatef(0.0f, kDroneTop[d], 0.0f);
                glRotatef(kDroneLean, 1.0f, 0.0f, 0.0f);   // the puffs rise upright
                drawPuffs(rings[d], models->smallWinds.steamCloud[PuffPlain], kDronePuffs);
            }
            glPopMatrix();
        }
        glPopMatrix();
    });
    glPopMatrix();
}
