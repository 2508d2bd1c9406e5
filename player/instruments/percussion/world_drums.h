// The orchestral and world drums, each with twelve pitch-class rows: timpani, taiko, melodic tom,
// synth drum and steel drum on the stage ring, agogo and woodblock in the stage corner with the
// small winds. Each row's stick or mallet comes down before its note and rebounds after it (the
// mallet swing of the mallet instruments); the drum dips by its strike energy, which every strike
// raises and the percussion decay lets fade. Agogo and woodblock show twelve bells or blocks, one
// per row, each with its own strike energy.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/music/band_state.h"

constexpr int kWorldDrumRows = 12;

// The seven drums, in the order of their tables here.
enum WorldDrum : int {
    kTimpaniDrum, kTaikoDrum, kMelodicTomDrum, kSynthDrumDrum, kSteelDrumDrum, kAgogoDrum, kWoodblockDrum,
    kWorldDrumCount
};

// The motion of one drum instance, beside its record (same index).
struct WorldDrumMotion {
    HeldNotes<kWorldDrumRows> held;                // sounding notes (held_note.h)
    // Strike displacement of the row (poses its stick). Tick thread writes; main thread reads.
    std::atomic<float> displacement[kWorldDrumRows];
};
// Every instance's motion, by drum and instance index.
extern WorldDrumMotion worldDrumMotion[kWorldDrumCount][kMaxInstances];

// The instrument kind of a drum.
int worldDrumKind(int drum);
// How much a strike of velocity 1..127 adds to the drum's strike energy: the hit strength, half
// of it on the steel drum.
float worldDrumStrikeGain(int drum, int velocity);
// The strike energy that row j of instance i dips by: the instance's, or the row's own on agogo
// and woodblock.
std::atomic<float>& worldDrumEnergy(int drum, int instance, int row);

// One drum's tick update: held-note steps and strikes (displacement and strike energy) for every
// instance, then shown or hidden. True when a note was pending or sounding or a row recovered.
bool updateWorldDrum(int drum, int32_t now);
// Every drum at rest (per-song reset).
void resetWorldDrums();
// The draws, one per instrument; main thread, stage base matrix.
void drawTimpani();
void drawTaiko();
void drawMelodicToms();
void drawSynthDrums();
void drawSteelDrums();
void drawAgogos();
void drawWoodblocks();
// Puts the seven updates and the reset into the tick's hooks (start-up).
void installWorldDrumHooks();
