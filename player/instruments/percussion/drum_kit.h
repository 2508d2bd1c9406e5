// The drum kit with hand percussion: one kit for the whole song, played by the drum queue (one
// row per MIDI note of the percussion map). Drums dip, sticks and hands come down just before a
// hit, cymbals swing after it, whistles blow steam puffs. Bass drum, snare, six toms, hi-hat and
// six cymbals always stand; the hand percussion shows only while it has something to play.
//
// The kit's motion lives in drumKit (player/core/drum_kit_state.h); this unit strikes, decays and
// draws it, and keeps the whistles' puffs.
#pragma once

#include <cstdint>

#include "player/core/drum_kit_state.h"
#include "player/instruments/common/steam_puffs.h"

// One tom of the kit.
struct TomPlacement {
    int note;
    float position[3];
    float yaw, tilt;       // degrees about y, then x
    float scaleXZ, scaleY;
};
constexpr TomPlacement kToms[6] = {
    {50, {-15.453f, 30.324f, 1.297f}, 45.0f, 45.0f, 0.7f, 0.5f},
    {48, {-9.723f, 31.233f, -4.074f}, 22.5f, 48.5f, 0.9f, 0.7f},
    {47, {0.0f, 32.0f, -6.0f}, -1.0f, 59.0f, 1.1f, 0.9f},
    {45, {10.729f, 30.002f, -1.17f}, -33.0f, 55.5f, 1.3f, 1.1f},
    {43, {17.748f, 22.507f, 7.796f}, -90.0f, 17.0f, 1.4f, 1.4f},
    {41, {20.75f, 20.258f, 22.746f}, -110.75f, 13.5f, 1.6f, 1.6f},
};

// How one cymbal answers a hit: kick A (swing and stick energy), spin B (swing velocity), limit
// L (largest swing and stick energy) and stiffness K (how hard it swings back). Its size is
// kCymbalSize (drum_kit_state.h).
struct CymbalMotion {
    int note;
    float position[3];     // unused for the hi-hat (cymbal 6)
    float kick, spin, limit, stiffness;
};
constexpr CymbalMotion kCymbals[kCymbalCount] = {
    {55, {-2.1f, 47.5f, -13.86f}, 45.0f, 0.75f, 67.5f, 0.5f},            // splash
    {49, {-19.63f, 47.0f, -12.672f}, 45.0f, 0.75f, 67.5f, 0.3f},         // crash 1
    {57, {13.0f, 46.5f, -14.533f}, 45.0f, 0.75f, 67.5f, 0.4f},           // crash 2
    {51, {24.36f, 40.0f, -3.6f}, 5.625f, 0.09375f, 11.25f, 0.01f},       // ride 1
    {59, {-26.35f, 39.0f, 0.086f}, 5.625f, 0.09375f, 11.25f, 0.01f},     // ride 2
    {52, {31.754f, 33.0f, 9.12f}, 45.0f, 0.75f, 67.5f, 0.3f},            // Chinese
    {46, {0.0f, 0.0f, 0.0f}, 2.0f, 0.125f, 3.0f, 0.1f},                  // open hi-hat
};
constexpr int kRideBellNote = 53;
// The reach of a cymbal's stick after a bell hit: size + 13.75.
constexpr float cymbalBellReach(int cymbal) { return kCymbalSize[cymbal] + 13.75f; }

// Whistle puffs: index 0 the long whistle (note 72), 1 the short whistle (note 71).
enum WhistleIndex : int { kLongWhistle = 0, kShortWhistle = 1 };
// Tick thread writes; main thread reads.
extern PuffRing whistlePuffs[2];

// How much a hit of velocity 1..127 adds to an energy: 0.51171875 to 1.98828125.
inline float hitStrength(int velocity) { return (0.75f * static_cast<float>(velocity) + 32.0f) * 2.0f / 128.0f; }

// The bass-drum pedal's angle, which follows the beater: 16 degrees at rest, 0 at a hit.
inline float bassDrumPedalAngle() { return drumKit.beaterAngle.load(std::memory_order_relaxed) / kBeaterRestAngle * 16.0f; }

// Strikes drum note 0..87 with a velocity (the tick's drum-strike hook). Notes of no piece do
// nothing.
void strikeDrum(int note, int velocity);
// Kicks cymbal 0..6: the stick comes down and the cymbal swings; a bell hit is softer and reaches
// less far.
void kickCymbal(int cymbal, int velocity, bool bell);
// The kit's decay step with step = tick period × 0.25: energies fall, the beater comes back up,
// cymbals swing towards rest.
void decayDrumKit(float step);
// The puff step (always run by the tick): blowing whistles start puffs, every puff moves on.
// Never reports activity.
bool drumPuffStep(int32_t now);
// Every puff gone (per-song reset).
void resetWhistlePuffs();
// Draws the whole kit in its order. Main thread; model-view placed at the kit's base.
void drawDrumKit();
// Puts the strike, decay, puff step and puff reset into the tick's hooks (start-up).
void installDrumKitHooks();
