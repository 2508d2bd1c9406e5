// The tubular bells: a fan of twelve hanging bells, one per pitch class, high above the stage. A
// mallet swings onto a bell shortly before its note; the struck bell swings as a damped pendulum
// (lit while it moves) until it comes to rest at the first pass through its rest position after
// seven turning points. Every strike raises the instance's strike energy, which pulls all its
// mallets back and fades with the percussion decay.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/music/band_state.h"

constexpr int kTubularBellRows = 12;

// The motion of one instance's bells, beside its record in tubularBellsInstances (same index).
struct TubularBellsMotion {
    HeldNotes<kTubularBellRows> held;                 // sounding notes (held_note.h)
    // Strike displacement of the bell's row, 0 at rest. Tick thread writes; main thread reads.
    std::atomic<float> displacement[kTubularBellRows];
    // Swing angle about x, degrees; 0 = at rest (drawn dark). Tick thread writes; main reads.
    std::atomic<float> swingAngle[kTubularBellRows];
    // Swing speed (degrees per tick), its change per tick towards rest, and the turning points
    // since the strike. Tick thread only.
    float swingSpeed[kTubularBellRows];
    float swingStep[kTubularBellRows];
    int16_t swingReversals[kTubularBellRows];
};
// Every instance's bells, indexed like tubularBellsInstances.
extern TubularBellsMotion tubularBellsMotion[kMaxInstances];

// Turning points after which a bell stops at its next pass through rest.
constexpr int16_t kBellSwingReversals = 7;

// A bell struck: it keeps a quarter of a backward swing (half of a forward one) and swings forward
// at speed 0.3 with step 0.0125. Tick thread.
void strikeBell(TubularBellsMotion& motion, int row);
// One tick of a bell's swing; true while it swings. Tick thread.
bool swingBell(TubularBellsMotion& motion, int row);

// The tick's update: held-note steps, strikes (displacement, strike energy, swing), the swing,
// and shown or hidden. True when a note was pending or sounding or a bell recovered after one.
bool updateTubularBells(int32_t now);
// Every bell at rest (per-song reset).
void resetTubularBells();
// Draws every visible instance's fan of bells and their mallets. Main thread, stage base matrix.
void drawTubularBells();
// Puts the update and its reset into the tick's hooks (start-up).
void installTubularBellsHooks();
