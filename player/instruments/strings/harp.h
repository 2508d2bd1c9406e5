// The concert harp: 47 strings, seven to the octave (a sharp sounds on the string of the note
// below it), every C string red and every F string blue. A sounding string is drawn with its
// vibrating, brighter model until its note ends. Several harps stand side by side.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/core/harp_strings.h"
#include "player/music/band_state.h"

// Each string leans back by this from its foot, degrees about x.
constexpr float kHarpStringLean = 4.0f;

// The strings of one harp, beside its record in harpInstances (same index).
struct HarpStrings {
    // Music time the string's last note still sounds; above 0 the string is drawn sounding.
    // Tick thread writes; main thread reads (draw).
    std::atomic<int32_t> hold[kHarpStrings];
};
// Every harp's strings, indexed like harpInstances.
extern HarpStrings harpStrings[kMaxInstances];

// The tick's harp update: counts every harp's queue down, starts and ends its strings' notes,
// shows or hides each harp. True when a slot was pending or a string still sounded.
bool updateHarps(int32_t now);
// Every string silent (per-song reset; main thread while the tick does not run).
void resetHarpStrings();
// Draws every visible harp, each further one 16 units to the right in the harp's own turned
// frame, and publishes the drawn count for the floor shadows. Main thread, model-view placed at
// the family's place.
void drawHarps();
// Puts the harp update and its reset into the tick's hooks (start-up, before the timer runs).
void installHarpHooks();
