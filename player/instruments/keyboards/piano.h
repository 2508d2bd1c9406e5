// The piano: an 88-key keyboard for every channel whose program maps to the piano kind. A key
// tips down by an angle that grows with the note's velocity when its note starts, stays down
// while the note lasts, then rises back 0.5 degrees per tick. Several pianos stack, each further
// one higher and further back; one stand and one stretched floor shadow serve them all.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/music/band_state.h"

constexpr int kPianoKeys = 88;
// Degrees a key rises back per tick once its note has ended.
constexpr float kPianoKeyRiseStep = 0.5f;

// The motion of one piano's keys, beside its record in pianoInstances (same index).
struct PianoKeys {
    // Degrees the key is tipped down, 0 at rest. Tick thread writes; main thread reads (draw).
    std::atomic<float> keyAngle[kPianoKeys];
    // Music time the key's last note still sounds. Tick thread only (and the per-song reset).
    int32_t hold[kPianoKeys];
};
// Every piano's keys, indexed like pianoInstances.
extern PianoKeys pianoKeys[kMaxInstances];

// The angle a key tips to for a note of velocity 1..127: 1.8125 to 9.6875 degrees.
inline float pianoKeyAngle(int velocity) { return static_cast<float>(velocity) * 8.0f / 128.0f + 1.75f; }

// The tick's piano update: counts every piano's queued notes down, starts, holds and raises keys,
// and shows or hides each piano. True when a key had a pending note or rose on this tick.
bool updatePianos(int32_t now);
// Every key of every piano at rest (per-song reset; main thread while the tick does not run).
void resetPianoKeys();
// Draws every visible piano, stacked over the drawn ones only, and the stand once; publishes the
// drawn count for the next frame's shadow. Main thread, model-view placed at the group's base.
void drawPianos();
// Puts the piano update and its reset into the tick's hooks (start-up, before the timer runs).
void installPianoHooks();
