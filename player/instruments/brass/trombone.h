// The trombone: one copy per sounding note, fanned out along the stage ring, its slide out at the
// position of the note's pitch class (row 0 = A, 3 = C); while the next note is still pending the
// slide already travels towards that note's position, closing 7/b of the way each tick with b the
// note's countdown, so that it arrives just as the note starts. A single resting copy when nothing
// sounds, keeping the slide where it is.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/instruments/common/sounding_copies.h"
#include "player/music/band_state.h"

constexpr int kTromboneRows = 12;
// How far the slide is out at the highest row's position (row 12 would reach it).
constexpr float kSlideReach = 23.0f;

// The sounding notes of every trombone, indexed like tromboneInstances.
extern HeldNotes<kTromboneRows> tromboneHeld[kMaxInstances];
// How far each trombone's slide is out, 0 at the first row. Written by the tick thread (travel
// towards the next note) and the main thread (the draw sets it to each sounding row); read by both.
extern std::atomic<float> tromboneSlide[kMaxInstances];

// The slide position of a row: row / 12 × 23.
inline float slidePositionOfRow(int row) { return static_cast<float>(row) / kTromboneRows * kSlideReach; }
// One tick of travel towards target for a note b ticks' music time away: 7/b of the remaining way,
// never past the target.
float slideTowards(float slide, float target, int b);

// The slide position a drawn copy shows: a sounding copy moves its trombone's slide to its own
// row (so after a frame the slide rests at the last sounding row drawn); the resting copy keeps
// the slide where it is. Main thread.
float placeSlide(const SoundingCopy& copy);

// The tick's trombone update: held notes and the slide's travel; true when a note was pending or
// sounding.
bool updateTrombones(int32_t now);
// Every trombone silent with its slide in (per-song reset).
void resetTrombones();
// Draws every visible trombone's copies. Main thread, at the stage's base matrix (kept).
void drawTrombones();
// Puts the update and the reset into the tick's hooks (start-up, before the timer runs).
void installTromboneHooks();
