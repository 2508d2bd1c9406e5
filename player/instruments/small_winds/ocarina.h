// The ocarina: one copy of the instrument for every sounding note, fanned out in a row, each with
// the player's hand posed for its note (one hand model per pitch class); a single resting copy
// with the hand of the last note when nothing sounds. Key row j is pitch class (n + 3) mod 12.
#pragma once

#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/music/band_state.h"

constexpr int kOcarinaRows = 12;

// The sounding notes of each ocarina, indexed like ocarinaInstances. Tick writes; main reads.
extern HeldNotes<kOcarinaRows> ocarinaHeld[kMaxInstances];

// The tick's ocarina update: the held-note update, keeping the last row. True when busy.
bool updateOcarinas(int32_t now);
// Every note gone (per-song reset).
void resetOcarinas();
// Draws every visible ocarina, each further one 15 higher. Main thread, model-view at the
// ocarinas' place (placeOcarinas).
void drawOcarinas();
// Puts the update and its reset into the tick's hooks (start-up).
void installOcarinaHooks();
