// The accordion: for every channel of the accordion kind, two hands, a bellows of fourteen folds
// that opens and closes while the instrument plays, and a two-octave treble keyboard laid out
// vertically with the piano's key classes and tables, whose keys turn in while played. Key rows
// 1..24 take the notes (C on rows 1 and 13); rows 0 and 25 are the end keys, never played.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/core/startup_tables.h"
#include "player/music/band_state.h"

constexpr int kAccordionKeys = 26;
// The shape the draw gives it at its place: the bellows lean back, and fan out from the left hand
// by 9.5 openings; fourteen folds; the top of the keyboard on the right hand; the back part of a
// white key narrowed a little more than the piano's.
constexpr float kBellowsTilt = 7.5f;
constexpr float kBellowsFan = -9.5f;
constexpr int kFolds = 14;
constexpr float kKeyboardOrigin[3] = {-3.6f, 29.0f, -0.75f};
constexpr float kBackNarrowing = 0.9f;
// Degrees a key turns in at its note's start, and turns back per tick once the note has ended.
constexpr float kAccordionKeyTurn = 5.0f;
constexpr float kAccordionKeyReturnStep = 0.25f;
// Degrees between neighbouring folds: the bellows breathe between these.
constexpr float kBellowsClosed = 1.0f;
constexpr float kBellowsOpen = 4.0f;
// Bellows direction.
enum BellowsDirection : int16_t { kBellowsClosing = 0, kBellowsOpening = 1 };

// The motion of one accordion, beside its record in accordionInstances (same index).
struct AccordionMotion {
    // Music time the key's last note still sounds. Tick thread only (and the per-song reset).
    int32_t hold[kAccordionKeys];
    // Degrees the key is turned in, 0 at rest. Tick thread writes; main thread reads (draw).
    std::atomic<float> keyTurn[kAccordionKeys];
    // Degrees between neighbouring folds, 1..4 once playing (0 before the first step). Tick thread
    // writes; main thread reads.
    std::atomic<float> bellowsOpening;
    // Whether the bellows are closing towards 1 or opening towards 4. Tick thread only.
    int16_t bellowsDirection;
    // How hard the bellows are driven, 0..1: rises while keys move, falls after. Tick thread only.
    float bellowsDrive;
};
// Every accordion's motion, indexed like accordionInstances.
extern AccordionMotion accordionMotion[kMaxInstances];

// The piano key class of accordion key 0..25: the top C's class at both ends, two octaves of C..B
// between them (key 1 is the piano's C1, where its octaves begin).
inline int accordionKeyClass(int key) {
    constexpr int kTopKeyClass = 8, kFirstPianoC = 3;
    if (key <= 0 || key >= kAccordionKeys - 1) return kTopKeyClass;
    return keyClassOfKey[kFirstPianoC + key - 1];
}

// The tick's accordion update: counts queued notes down, turns keys in and back, drives the
// bellows, shows or hides each accordion. True when a slot was pending or a key turned back
// (the tick calls it always and does not count it as the band's activity).
bool updateAccordions(int32_t now);
// Every accordion at rest with its bellows closed (per-song reset; main thread while the tick
// does not run).
void resetAccordionMotion();
// Draws every visible accordion, each further one 24 units above the one before. Main thread, no
// placement of its own.
void drawAccordions();
// Puts the accordion update and its reset into the tick's hooks (start-up, before the timer runs).
void installAccordionHooks();
