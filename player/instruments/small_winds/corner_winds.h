// The small winds of the stage corner right of the band: twelve whistles in an arc, one per pitch
// class, each rising at its note's attack; the pan flute's twelve pipes (shiny metal for the
// calliope); twelve bottles filled to twelve levels; the harmonica with its twelve holes. Every
// sounding row blows steam puffs, one every third tick, which drift on after the note ends.
//
// Key row j of each is pitch class (n + 3) mod 12 (0 = A, 3 = C). The notes and puffs of each
// instance live beside its record (same index); the tick writes them, the draw reads them.
#pragma once

#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/instruments/common/steam_puffs.h"
#include "player/music/band_state.h"

constexpr int kCornerWindRows = 12;

// The sounding notes and puffs of one corner kind.
struct CornerWind {
    HeldNotes<kCornerWindRows> held[kMaxInstances];   // tick writes; main reads
    PuffRingTable<kCornerWindRows> puffs;             // one ring per row; tick writes; main reads
    void clear();
};
extern CornerWind whistles, panFlutes, blownBottles, harmonicas;

// Height above the mouth a new puff of row j starts at, given r = hold / length of the row after
// this tick's subtraction.
using PuffBaseHeight = float (*)(int row, float r);
// The whistle's: lower for the later rows, and sinking with its whistle as the note runs out.
inline float whistlePuffHeight(int row, float r) { return 2.0f * (1.0f - row / 12.0f) - 2.0f * (1.0f - r); }
// The pan flute's: from the top of each pipe.
inline float panFlutePuffHeight(int row, float) { return 3.5f * (1.0f - row / 12.0f) + 0.25f; }
inline float blownBottlePuffHeight(int, float) { return -2.625f; }
inline float harmonicaPuffHeight(int, float) { return 6.5f; }

// The tick's updates of the four kinds: every row's held-note step (a slot pending at the start
// of the tick lets the row's next puff leave at once), a puff from each sounding row when its
// cooldown allows, and every puff moved on. True when any instance was busy.
bool updateWhistles(int32_t now);
bool updatePanFlutes(int32_t now);
bool updateBlownBottles(int32_t now);
bool updateHarmonicas(int32_t now);
// Every note and puff of the four kinds gone (per-song reset).
void resetCornerWinds();

// The draws, main thread, model-view at the corner (placeInCorner) with the stage's base matrix.
void drawWhistles();
void drawPanFlutes();
void drawBlownBottles();
void drawHarmonicas();

// Puts the four updates and their reset into the tick's hooks, and makes each new record's puff
// rings with it (start-up).
void installCornerWindHooks();
