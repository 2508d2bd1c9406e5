// The trumpet (and muted trumpet), the tuba and the French horn: one copy of the instrument per
// sounding note, fanned out side by side, each with its valves (the horn's rotary keys and thumb
// trigger) in the fingering of its note; the body tilts back at the attack and the bell stretches
// and relaxes over the note. A single resting copy keeps the fingering of the last note. The muted
// trumpet is the trumpet with a mute in its bell (the two share one instance array).
#pragma once

#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/music/band_state.h"

constexpr int kTrumpetRows = 54;      // F#3 (note 54) to B7
constexpr int kTubaRows = 44;         // E0 (note 16) to B3
constexpr int kFrenchHornRows = 36;   // C2 (note 36) to B4
constexpr int kTrumpetValves = 3;
constexpr int kTubaValves = 4;
constexpr int kFrenchHornKeys = 4;    // keys 1, 2, 3 and the thumb trigger

// Pressed valves by key row (lowest note first), one digit per valve in valve order, '1' pressed.
extern const char* const trumpetFingering[kTrumpetRows];
extern const char* const tubaFingering[kTubaRows];
extern const char* const frenchHornFingering[kFrenchHornRows];
// True when valve v (0-based; for the horn 3 is the trigger) is pressed for row in a table.
inline bool valvePressed(const char* const* fingering, int row, int valve) { return fingering[row][valve] == '1'; }

// The sounding notes of every instance, indexed like the kind's instance array; each keeps the
// row that sounded last, for the resting copy.
extern HeldNotes<kTrumpetRows> trumpetHeld[kMaxInstances];
extern HeldNotes<kTubaRows> tubaHeld[kMaxInstances];
extern HeldNotes<kFrenchHornRows> frenchHornHeld[kMaxInstances];

// The tick's updates (held notes, keeping the last row); true when a note was pending or sounding.
bool updateTrumpets(int32_t now);   // trumpets and muted trumpets
bool updateTubas(int32_t now);
bool updateFrenchHorns(int32_t now);
// Every trumpet, tuba and horn silent, fingering the lowest note (per-song reset).
void resetValvedBrass();
// Draw every visible instance's copies. Main thread, at the stage's base matrix (kept).
void drawTrumpets();
void drawTubas();
void drawFrenchHorns();
// Puts the three updates and the reset into the tick's hooks (start-up, before the timer runs).
void installValvedBrassHooks();
