/*
 * Turns drum notes into motion and draws that motion. Control comes in through the hooks that
 * installDrumKitHooks sets: a strike raises piece energies or kicks a cymbal, a decay step lets
 * them sink and swing, and a puff step feeds the whistles' steam. drawDrumKit reads the same
 * drumKit atomics on the main thread and, together with the countdowns of notes still waiting,
 * turns them into dips, stick poses and tilts. The atomics are accessed with relaxed order, one
 * field at a time, so a frame may mix values from before and after a tick.
 */
#include "player/instruments/percussion/drum_kit.h"

#include <GL/gl.h>

#include <cmath>

#include "player/core/percussion_state.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/instruments/models.h"
#include "player/instruments/percussion/striker.h"

PuffRing whistlePuffs[2];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// The whistles' notes, in the order the puff step runs them (by WhistleIndex).
constexpr int kWhistleNote[2] = {72, 71};
// Must keep the order of WhistleIndex: the puff step uses one index for the energy here and the
// ring in whistlePuffs.
constexpr DrumEnergy kWhistleEnergy[2] = {kEnergyLongWhistle, kEnergyShortWhistle};

std::atomic<float>& energy(DrumEnergy piece) { return drumKit.energy[piece]; }
// Hits add up: a second strike before the first has decayed raises the piece further, with
// kDrumEnergyCeiling as the cap.
void addHit(DrumEnergy piece, float strength) { raiseEnergy(energy(piece), strength, kDrumEnergyCeiling); }

// Gives the tom's place in kToms, which strikeDrum adds to kEnergyTom0, so the table and the tom
// energies must stay in the same order. Note 47 gives 2.
int tomOfNote(int note) {
    for (int tom = 0; tom < 6; ++tom)
        if (kToms[tom].note == note) return tom;
    return -1;
}

// The cymbal (0..5) a crash, Chinese or splash note kicks.
int crashCymbalOfNote(int note) {
    // The results index kCymbals and drumKit.cymbals. The rides (3, 4) and the open hi-hat (6) are
    // left to strikeDrum's switch, since their notes also set rideSelect or hiHatOpen.
    switch (note) {
        case 55: return 0;
        case 49: return 1;
        case 57: return 2;
        case 52: return 5;
        default: return -1;
    }
}

// The single piece a note of the hand percussion adds its hit to.
bool singlePieceOfNote(int note, DrumEnergy& piece) {
    // piece is written only when the result is true; strikeDrum passes it in uninitialised and
    // must not read it after false.
    switch (note) {
        case 56: piece = kEnergyCowbell; return true;
        case 60: piece = kEnergyHighBongo; return true;
        case 61: piece = kEnergyLowBongo; return true;
        case 62: piece = kEnergyMuteHighConga; return true;
        case 63: piece = kEnergyOpenHighConga; return true;
        case 64: piece = kEnergyLowConga; return true;
        case 65: piece = kEnergyHighTimbale; return true;
        case 66: piece = kEnergyLowTimbale; return true;
        case 67: piece = kEnergyHighAgogo; return true;
        case 68: piece = kEnergyLowAgogo; return true;
        case 69: piece = kEnergyCabasa; return true;
        case 70: piece = kEnergyMaracas; return true;
        case 76: piece = kEnergyHighWoodBlock; return true;
        case 77: piece = kEnergyLowWoodBlock; return true;
        default: return false;
    }
}

// One step of a damped swing: velocity moves the angle, then a pull of s × stiffness, the same
// size at any angle, drives it back towards level. The motion dies out because stiffness drops at
// the turning points and velocity loses 2% per call.
void swingCymbal(CymbalState& cymbal, const CymbalMotion& motion, float s) {
    float velocity = cymbal.swingVelocity.load(relaxed);
    // Zero velocity means at rest, so a still cymbal costs one load until kickCymbal sets it
    // moving again.
    if (velocity == 0.0f) return;
    float stiffness = cymbal.swingStiffness.load(relaxed);
    float angle = cymbal.swingAngle.load(relaxed) + s * velocity;
    if (angle > 0.0f) {
        float slowed = velocity - s * stiffness;
        // The velocity changes sign here, so the cymbal has reached the outer end of its swing,
        // and the pull weakens to 60%. Crash 1 goes from 0.3 to 0.18, then 0.108.
        if (velocity > 0.0f && slowed < 0.0f) stiffness *= 0.6f;
        velocity = slowed;
    } else if (angle < 0.0f) {
        float slowed = velocity + s * stiffness;
        if (velocity < 0.0f && slowed > 0.0f) stiffness *= 0.6f;
        velocity = slowed;
    }
    velocity *= 0.98f;
    // Both must be small: at the end of a swing the velocity alone is near zero, and on passing
    // level the angle alone is. For crash 1 the bounds are 0.003 for velocity and 0.006 for angle.
    if (std::fabs(velocity) <= 0.01f * motion.stiffness && std::fabs(angle) <= 0.02f * motion.stiffness)
        velocity = angle = 0.0f;
    if (angle > motion.limit) angle = motion.limit;
    if (angle < -motion.limit) angle = -motion.limit;
    cymbal.swingAngle.store(angle, relaxed);
    cymbal.swingVelocity.store(velocity, relaxed);
    cymbal.swingStiffness.store(stiffness, relaxed);
}
}  // namespace

// Velocity scales the swing but not the stick, which gets the whole motion.kick each time. For
// crash 1 at velocity 127 the angle gains 127 × 45 / 128, about 44.6, and the swing velocity
// becomes about 0.744; a bell hit gets three quarters of both.
void kickCymbal(int cymbal, int velocity, bool bell) {
    CymbalState& state = drumKit.cymbals[cymbal];
    const CymbalMotion& motion = kCymbals[cymbal];
    const float soft = bell ? 0.75f : 1.0f;
    const float v = static_cast<float>(velocity);

    // Hits in quick succession add up: 45 + 45 = 90 for a crash, cut to its limit of 67.5 below.
    float stickEnergy = state.stickEnergy.load(relaxed) + motion.kick;
    // Once no note is pending, the draw code leaves this reach alone, so the stick rises from the
    // place it hit.
    state.stickReach.store(bell ? cymbalBellReach(cymbal) : cymbalRestReach(cymbal), relaxed);

    float angle = state.swingAngle.load(relaxed);
    // A cymbal caught on its negative side is first taken as level, so the hit pushes it out by
    // the full amount.
    if (angle < 0.0f) angle = 0.0f;
    angle += v * motion.kick / 128.0f * soft;

    float swingVelocity = v * motion.spin / 128.0f * soft;
    // A negative velocity would turn the swing round, so it gets a quarter of the spin instead;
    // the next test cuts anything above the full spin.
    if (swingVelocity < 0.0f) swingVelocity = motion.spin * 0.25f;
    if (swingVelocity > motion.spin) swingVelocity = motion.spin;

    if (angle > motion.limit) angle = motion.limit;
    if (stickEnergy > motion.limit) stickEnergy = motion.limit;
    state.stickEnergy.store(stickEnergy, relaxed);
    state.swingAngle.store(angle, relaxed);
    state.swingVelocity.store(swingVelocity, relaxed);
    // Restores the stiffness that swingCymbal weakens at the turning points; without it a cymbal
    // hit many times would swing back ever more slowly.
    state.swingStiffness.store(motion.stiffness, relaxed);
}

// Toms, crash cymbals and single pieces are looked up first; the switch takes the notes that move
// several things or set a state as well. At velocity 64 the strength is (48 + 32) × 2 / 128 =
// 1.25.
void strikeDrum(int note, int velocity) {
    const float m = hitStrength(velocity);
    DrumEnergy piece;
    if (int tom = tomOfNote(note); tom >= 0) {
        addHit(static_cast<DrumEnergy>(kEnergyTom0 + tom), m);
        return;
    }
    if (int cymbal = crashCymbalOfNote(note); cymbal >= 0) {
        kickCymbal(cymbal, velocity, false);
        return;
    }
    if (singlePieceOfNote(note, piece)) {
        addHit(piece, m);
        return;
    }
    switch (note) {
        case 35:
        case 36:
            // Puts the beater at its hit position at once; decayDrumKit then brings it back to
            // kBeaterRestAngle.
            drumKit.beaterAngle.store(0.0f, relaxed);
            addHit(kEnergyBassDrum, m);
            break;
        case 37:
            // Dip and stick have separate energies: a side stick dips the drum by a quarter of its
            // strength (0.3125 at velocity 64) and leaves the snare's own stick, which follows
            // kEnergySnare, alone.
            addHit(kEnergySnareDip, m * 0.25f);
            addHit(kEnergySideStick, m);
            break;
        case 38:
        case 40:
            addHit(kEnergySnareDip, m);
            addHit(kEnergySnare, m);
            break;
        case 39:
            addHit(kEnergyHandClapLeft, m);
            addHit(kEnergyHandClapRight, m);
            break;
        case 42:
        case 44:
            // Picks the closed pose in drawHiHat until note 46 opens it again. Cymbal 6 is not
            // kicked, and a swing already under way runs on without being drawn.
            drumKit.hiHatOpen.store(0, relaxed);
            addHit(kEnergyHiHat, m);
            break;
        case 46:
            drumKit.hiHatOpen.store(1, relaxed);
            addHit(kEnergyHiHat, m);
            kickCymbal(6, velocity, false);
            break;
        case 51:
            // Remembers the ride played last, since the one bell note serves both.
            drumKit.rideSelect.store(1, relaxed);
            kickCymbal(3, velocity, false);
            break;
        case 59:
            drumKit.rideSelect.store(2, relaxed);
            kickCymbal(4, velocity, false);
            break;
        case kRideBellNote:
            // Any value but 2 picks cymbal 3. drawCymbalStick makes the same choice, and the two
            // must agree, or one ride's stick would come down while the other swings.
            kickCymbal(drumKit.rideSelect.load(relaxed) != 2 ? 3 : 4, velocity, true);
            break;
        case 54:
            addHit(kEnergyTambourineHand, m);
            addHit(kEnergyTambourine, m);
            break;
        case 71:
            // Goes straight to the ceiling whatever the velocity, so a repeated note renews the
            // whistle instead of adding to it.
            energy(kEnergyShortWhistle).store(kDrumEnergyCeiling, relaxed);
            break;
        case 72:
            energy(kEnergyLongWhistle).store(kDrumEnergyCeiling, relaxed);
            break;
        case 75:
            addHit(kEnergyClave1, m);
            addHit(kEnergyClave2, m);
            break;
        default:
            break;   // no piece: the note was consumed
    }
}

void decayDrumKit(float step) {
    const float d = step * 0.05f;
    // The short whistle is given twice the loss per step, so its steam ends sooner than the long
    // one's.
    for (int piece = 0; piece < kDrumEnergyCount; ++piece)
        lowerEnergy(drumKit.energy[piece], piece == kEnergyShortWhistle ? 2.0f * d : d);

    float beater = drumKit.beaterAngle.load(relaxed);
    if (beater < kBeaterRestAngle) {
        // For a step of 1 this is 1.5 degrees. The clamp below lands the angle exactly on
        // kBeaterRestAngle, after which the test above skips it.
        beater += 30.0f * d;
        drumKit.beaterAngle.store(beater > kBeaterRestAngle ? kBeaterRestAngle : beater, relaxed);
    }

    for (int c = 0; c < kCymbalCount; ++c) {
        // Stick energies run up to the cymbal's limit, 67.5 for a crash, so they lose 15 times as
        // much as the drums: 0.75 against 0.05 for a step of 1.
        lowerEnergy(drumKit.cymbals[c].stickEnergy, 0.75f * step);
        swingCymbal(drumKit.cymbals[c], kCymbals[c], step);
    }
}

bool drumPuffStep(int32_t) {
    for (int w = 0; w < 2; ++w) {
        float lift = energy(kWhistleEnergy[w]).load(relaxed);
        // New puffs start only while the whistle has energy, but advancing runs regardless, so
        // steam already blown moves on after the whistle has gone quiet.
        if (lift > 0.0f) blowPuffs(whistlePuffs[w], lift);
        advancePuffs(whistlePuffs[w]);
    }
    return false;
}

void resetWhistlePuffs() {
    // Clears the steam only; the whistles' energies live in drumKit and are not touched here.
    for (PuffRing& ring : whistlePuffs) ring.clear();
}

void installDrumKitHooks() {
    bandHooks.update[kUpdateDrumPuffs] = &drumPuffStep;
    bandHooks.drumKitDecay = &decayDrumKit;
    bandHooks.drumStrike = &strikeDrum;
    addInstrumentReset(&resetWhistlePuffs);
}

// ---- Drawing (main thread) ---------------------------------------------------------------------

namespace {
DrumKitModels& kit() { return models->drumKit; }

// Each call is a fresh load, so two calls within one piece can differ if a tick runs in between.
// Take a local where the values must match.
float e(DrumEnergy piece) { return energy(piece).load(relaxed); }

// A piece has something to play while a slot of its note is pending or its energy is above 0.
bool hasSomethingToPlay(int note, float pieceEnergy) { return pieceEnergy > 0.0f || nearestDrumCountdown(note) > 0; }

// The striker of a note by the shared rule, drawn in the current transform.
void striker(int note, float pieceEnergy, float h, Model& model, bool sphereMapped = false, float yaw = 0.0f) {
    // The countdown brings the striker down before the hit, and the energy carries it afterwards.
    drawStriker(strikerPose(drumKit.strikerShown[note], nearestDrumCountdown(note), pieceEnergy), h, model,
                sphereMapped, yaw);
}

// The beater arm turns about its pivot because the translation comes before the rotation. The
// pedal follows the same angle scaled to 16 degrees: at half the rest angle it stands at 8.
void drawBassDrum() {
    glPushMatrix();
    const float beater = drumKit.beaterAngle.load(relaxed);
    glPushMatrix();
    glTranslatef(0.0f, 5.565f, 3.618f);
    glRotatef(beater, 1.0f, 0.0f, 0.0f);
    kit().bassDrumBeaterArm.draw();
    glPopMatrix();
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, 2.3f);
    kit().bassDrumBeaterHolder.draw();
    glPopMatrix();
    glTranslatef(0.0f, 0.477f, 9.854f);
    glRotatef(beater / kBeaterRestAngle * 16.0f, 1.0f, 0.0f, 0.0f);
    kit().bassDrumPedal.draw();
    glPopMatrix();
    glPushMatrix();
    // The hit pushes this drum back along z instead of down. Beater and pedal were drawn under a
    // matrix already popped, so they do not shift with it.
    glTranslatef(0.0f, 0.0f, -e(kEnergyBassDrum));
    kit().bassDrum.draw();
    glPopMatrix();
}

void drawToms() {
    for (int tom = 0; tom < 6; ++tom) {
        const TomPlacement& t = kToms[tom];
        const float tomEnergy = e(static_cast<DrumEnergy>(kEnergyTom0 + tom));
        glPushMatrix();
        glTranslatef(t.position[0], t.position[1], t.position[2]);
        glRotatef(t.yaw, 0.0f, 1.0f, 0.0f);
        glRotatef(t.tilt, 1.0f, 0.0f, 0.0f);
        // Comes after yaw and tilt, so the tom dips along its own axis instead of straight down.
        glTranslatef(0.0f, -tomEnergy, 0.0f);
        glPushMatrix();
        glScalef(t.scaleXZ, t.scaleY, t.scaleXZ);
        kit().tom.draw();
        glPopMatrix();
        // The scale has been popped, so the stick keeps its size on every tom. Half the yaw is
        // taken back: 22.5 of the 45 degrees for note 50.
        glRotatef(-0.5f * t.yaw, 0.0f, 1.0f, 0.0f);
        striker(t.note, tomEnergy, 3.0f, kit().stick);
        glPopMatrix();
    }
}

// The side stick lies across the snare's rim and lifts by 25 k degrees.
void drawSideStick() {
    // Runs inside the matrix drawSnare has set, so this stick tilts and dips with the drum.
    const StrikerPose pose = strikerPose(drumKit.strikerShown[37], nearestDrumCountdown(37), e(kEnergySideStick));
    if (!pose.drawn) return;
    glPushMatrix();
    glRotatef(-75.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 0.27f, 6.6f);
    // The shift by −11 and the half turn come after this rotation, so the stick hinges about the
    // point set above.
    glRotatef(25.0f * pose.k, 1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, -11.0f);
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    kit().stick.draw();
    glPopMatrix();
}

void drawSnare() {
    glPushMatrix();
    glTranslatef(-10.64f, 18.5f - e(kEnergySnareDip), 7.68f);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(15.0f, 1.0f, 0.0f, 0.0f);
    kit().snareDrum.draw();
    // One stick plays both snare notes, so the nearer of the two countdowns drives it, and its
    // shown state is kept under 38.
    const int16_t nearest = nearerCountdown(nearestDrumCountdown(38), nearestDrumCountdown(40));
    drawStriker(strikerPose(drumKit.strikerShown[38], nearest, e(kEnergySnare)), 3.0f, kit().stick);
    drawSideStick();
    glPopMatrix();
}

// One of a pair of hand drums (timbales, bongos, congas) turned towards the player: the group's
// place, the drum's side offset and tilt, the dip by its energy.
void placeHandDrum(const float base[3], float turn, float side, float tilt, float dip) {
    // Changes the current matrix without pushing: the caller must push first, then draw drum and
    // striker in the place set here.
    glTranslatef(base[0], base[1], base[2]);
    glRotatef(turn, 0.0f, 1.0f, 0.0f);
    glTranslatef(side, 0.0f, 0.0f);
    glRotatef(tilt, 1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, -dip, 0.0f);
}

void drawScaled(Model& model, float scale) {
    glPushMatrix();
    glScalef(scale, scale, scale);
    model.draw();
    glPopMatrix();
}

void drawTimbales() {
    // Either note brings in the pair, so both drums show even when only one is played.
    if (!hasSomethingToPlay(65, e(kEnergyHighTimbale)) && !hasSomethingToPlay(66, e(kEnergyLowTimbale))) return;
    const float base[3] = {-42.5f, 50.0f, 17.0f};
    glPushMatrix();
    placeHandDrum(base, 55.0f, 6.1f, 30.0f, e(kEnergyHighTimbale));
    drawScaled(kit().timbale, 0.75f);
    glRotatef(-18.75f, 0.0f, 1.0f, 0.0f);
    striker(65, e(kEnergyHighTimbale), 3.0f, kit().stick);
    glPopMatrix();
    glPushMatrix();
    placeHandDrum(base, 55.0f, -6.1f, 30.0f, e(kEnergyLowTimbale));
    kit().timbale.draw();
    glRotatef(-18.75f, 0.0f, 1.0f, 0.0f);
    striker(66, e(kEnergyLowTimbale), 3.0f, kit().stick);
    glPopMatrix();
}

// A whistle rises with its energy and blows its puffs from its mouth.
void drawWhistle(int note, WhistleIndex whistle, DrumEnergy piece, float x, float y, Model& cloud) {
    // Only the whistle itself depends on this test. The puffs below are drawn in any case, so
    // steam can outlast the whistle.
    if (hasSomethingToPlay(note, e(piece))) {
        glPushMatrix();
        glTranslatef(x, y + e(piece), -8.0f);
        glRotatef(15.5f, 0.0f, 1.0f, 0.0f);
        glRotatef(12.5f, 1.0f, 0.0f, 0.0f);
        models->smallWinds.whistle.drawSphereMapped();
        glPopMatrix();
    }
    glPushMatrix();
    // The energy is left out here, so steam already blown does not sink along with the whistle.
    glTranslatef(x, y + 3.75f, -8.0f);
    glRotatef(15.5f, 0.0f, 1.0f, 0.0f);
    glRotatef(12.5f, 1.0f, 0.0f, 0.0f);
    drawPuffs(whistlePuffs[whistle], cloud);
    glPopMatrix();
}

void drawBongos() {
    if (!hasSomethingToPlay(60, e(kEnergyHighBongo)) && !hasSomethingToPlay(61, e(kEnergyLowBongo))) return;
    const float base[3] = {-37.5f, 40.0f, 22.0f};
    glPushMatrix();
    placeHandDrum(base, 75.0f, -3.8f, 30.0f, e(kEnergyHighBongo));
    drawScaled(kit().bongo, 0.9f);
    glRotatef(-37.5f, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, -6.0f);
    striker(60, e(kEnergyHighBongo), 0.0f, kit().handLeft);
    glPopMatrix();
    glPushMatrix();
    placeHandDrum(base, 75.0f, 3.8f, 30.0f, e(kEnergyLowBongo));
    kit().bongo.draw();
    glRotatef(-18.75f, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, -6.0f);
    striker(61, e(kEnergyLowBongo), 0.0f, kit().handRight);
    glPopMatrix();
}

void drawCongas() {
    const float mute = e(kEnergyMuteHighConga), open = e(kEnergyOpenHighConga), low = e(kEnergyLowConga);
    if (!hasSomethingToPlay(62, mute) && !hasSomethingToPlay(63, open) && !hasSomethingToPlay(64, low)) return;
    const float base[3] = {-27.5f, 35.0f, 32.0f};
    glPushMatrix();
    // Notes 62 and 63 share the high conga, so it dips by the larger of their energies rather than
    // by the sum.
    placeHandDrum(base, 75.0f, -7.8f, 10.0f, open > mute ? open : mute);
    drawScaled(kit().conga, 0.9f);
    glPushMatrix();
    glRotatef(-18.75f, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, -6.0f);
    striker(63, open, 0.0f, kit().handLeft);
    glPopMatrix();
    glPushMatrix();
    // The muted stroke has its own left hand, to the side of the open one and twice as far along
    // −z, posed from its own countdown and energy.
    glRotatef(-9.375f, 0.0f, 1.0f, 0.0f);
    glTranslatef(-3.0f, 0.0f, -12.0f);
    striker(62, mute, 0.0f, kit().handLeft);
    glPopMatrix();
    glPopMatrix();
    glPushMatrix();
    placeHandDrum(base, 75.0f, 7.8f, 10.0f, low);
    kit().conga.draw();
    glRotatef(-18.75f, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, -6.0f);
    striker(64, low, 0.0f, kit().handRight);
    glPopMatrix();
}

// Two hands (or held pieces) playing one note, as the hand clap, tambourine and claves do.
void drawHandPair(int note, float x, DrumEnergy firstEnergy, Model& first, DrumEnergy secondEnergy, Model& second,
                  bool sphereMapped) {
    // strikeDrum gives both energies the same hit and they decay alike, so the two pieces move
    // together although each has its own pose.
    if (!hasSomethingToPlay(note, e(firstEnergy)) && !hasSomethingToPlay(note, e(secondEnergy))) return;
    glPushMatrix();
    glTranslatef(x, 50.5f, 25.0f);
    glRotatef(-30.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    striker(note, e(firstEnergy), 0.0f, first, sphereMapped);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(x, 45.5f, 20.0f);
    glRotatef(15.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
    striker(note, e(secondEnergy), 0.0f, second, sphereMapped);
    glPopMatrix();
}

void drawShakers() {
    const float maracas = e(kEnergyMaracas);
    if (hasSomethingToPlay(70, maracas)) {
        glPushMatrix();
        glTranslatef(-12.0f, 62.5f, 25.0f);
        glRotatef(15.0f, 0.0f, 0.0f, 1.0f);
        striker(70, maracas, 1.0f, kit().maraca);
        glPopMatrix();
        glPushMatrix();
        glTranslatef(-8.0f, 60.5f, 20.0f);
        glRotatef(-15.0f, 0.0f, 0.0f, 1.0f);
        striker(70, maracas, 1.0f, kit().maraca);
        glPopMatrix();
    }
    const float cabasa = e(kEnergyCabasa);
    if (hasSomethingToPlay(69, cabasa)) {
        glPushMatrix();
        glTranslatef(-10.0f, 45.5f, 10.0f);
        glRotatef(40.0f, 0.0f, 0.0f, 1.0f);
        // The last argument twists the cabasa with its energy and lets it turn back as that
        // decays: 1.25 gives 62.5 degrees.
        striker(69, cabasa, 1.0f, kit().cabasa, false, 50.0f * cabasa);
        glPopMatrix();
    }
}

void drawBellsAndBlocks() {
    const float cowbell = e(kEnergyCowbell);
    if (hasSomethingToPlay(56, cowbell)) {
        glPushMatrix();
        glTranslatef(-9.5f, 40.5f - cowbell, -7.0f);
        glRotatef(25.0f, 0.0f, 1.0f, 0.0f);
        glRotatef(20.0f, 1.0f, 0.0f, 0.0f);
        kit().cowBell.drawSphereMapped();
        striker(56, cowbell, 3.0f, kit().stick);
        glPopMatrix();
    }
    const float high = e(kEnergyHighAgogo), low = e(kEnergyLowAgogo);
    if (hasSomethingToPlay(67, high) || hasSomethingToPlay(68, low)) {
        glPushMatrix();
        // Both bells are one model, so it dips by the stronger of the two hits.
        glTranslatef(-5.5f, 50.5f - (high > low ? high : low), -8.0f);
        kit().agogo.draw();
        glTranslatef(3.4f, -2.5f, -2.25f);
        striker(67, high, 3.0f, kit().stick);
        // Adds to the shift above, so the low bell's stick stands 3.4 + 4.5 = 7.9 along x from the
        // model's place.
        glTranslatef(4.5f, 0.5f, -1.25f);
        striker(68, low, 3.0f, kit().stick);
        glPopMatrix();
    }
    const float highBlock = e(kEnergyHighWoodBlock);
    if (hasSomethingToPlay(76, highBlock)) {
        glPushMatrix();
        glTranslatef(-5.5f, 40.5f - highBlock, -8.0f);
        glRotatef(15.5f, 0.0f, 1.0f, 0.0f);
        glRotatef(12.5f, 1.0f, 0.0f, 0.0f);
        kit().woodBlockHigh.draw();
        striker(76, highBlock, 3.0f, kit().stick);
        glPopMatrix();
    }
    const float lowBlock = e(kEnergyLowWoodBlock);
    if (hasSomethingToPlay(77, lowBlock)) {
        glPushMatrix();
        glTranslatef(-0.5f, 40.5f - lowBlock, -9.0f);
        glRotatef(3.0f, 0.0f, 1.0f, 0.0f);
        glRotatef(12.5f, 1.0f, 0.0f, 0.0f);
        kit().woodBlockLow.draw();
        striker(77, lowBlock, 3.0f, kit().stick);
        glPopMatrix();
    }
}

void drawScaledSphereMapped(Model& model, float scale) {
    glPushMatrix();
    glScalef(scale, scale, scale);
    model.drawSphereMapped();
    glPopMatrix();
}

// Two cymbals face to face; open they part with the energy and the top one swings, closed they
// shut together and dip.
void drawHiHat() {
    const float hiHat = e(kEnergyHiHat);
    const int16_t nearest = nearerCountdown(nearestDrumCountdown(42), nearestDrumCountdown(46));
    const StrikerPose pose = strikerPose(drumKit.strikerShown[42], nearest, hiHat);
    const bool open = drumKit.hiHatOpen.load(relaxed) == 1;
    glPushMatrix();
    // Closed, the whole pair drops by half the energy; open, this height stays fixed and the
    // cymbals shift separately below.
    glTranslatef(-20.5f, open ? 23.5f : 23.5f - 0.5f * hiHat, 7.354f);
    glRotatef(80.0f, 0.0f, 1.0f, 0.0f);
    glPushMatrix();
    glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    // The half turn about x has flipped y, so this positive shift moves the lower cymbal down.
    if (open) glTranslatef(0.0f, 0.25f * hiHat, 0.0f);
    drawScaledSphereMapped(kit().cymbal, 1.3f);
    glPopMatrix();
    // Open, the upper cymbal starts 0.75 higher than closed and sinks by a quarter of the energy:
    // at energy 1 it is at 1.995, against 1.495 closed.
    glTranslatef(0.0f, open ? 0.75f + 1.495f - 0.25f * hiHat : 1.495f, 0.0f);
    drawStriker(pose, 3.0f, kit().stick);
    // Comes after the stick, so only the upper cymbal swings. The angle of cymbal 6 is limited to
    // 3, so it tilts by 9 degrees at most.
    if (open) glRotatef(3.0f * drumKit.cymbals[6].swingAngle.load(relaxed), 1.0f, 0.0f, 0.0f);
    drawScaledSphereMapped(kit().cymbal, 1.3f);
    glPopMatrix();
}

// A cymbal's stick: its own note, and for the ride played last also the bell; the nearest pending
// note sets how far the stick reaches (a bell note reaches less far). The main thread writes the
// reach here as the tick does on a hit; either value is a valid reach.
void drawCymbalStick(int cymbal) {
    CymbalState& state = drumKit.cymbals[cymbal];
    const CymbalMotion& motion = kCymbals[cymbal];
    // 0 stands for no pending note; the test in scan relies on it to accept the first countdown it
    // finds.
    int16_t nearest = 0;
    auto scan = [&](int note, float reach) {
        for (int slot = 0; slot < kSlotsPerRow; ++slot) {
            const int16_t countdown = drumQueue.startCountdown[note][slot].load(relaxed);
            // Strictly smaller, so on a tie the cymbal's own note, scanned first, keeps its reach.
            // With the ride due in 200 and the bell in 120, nearest ends at 120 with the bell's
            // reach.
            if (countdown > 0 && (nearest == 0 || countdown < nearest)) {
                nearest = countdown;
                state.stickReach.store(reach, relaxed);
            }
        }
    };
    scan(motion.note, cymbalRestReach(cymbal));
    const int16_t ride = drumKit.rideSelect.load(relaxed);
    if ((cymbal == 3 && ride != 2) || (cymbal == 4 && ride == 2)) scan(kRideBellNote, cymbalBellReach(cymbal));

    // kickCymbal caps stickEnergy at motion.limit, so that limit is passed along here, which the
    // drum calls leave out.
    const StrikerPose pose =
        strikerPose(drumKit.strikerShown[motion.note], nearest, state.stickEnergy.load(relaxed), motion.limit);
    if (!pose.drawn) return;
    glPushMatrix();
    glTranslatef(0.0f, 1.5f * pose.k + 3.0f - 0.5f * kCymbalSize[cymbal], state.stickReach.load(relaxed));
    // Runs from −14.75 degrees at k = 0 to 30.25 at k = 1.
    glRotatef(45.0f * pose.k - 14.75f, 1.0f, 0.0f, 0.0f);
    kit().stick.draw();
    glPopMatrix();
}

void drawCymbals() {
    // Stops before cymbal 6, which drawHiHat draws.
    for (int c = 0; c < 6; ++c) {
        const CymbalMotion& motion = kCymbals[c];
        const float size = kCymbalSize[c];
        glPushMatrix();
        glTranslatef(motion.position[0], motion.position[1], motion.position[2]);
        glRotatef(cymbalYaw[c], 0.0f, 1.0f, 0.0f);
        // Comes before the tilt and the scale, so the stick neither swings with the cymbal nor
        // changes size with it.
        drawCymbalStick(c);
        glRotatef(cymbalBaseTilt[c] + drumKit.cymbals[c].swingAngle.load(relaxed), 1.0f, 0.0f, 0.0f);
        glScalef(size, size, size);
        (c == 5 ? kit().chinaCymbal : kit().cymbal).drawSphereMapped();
        glPopMatrix();
    }
}
}  // namespace

void drawDrumKit() {
    // The functions below use models without testing it, so this check must come first.
    if (models == nullptr) return;
    // Each call restores the matrix it was given, so the pieces are all placed from the kit's base
    // and no offset carries over.
    drawBassDrum();
    drawToms();
    drawSnare();
    drawTimbales();
    Ms3dModel* clouds = models->smallWinds.steamCloud;   // not Model*: the array steps by Ms3dModel
    drawWhistle(kWhistleNote[kShortWhistle], kShortWhistle, kEnergyShortWhistle, -8.5f, 40.5f, clouds[PuffPlain]);
    drawWhistle(kWhistleNote[kLongWhistle], kLongWhistle, kEnergyLongWhistle, -3.5f, 37.5f, clouds[PuffWhistle]);
    drawBongos();
    drawCongas();
    drawHandPair(39, 0.0f, kEnergyHandClapLeft, kit().handLeft, kEnergyHandClapRight, kit().handRight, false);
    drawHandPair(54, 10.0f, kEnergyTambourineHand, kit().handTambourine, kEnergyTambourine, kit().handRight, false);
    drawHandPair(75, -10.0f, kEnergyClave1, kit().clave, kEnergyClave2, kit().clave, true);
    drawShakers();
    drawBellsAndBlocks();
    drawHiHat();
    drawCymbals();
}
