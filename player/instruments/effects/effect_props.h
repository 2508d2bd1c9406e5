// The sound effects on stage: one small prop per effect program (reverse cymbal, guitar fret noise,
// breath noise, seashore, bird tweet, telephone ring, helicopter, applause, gunshot), standing
// together in a row on a shelf. One rule moves them all: a note's start sets the prop's energy to
// its velocity / 127, a held note keeps it there, and after the note it falls by 0.01 a tick; the
// prop's phase advances by its own rate times the energy, so a loud note moves it fast and a held
// note keeps it going. Each prop turns phase, energy and the time since its last start into its own
// motion when it is drawn.
//
// Every note of an effect kind lands on its one key row. The motion of each instance lives beside
// its record (same index); the tick writes it, the draw reads it.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/instruments/common/stage_places.h"
#include "player/music/band_state.h"

// Energy lost per quiet tick once the note is over.
constexpr float kEffectEnergyFall = 0.01f;
// The time since a start stops counting here (music time).
constexpr int32_t kEffectSinceCap = 100000;

// The motion of one prop. Tick writes; main reads.
struct EffectMotion {
    HeldNotes<1> held;              // the sounding note: hold and length
    std::atomic<float> strength;    // velocity / 127 of the last note started
    std::atomic<float> energy;      // how strongly the prop moves now, 0..1
    std::atomic<float> phase;       // cycles of the prop's motion, 0..1 (wraps)
    std::atomic<int32_t> since;     // music time since the last note started (capped)
    void clear();
};
// Every prop's motion, by effect (kind − kFirstEffectKind) and instance.
extern EffectMotion effectMotions[kEffectKinds][kMaxInstances];

// Phase each effect's prop advances per tick at full energy, by effect.
extern const float kEffectRates[kEffectKinds];

// One tick of one prop: slot step (a start sets strength, energy and since), hold step, energy
// fall after the note, phase advance. True while busy (a pending slot, a sounding note, energy).
bool effectStep(EffectInstance& record, EffectMotion& motion, float rate, int32_t elapsed);
// The tick's update of effect kind kFirstEffectKind + effect. True when any instance was busy.
bool updateEffect(int effect, int32_t now);
// Every prop at rest (per-song reset).
void resetEffectProps();

// The pose a prop is drawn in, read from its motion. Main thread.
struct EffectPose {
    float energy;   // 0..1
    float phase;    // 0..1
    int32_t since;  // music time since the last start
    float swell;    // 1 − hold / length while the note sounds (0 at its start, near 1 at its end), else 0
    bool sounding;
};
EffectPose effectPoseOf(const EffectMotion& motion);

// The gunshot's muzzle flash shows for the first kGunshotFlashTime units after a shot, its smoke
// rises and grows for kGunshotSmokeTime units, however short the note. Their sizes in a pose (0:
// not shown).
constexpr int32_t kGunshotFlashTime = 60;
constexpr int32_t kGunshotSmokeTime = 600;
float gunshotFlashSize(const EffectPose& pose);
float gunshotSmokeSize(const EffectPose& pose);

// Draws every visible prop of one effect kind in its place on the shelf (placeEffectShelf), each further one a step
// back and up (main thread, model-view at the shelf).
void drawEffectKind(int effect);
// The same as a plain draw function for the frame's family table.
template <int Effect>
void drawEffectProp() {
    drawEffectKind(Effect);
}

// Puts the nine updates and the reset into the tick's hooks (start-up).
void installEffectPropHooks();
