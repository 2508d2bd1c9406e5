// The three sections on the stage ring: the string ensemble (twelve upright stage strings, each
// with its own bow), the pizzicato strings (twelve shorter strings that twang when plucked) and
// the choir (twelve singers who rise while their note sounds). Each figure stands for one pitch
// class, row 0 = A .. row 11 = G sharp, whatever the octave.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/music/band_state.h"

constexpr int kSectionRows = 12;
// Ticks a plucked string twangs, however long its note is.
constexpr int16_t kPluckTicks = 24;
// The vibrating-string frame (0..4) shown at 24 − pluck count.
constexpr int16_t kPluckFrames[kPluckTicks] = {2, 1, 0, 3, 4, 3, 0, 1, 2, 1, 0, 3,
                                               4, 3, 0, 1, 0, 3, 0, 1, 0, 3, 0, 1};

// The three kinds share one record shape: 12 rows of note slots, no velocities.
using SectionInstance = InstrumentInstance<kSectionRows, false>;

// The notes sounding in each section's rows (hold and length, r = hold / length), indexed like
// the kind's instance array.
extern HeldNotes<kSectionRows> ensembleHeld[kMaxInstances];
extern HeldNotes<kSectionRows> pizzicatoHeld[kMaxInstances];
extern HeldNotes<kSectionRows> choirHeld[kMaxInstances];

// The twang of one pizzicato section's strings, beside its record (same index).
struct PluckCounts {
    // Ticks of twang left on the row, 24 at a pluck, 0 when still. Tick thread writes (and the
    // per-song reset); main thread reads (draw).
    std::atomic<int16_t> left[kSectionRows];
};
extern PluckCounts pizzicatoPlucks[kMaxInstances];

// The vibrating-string frame a plucked row shows, or -1 when it stands still.
int pluckFrame(const PluckCounts& plucks, int row);

// The tick's updates: count every section's queued notes down, start and run the rows' notes
// (the pizzicato strings also count their twang down), show or hide each section. True when a
// slot was pending or a row still sounded.
bool updateStringEnsembles(int32_t now);
bool updatePizzicatoStrings(int32_t now);
bool updateChoirs(int32_t now);
// Every row of every section silent and still (per-song reset; main thread while the tick does
// not run).
void resetSectionRows();

// The draws: every visible section's twelve figures on the ring at their angles, each further
// section of a kind placed by the number already drawn. Main thread, no placement of their own.
void drawStringEnsembles();
void drawPizzicatoStrings();
void drawChoirs();

// Puts the three updates and their reset into the tick's hooks (start-up, before the timer runs).
void installStageSectionHooks();
