/*
 * Turns percussion notes into motion of the drum kit. strikeDrum looks a note up among the toms,
 * the crash cymbals and the single pieces, then in its own switch, and raises energies in drumKit
 * or kicks a cymbal. decayDrumKit lets those energies and swings run down again, and drumPuffStep
 * blows steam while a whistle still has energy. installDrumKitHooks enters these functions in the
 * band's hooks.
 */
#include "player/instruments/drum_kit.h"

#include <cmath>

#include "player/core/percussion_state.h"
#include "player/core/tick.h"

PuffRing whistlePuffs[2];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// The whistles' notes, in the order the puff step runs them (by WhistleIndex).
constexpr int kWhistleNote[2] = {72, 71};
constexpr DrumEnergy kWhistleEnergy[2] = {kEnergyLongWhistle, kEnergyShortWhistle};

std::atomic<float>& energy(DrumEnergy piece) { return drumKit.energy[piece]; }
void addHit(DrumEnergy piece, float strength) { raiseEnergy(energy(piece), strength, kDrumEnergyCeiling); }

// Gives the index in kToms, or -1 for other notes. strikeDrum adds it to kEnergyTom0, so the tom
// energies must be consecutive and in kToms order.
int tomOfNote(int note) {
    for (int tom = 0; tom < 6; ++tom)
        if (kToms[tom].note == note) return tom;
    return -1;
}

// The cymbal (0..5) a crash, Chinese or splash note kicks.
int crashCymbalOfNote(int note) {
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

// Swings the cymbal on by s under a pull of constant size towards angle 0. A velocity of exactly 0
// means it is at rest and costs nothing.
void swingCymbal(CymbalState& cymbal, const CymbalMotion& motion, float s) {
    float velocity = cymbal.swingVelocity.load(relaxed);
    if (velocity == 0.0f) return;
    float stiffness = cymbal.swingStiffness.load(relaxed);
    float angle = cymbal.swingAngle.load(relaxed) + s * velocity;
    if (angle > 0.0f) {
        float slowed = velocity - s * stiffness;
        // The sign change marks the outermost point of a swing, where the pull weakens to 60 %.
        // With s 1, stiffness 1, velocity 0.5 and angle 2, the angle becomes 2.5, slowed is −0.5,
        // stiffness drops to 0.6 and the velocity ends at −0.49 after damping.
        if (velocity > 0.0f && slowed < 0.0f) stiffness *= 0.6f;
        velocity = slowed;
    } else if (angle < 0.0f) {
        float slowed = velocity + s * stiffness;
        if (velocity < 0.0f && slowed > 0.0f) stiffness *= 0.6f;
        velocity = slowed;
    }
    velocity *= 0.98f;
    // Both must be small: the velocity alone is near 0 at a turning point, and the angle alone
    // when passing the middle. The bounds use the table's stiffness, because the cymbal's own
    // shrinks as it swings.
    if (std::fabs(velocity) <= 0.01f * motion.stiffness && std::fabs(angle) <= 0.02f * motion.stiffness)
        velocity = angle = 0.0f;
    if (angle > motion.limit) angle = motion.limit;
    if (angle < -motion.limit) angle = -motion.limit;
    cymbal.swingAngle.store(angle, relaxed);
    cymbal.swingVelocity.store(velocity, relaxed);
    cymbal.swingStiffness.store(stiffness, relaxed);
}
}  // namespace

void kickCymbal(int cymbal, int velocity, bool bell) {
    CymbalState& state = drumKit.cymbals[cymbal];
    const CymbalMotion& motion = kCymbals[cymbal];
    const float soft = bell ? 0.75f : 1.0f;
    const float v = static_cast<float>(velocity);

    float stickEnergy = state.stickEnergy.load(relaxed) + motion.kick;
    state.stickReach.store(bell ? cymbalBellReach(cymbal) : cymbalRestReach(cymbal), relaxed);

    float angle = state.swingAngle.load(relaxed);
    // A cymbal on the negative side starts again from 0, so that its old swing takes nothing from
    // the hit.
    if (angle < 0.0f) angle = 0.0f;
    // At velocity 64 a bell hit adds 64 / 128 × 0.75 = 0.375 of the cymbal's kick, any other hit
    // 0.5.
    angle += v * motion.kick / 128.0f * soft;

    // Replaces the old swing velocity, so quick hits do not pile up speed; the angle does add up,
    // as far as the limit.
    float swingVelocity = v * motion.spin / 128.0f * soft;
    if (swingVelocity < 0.0f) swingVelocity = motion.spin * 0.25f;
    if (swingVelocity > motion.spin) swingVelocity = motion.spin;

    if (angle > motion.limit) angle = motion.limit;
    if (stickEnergy > motion.limit) stickEnergy = motion.limit;
    state.stickEnergy.store(stickEnergy, relaxed);
    state.swingAngle.store(angle, relaxed);
    state.swingVelocity.store(swingVelocity, relaxed);
    // Restores the full pull, undoing the 60 % steps of the earlier swing.
    state.swingStiffness.store(motion.stiffness, relaxed);
}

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
            // The beater jumps to 0 at the stroke, and decayDrumKit then turns it back to
            // kBeaterRestAngle.
            drumKit.beaterAngle.store(0.0f, relaxed);
            addHit(kEnergyBassDrum, m);
            break;
        case 37:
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
            drumKit.hiHatOpen.store(0, relaxed);
            addHit(kEnergyHiHat, m);
            break;
        case 46:
            drumKit.hiHatOpen.store(1, relaxed);
            addHit(kEnergyHiHat, m);
            // Of the hi-hat notes only this one swings cymbal 6; 42 and 44 mark the hi-hat closed
            // and add energy.
            kickCymbal(6, velocity, false);
            break;
        case 51:
            drumKit.rideSelect.store(1, relaxed);
            kickCymbal(3, velocity, false);
            break;
        case 59:
            drumKit.rideSelect.store(2, relaxed);
            kickCymbal(4, velocity, false);
            break;
        case kRideBellNote:
            // The bell follows the ride chosen by the last 51 or 59: cymbal 4 while rideSelect is
            // 2, cymbal 3 for any other value.
            kickCymbal(drumKit.rideSelect.load(relaxed) != 2 ? 3 : 4, velocity, true);
            break;
        case 54:
            addHit(kEnergyTambourineHand, m);
            addHit(kEnergyTambourine, m);
            break;
        case 71:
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

// Runs everything down in proportion to step. At step 1, d is 0.05, so the beater turns back by 30
// × 0.05 = 1.5 and each stick energy is lowered by 0.75; the short whistle is lowered by 2d, twice
// as much as the other pieces.
void decayDrumKit(float step) {
    const float d = step * 0.05f;
    for (int piece = 0; piece < kDrumEnergyCount; ++piece)
        lowerEnergy(drumKit.energy[piece], piece == kEnergyShortWhistle ? 2.0f * d : d);

    float beater = drumKit.beaterAngle.load(relaxed);
    if (beater < kBeaterRestAngle) {
        beater += 30.0f * d;
        drumKit.beaterAngle.store(beater > kBeaterRestAngle ? kBeaterRestAngle : beater, relaxed);
    }

    for (int c = 0; c < kCymbalCount; ++c) {
        lowerEnergy(drumKit.cymbals[c].stickEnergy, 0.75f * step);
        swingCymbal(drumKit.cymbals[c], kCymbals[c], step);
    }
}

bool drumPuffStep(int32_t) {
    for (int w = 0; w < 2; ++w) {
        float lift = energy(kWhistleEnergy[w]).load(relaxed);
        // The energy left is also the puff's lift, so later puffs of a blow start lower as the
        // whistle fades.
        if (lift > 0.0f) blowPuffs(whistlePuffs[w], lift);
        // Runs even without energy, because puffs already blown must travel on after the whistle
        // stops. A puff started just above takes its first step here.
        advancePuffs(whistlePuffs[w]);
    }
    return false;
}

void resetWhistlePuffs() {
    for (PuffRing& ring : whistlePuffs) ring.clear();
}

void installDrumKitHooks() {
    bandHooks.update[kUpdateDrumPuffs] = &drumPuffStep;
    bandHooks.drumKitDecay = &decayDrumKit;
    bandHooks.drumStrike = &strikeDrum;
    addInstrumentReset(&resetWhistlePuffs);
}
