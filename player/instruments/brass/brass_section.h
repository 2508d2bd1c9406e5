// The brass section: a fan of twelve stage horns on the stage ring, one per pitch class (row 0 =
// A, 3 = C). A horn jumps up 10 units when its pitch class starts to sound and sinks back as the
// note runs out. Each further brass-section channel forms another fan 5 units farther back.
#pragma once

#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/music/band_state.h"

constexpr int kStageHorns = 12;
// How far a resting horn stands below its raised height.
constexpr float kStageHornDrop = 10.0f;

// The sounding notes of every brass section, indexed like brassSectionInstances.
extern HeldNotes<kStageHorns> brassSectionHeld[kMaxInstances];

// Height of horn j of a brass section: −10 while silent, −10 × (1 − r) while its note sounds.
float stageHornHeight(const HeldNotes<kStageHorns>& held, int horn);
// Angle about y of horn j on the stage ring (degrees): 12 + 1.125 j ring units.
float stageHornAngle(int horn);

// The tick's brass-section update (held notes); true when a note was pending or sounding.
bool updateBrassSections(int32_t now);
// Every horn of every brass section silent (per-song reset).
void resetBrassSections();
// Draws the fans of the visible brass sections. Main thread, at the stage's base matrix (kept).
void drawBrassSections();
// Puts the update and the reset into the tick's hooks (start-up, before the timer runs).
void installBrassSectionHooks();
