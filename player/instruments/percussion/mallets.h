// The mallet instruments: xylophone, glockenspiel, vibraphone and marimba, one 88-bar instrument
// per channel (the bar texture tells the sub-type apart). Shortly before a note a mallet swings
// down over its bar and its small hit shadow grows; when the note sounds the bar dips by the
// strike's displacement, recovers, and the mallet rises away. Further instruments stand behind
// and beside the drawn ones; the legs stand once under the first.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/music/band_state.h"

constexpr int kMalletBars = 88;

// The motion of one mallet instrument's bars, beside its record in malletsInstances (same index).
struct MalletBars {
    // Strike displacement of the bar, 0 at rest. Tick thread writes; main thread reads (draw).
    std::atomic<float> displacement[kMalletBars];
    // Music time the bar's last struck note still sounds. Tick thread only (and the reset).
    int32_t hold[kMalletBars];
};
// Every mallet instrument's bars, indexed like malletsInstances.
extern MalletBars malletBars[kMaxInstances];

// The tick's mallet update: counts queued notes down, strikes bars, lets them recover, and shows
// or hides each instrument. True when a note was pending or a bar recovered after its note.
bool updateMallets(int32_t now);
// Every bar of every instrument at rest (per-song reset).
void resetMalletBars();
// Draws every visible mallet instrument, stacked over the drawn ones only, and the legs once;
// publishes the drawn count for the next frame's shadows. Main thread, model-view at the group.
void drawMallets();
// Puts the mallet update and its reset into the tick's hooks (start-up).
void installMalletHooks();
