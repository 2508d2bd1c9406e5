/*
 * Turns the notes of the effect kinds into moving props in two halves that meet in effectMotions.
 * On the tick, updateEffect runs effectStep on the instances of one kind, which folds note starts
 * and holds into energy, phase and time since the start. On the main thread, drawEffectKind takes
 * a pose from that shared state with effectPoseOf and hands it to the kind's own draw function.
 * The draw functions keep no state of their own, so a prop's position follows from its pose alone.
 * installEffectPropHooks has to run before the tick can reach the updates and the reset.
 */
#include "player/instruments/effects/effect_props.h"

#include <GL/gl.h>

#include <cmath>
#include <utility>

#include "player/core/countdown.h"
#include "player/core/tick.h"
#include "player/instruments/common/visible_instances.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/models.h"

EffectMotion effectMotions[kEffectKinds][kMaxInstances];

// Reverse cymbal, fret noise, breath, seashore, bird, telephone, helicopter, applause, gunshot.
const float kEffectRates[kEffectKinds] = {0.004f, 0.008f, 0.01f, 0.004f, 0.02f, 0.05f, 0.05f, 0.03f, 0.01f};

namespace {
// Relaxed order makes each load or store whole but orders nothing between fields, so a pose may
// mix values of two neighbouring ticks.
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float kTwoPi = 6.2831853f;
}  // namespace

void EffectMotion::clear() {
    held.clear();
    strength.store(0.0f, relaxed);
    energy.store(0.0f, relaxed);
    phase.store(0.0f, relaxed);
    // The cap, not 0, means "long ago": a 0 here would make a freshly reset gunshot show its flash
    // and smoke.
    since.store(kEffectSinceCap, relaxed);
}

bool effectStep(EffectInstance& record, EffectMotion& motion, float rate, int32_t elapsed) {
    const int32_t since = motion.since.load(relaxed);
    // Time moves on before the slot step, so a note starting in this tick can put since back to 0;
    // the other way round, this store would overwrite that 0. Near the cap, 99990 + 30 is held at
    // 100000.
    motion.since.store(since + elapsed > kEffectSinceCap ? kEffectSinceCap : since + elapsed, relaxed);
    RowScan scan(record.rowFlags);
    const HeldSlotStep slots = heldSlotStep(record, scan, motion.held, 0, elapsed, [&](int slot) {
        // Velocity 100 gives about 0.787. If several notes start in one tick, the last one handled
        // sets the strength.
        const float strength = static_cast<float>(record.slotVelocity[0][slot].load(relaxed)) / 127.0f;
        motion.strength.store(strength, relaxed);
        motion.since.store(0, relaxed);
    });
    const HoldStep hold = heldHoldStep(motion.held, 0, elapsed, false);
    // A hold that ends in this very tick no longer counts as sounding, so the fall begins at once
    // unless another note started.
    const bool sounding = hold.running && !hold.ended;
    float energy = motion.energy.load(relaxed);
    if (sounding || slots.started > 0) {
        energy = motion.strength.load(relaxed);
    } else if (energy > 0.0f) {
        // The last step lands on 0 exactly, whatever rounding the falls gathered.
        energy -= kEffectEnergyFall;
        // Anything under half a step, negative values included, becomes 0. From 0.787, 78 falls
        // leave about 0.007, which stays, and the 79th goes below 0 and is set to 0.
        if (energy < 0.5f * kEffectEnergyFall) energy = 0.0f;
    }
    motion.energy.store(energy, relaxed);
    // The phase moves per call, not per elapsed time, and uses the energy just worked out. At rate
    // 0.05 and full energy a cycle takes 20 ticks; 0.98 + 0.05 wraps to 0.03.
    float phase = motion.phase.load(relaxed) + rate * energy;
    phase -= std::floor(phase);
    motion.phase.store(phase, relaxed);
    return slots.pending || sounding || energy > 0.0f;
}

// The one index picks the rate, the motions and the records, so these tables must share their
// order. It is not range-checked here.
bool updateEffect(int effect, int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    const float rate = kEffectRates[effect];
    EffectMotion* motions = effectMotions[effect];
    return updateEachInstance(effectInstances[effect], [&](int i, EffectInstance& record) {
        return effectStep(record, motions[i], rate, elapsed);
    });
}

void resetEffectProps() {
    for (auto& kind : effectMotions)
        for (EffectMotion& motion : kind) motion.clear();
}

namespace {
// Fixing the index at compile time gives each kind a plain function that takes only the time, as
// the hook table needs.
template <int Effect>
bool updateEffectOf(int32_t now) {
    return updateEffect(Effect, now);
}
template <int... Effects>
void installUpdates(std::integer_sequence<int, Effects...>) {
    ((bandHooks.update[kUpdateFirstEffect + Effects] = &updateEffectOf<Effects>), ...);
}
}  // namespace

void installEffectPropHooks() {
    installUpdates(std::make_integer_sequence<int, kEffectKinds>{});
    addInstrumentReset(&resetEffectProps);
}

EffectPose effectPoseOf(const EffectMotion& motion) {
    EffectPose pose;
    pose.energy = motion.energy.load(relaxed);
    pose.phase = motion.phase.load(relaxed);
    pose.since = motion.since.load(relaxed);
    pose.sounding = motion.held.sounding(0);
    pose.swell = pose.sounding ? 1.0f - motion.held.ratio(0) : 0.0f;
    return pose;
}

float gunshotFlashSize(const EffectPose& pose) {
    // Even the softest shot starts from 0.6; full energy gives 1.4.
    return pose.since >= 0 && pose.since < kGunshotFlashTime ? 0.6f + 0.8f * pose.energy : 0.0f;
}

float gunshotSmokeSize(const EffectPose& pose) {
    if (pose.since < 0 || pose.since >= kGunshotSmokeTime) return 0.0f;
    const float t = static_cast<float>(pose.since) / static_cast<float>(kGunshotSmokeTime);
    // The first factor grows the puff, the second brings it to 0 at the end of its time, and the
    // 0.4 keeps it visible once the energy is gone. Halfway at full energy: 0.9 * 0.75 * 1 =
    // 0.675.
    return (0.3f + 1.2f * t) * (1.0f - t * t) * (0.4f + 0.6f * pose.energy);
}

// ---- Drawing (main thread) ---------------------------------------------------------------------

namespace {
constexpr float kFurtherStep[3] = {0.0f, 3.0f, -8.0f};   // each further instance of one effect

// Takes cycles, not radians, so whole multiples of the phase join smoothly where it wraps from 1
// to 0.
float wave(float cycles) { return std::sin(kTwoPi * cycles); }

void drawPuff(Model& cloud, float x, float y, float z, float size) {
    if (size <= 0.01f) return;
    glPushMatrix();
    glTranslatef(x, y, z);
    glScalef(size, size, size);
    cloud.draw();
    glPopMatrix();
}

void drawReverseCymbal(EffectModels& m, const EffectPose& p) {
    m.cymbalStand.draw();
    glPushMatrix();
    glTranslatef(0.0f, 10.0f, 0.0f);
    glRotatef(4.0f * p.energy * wave(p.phase), 0.0f, 0.0f, 1.0f);
    // The cymbal glows as the note swells; its glow dies away with the energy after the note.
    const float glow = p.energy * (p.sounding ? 0.15f + 0.85f * p.swell : 0.15f);
    const bool texturing = m.cymbal.applyFirstMaterial();
    const GLfloat emission[4] = {glow, 0.8f * glow, 0.35f * glow, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    m.cymbal.drawGeometry();
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // GL keeps material state between draws, so the emission goes back to black; otherwise models
    // drawn later could glow too.
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    Model::restoreTexturing(texturing);
    glPopMatrix();
}

void drawFretNoise(EffectModels& m, const EffectPose& p) {
    m.fretNeck.draw();
    glPushMatrix();
    // The travel is not scaled by energy: when the note has died away the phase stops, and the
    // hand rests where it was instead of jumping to the middle.
    glTranslatef(4.5f * wave(p.phase), 0.0f, 0.0f);
    m.fretHand.draw();
    glPopMatrix();
}

void drawBreathNoise(EffectModels& m, Model& cloud, const EffectPose& p) {
    m.breathPipe.draw();
    if (p.energy <= 0.0f) return;
    for (int k = 0; k < 4; ++k) {
        // Four puffs run a quarter cycle apart along one path. At phase 0.6 they stand at 0.6,
        // 0.85, 0.1 and 0.35.
        float t = p.phase + 0.25f * static_cast<float>(k);
        t -= std::floor(t);
        drawPuff(cloud, 0.6f * wave(t), 5.0f + 7.0f * t, 2.0f + 3.0f * t, (0.25f + 0.6f * t) * p.energy);
    }
}

void drawSeashore(EffectModels& m, const EffectPose& p) {
    m.seaFlat.draw();
    const float swing = 0.4f + p.energy;
    for (int k = 0; k < 3; ++k) {
        const float at = p.phase + static_cast<float>(k) / 3.0f;
        glPushMatrix();
        // The height runs a quarter cycle ahead of the sideways swing, so each wave moves round an
        // ellipse while there is energy.
        glTranslatef(1.2f * swing * wave(at), 1.5f + 2.2f * static_cast<float>(k) + 0.5f * p.energy * wave(at + 0.25f),
                     1.6f - 0.5f * static_cast<float>(k));
        m.seaWave.draw();
        glPopMatrix();
    }
}

void drawBirdTweet(EffectModels& m, const EffectPose& p) {
    m.birdPerch.draw();
    glPushMatrix();
    glTranslatef(0.0f, 7.0f + 1.5f * p.energy * std::fabs(wave(p.phase)), 0.0f);
    m.bird.draw();
    // Still inside the bird's matrix, so the beak hops along with the body.
    glTranslatef(0.0f, 3.3f, 2.2f);   // the beak's hinge
    glRotatef(-35.0f * p.energy * (0.5f + 0.5f * wave(3.0f * p.phase)), 1.0f, 0.0f, 0.0f);
    m.birdBeak.draw();
    glPopMatrix();
}

void drawTelephone(EffectModels& m, const EffectPose& p) {
    m.telephone.draw();
    glPushMatrix();
    glTranslatef(0.0f, 4.2f, -1.5f);
    glRotatef(14.0f * p.energy * wave(p.phase), 0.0f, 0.0f, 1.0f);
    m.telephoneBell.draw();
    glPopMatrix();
    glPushMatrix();
    // Half a wave per cycle goes from 0 up to 1 and back to 0, so the receiver hops once per cycle
    // and does not snap at the wrap.
    const float jump = p.energy * std::fmax(0.0f, wave(0.5f * p.phase));
    glTranslatef(0.0f, 3.6f + 1.8f * jump, 1.2f);
    glRotatef(10.0f * jump * wave(p.phase), 0.0f, 0.0f, 1.0f);
    m.telephoneReceiver.draw();
    glPopMatrix();
}

void drawHelicopter(EffectModels& m, const EffectPose& p) {
    glPushMatrix();
    glTranslatef(0.0f, 3.5f * p.energy, 0.0f);
    glRotatef(6.0f * p.energy, 1.0f, 0.0f, 0.0f);   // the nose dips as it lifts
    m.helicopter.draw();
    // The rotor is placed within the body's transform and so lifts and tilts with it.
    glTranslatef(0.0f, 5.2f, 0.0f);
    glRotatef(360.0f * p.phase, 0.0f, 1.0f, 0.0f);
    m.helicopterRotor.draw();
    glPopMatrix();
}

void drawApplause(EffectModels& m, const EffectPose& p) {
    for (int k = 0; k < 4; ++k) {
        const float close = p.energy * (0.5f + 0.5f * wave(p.phase + 0.15f * static_cast<float>(k)));
        // The gap runs from 1.7 with the hands apart to 0.2 at full energy, and each hand takes
        // half of it.
        const float gap = 1.7f - 1.5f * close;
        glPushMatrix();
        glTranslatef(-4.8f + 3.2f * static_cast<float>(k), 5.0f + 0.6f * static_cast<float>(k % 2), 0.0f);
        glPushMatrix();
        glTranslatef(-0.5f * gap, 0.0f, 0.0f);
        m.clapHandLeft.draw();
        glPopMatrix();
        glTranslatef(0.5f * gap, 0.0f, 0.0f);
        m.clapHandRight.draw();
        glPopMatrix();
    }
}

void drawGunshot(EffectModels& m, Model& cloud, const EffectPose& p) {
    m.pistol.draw();
    if (const float size = gunshotFlashSize(p); size > 0.0f) {   // the flash at the muzzle
        glPushMatrix();
        glTranslatef(5.2f, 6.3f, 0.0f);
        glScalef(size, size, size);
        m.pistolFlash.draw();
        glPopMatrix();
    }
    // The smoke puff rises and grows, after the note as well.
    const float t = static_cast<float>(p.since) / static_cast<float>(kGunshotSmokeTime);
    // Long after a shot t is far above 1, but the size is then 0 and drawPuff returns before using
    // the position.
    drawPuff(cloud, 5.5f + 2.0f * t, 6.3f + 5.0f * t, 0.0f, gunshotSmokeSize(p));
}

void drawProp(int effect, EffectModels& m, Model& cloud, const EffectPose& p) {
    switch (effect + kFirstEffectKind) {
    case KindReverseCymbal: drawReverseCymbal(m, p); break;
    case KindFretNoise: drawFretNoise(m, p); break;
    case KindBreathNoise: drawBreathNoise(m, cloud, p); break;
    case KindSeashore: drawSeashore(m, p); break;
    case KindBirdTweet: drawBirdTweet(m, p); break;
    case KindTelephone: drawTelephone(m, p); break;
    case KindHelicopter: drawHelicopter(m, p); break;
    case KindApplause: drawApplause(m, p); break;
    case KindGunshot: drawGunshot(m, cloud, p); break;
    default: break;
    }
}
}  // namespace

namespace {
// True when some instance of an effect kind before this one shows: that kind drew the shelf.
bool shelfDrawnBefore(int effect) {
    // Asking the visible instances afresh needs no flag to reset each frame. With kinds 2 and 5
    // showing, kind 2 finds none before it and draws the shelf, and kind 5 finds kind 2.
    for (int e = 0; e < effect; ++e) {
        bool shown = false;
        forEachVisible(effectInstances[e], [&](int, EffectInstance&, int) { shown = true; });
        if (shown) return true;
    }
    return false;
}
}  // namespace

void drawEffectKind(int effect) {
    if (models == nullptr || effect < 0 || effect >= kEffectKinds) return;
    EffectModels& m = models->effects;
    bool shown = false;
    forEachVisible(effectInstances[effect], [&](int, EffectInstance&, int) { shown = true; });
    if (shown && !shelfDrawnBefore(effect)) m.shelf.draw();   // once, by the first prop shown
    Model& cloud = models->smallWinds.steamCloud[PuffPlain];
    forEachVisible(effectInstances[effect], [&](int i, EffectInstance&, int place) {
        const float further = static_cast<float>(place);
        glPushMatrix();
        // Effect 4 stands at x = 0, with effect 0 four spacings to the left. Place 1 goes 3 up and
        // 8 back, place 2 goes 6 up and 16 back.
        glTranslatef(kEffectPropSpacing / kEffectPropScale * (static_cast<float>(effect) - 4.0f) + kFurtherStep[0] * further,
                     kFurtherStep[1] * further, kFurtherStep[2] * further);
        m.plinth.draw();
        // The motion is looked up by instance index i, not by place, which only decides where the
        // prop stands.
        drawProp(effect, m, cloud, effectPoseOf(effectMotions[effect][i]));
        glPopMatrix();
    });
}
