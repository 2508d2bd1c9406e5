// The music box: a turning pinned cylinder under a comb of twelve teeth, one per pitch class.
// Each queued note is a pin riding on the cylinder towards the comb; it reaches the comb as its
// note starts, bends its row's tooth on the way past, and the tooth springs back through rest to
// an overshoot before it settles. Pins leave 112.5 degrees past the comb.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/music/band_state.h"

constexpr int kMusicBoxRows = 12;

// The motion of one music box, beside its record in musicBoxInstances (same index).
struct MusicBoxMotion {
    HeldNotes<kMusicBoxRows> held;                          // sounding notes (held_note.h)
    // Music time a slot's pin has travelled past the comb, as a negative number; 0 = no pin past
    // the comb. Tick thread writes; main thread reads.
    std::atomic<float> pinAngle[kMusicBoxRows][kSlotsPerRow];
    // Strike displacement of the row. Tick thread writes; main thread reads.
    std::atomic<float> displacement[kMusicBoxRows];
    // The cylinder's turn, degrees 0..360. Tick thread writes; main thread reads.
    std::atomic<float> cylinderAngle;
};
// Every music box's motion, indexed like musicBoxInstances.
extern MusicBoxMotion musicBoxMotion[kMaxInstances];

// Degrees the cylinder (and every pin on it) turns per unit of music time.
constexpr float kMusicBoxTurn = 0.125f;
// Music time past the comb after which a pin is gone (112.5 degrees).
constexpr float kPinGone = -900.0f;

// The tooth's bend (degrees about x) when the nearest pin past the comb is lift degrees beyond it
// (90 when none): down to −13.5 over the first 14 degrees, back through rest to +6.75 at 29,
// settling from 5 to rest by 34, none after.
float toothBend(float lift);

// The lift of a row's tooth: degrees the nearest pin past the comb is beyond it, 90 when none.
float toothLift(const MusicBoxMotion& motion, int row);

// The tick's update: the cylinder turns, pins past the comb move on, queued notes count down and
// start (their pin at the comb), rows strike and recover. True when a note was pending or sounding
// or a row recovered after one.
bool updateMusicBoxes(int32_t now);
// Every music box at rest (per-song reset).
void resetMusicBoxes();
// Draws every visible music box with its pins and teeth. Main thread, stage base matrix.
void drawMusicBoxes();
// Puts the update and its reset into the tick's hooks (start-up).
void installMusicBoxHooks();
