// The guitar and the electric bass: every note is given a string and a fret, a finger is drawn on
// the fretboard at that fret, the part of the string below the finger vibrates while the note
// sounds and the part above it stays still. The guitar chooses strings and frets for a chord with
// a small search that keeps the hand near its last position; the bass takes the lowest free fret.
// Both show from their first queued note until 1000 ticks after their last activity.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/music/band_state.h"

constexpr int kFrettedRows = 88;       // key rows: MIDI note − 21
constexpr int kGuitarStrings = 6;
constexpr int kBassStrings = 4;
constexpr int kFrets = 23;             // fret indexes 0..22: fret values 1 (open) .. 23
constexpr int kMaxGuitarNewNotes = 6;  // notes that get a string when they start on one tick

// The strings of one guitar or bass, beside its record (same index).
struct FrettedStrings {
    // Music time the row's last note still sounds. Tick thread only (and the per-song reset).
    int32_t hold[kFrettedRows];
    // String 1..6 (1..4) that plays the row's note; 0 = none. Tick thread only.
    int32_t noteString[kFrettedRows];
    // Fret value held on each string: 0 idle, 1 open string sounding, 2..23 stopped at fret
    // 1..22. Tick thread writes; main thread reads (draw).
    std::atomic<int16_t> stringFret[kGuitarStrings];
    // Lowest fret value of the last chosen fingering (guitar only). Tick thread only.
    int16_t handPosition;
};
// Every guitar's and bass's strings, indexed like guitarInstances and bassInstances.
extern FrettedStrings guitarStrings[kMaxInstances];
extern FrettedStrings bassStrings[kMaxInstances];

// The guitar's fingering search for the rows that start on one tick (at most six, in order):
// frees a string already holding one of these very notes, then tries six fingerings, keeps the
// one that sounds most notes on the fewest neighbouring strings nearest the hand with the
// narrowest stretch, and puts it on the strings. Tick thread.
void fingerGuitarChord(FrettedStrings& guitar, const int* rows, int count);
// The bass's choice for a row that starts: the lowest fret, then the lowest string, that is free
// and sounds the row. Tick thread.
void fingerBassNote(FrettedStrings& bass, int row);

// The tick's updates: count every guitar's (bass's) queue down, start, finger and end notes, and
// show or hide each instrument. True when any slot was pending at the start of the tick.
bool updateGuitars(int32_t now);
bool updateBasses(int32_t now);
// Every string idle, every hold and hand position 0 (per-song reset; main thread, tick stopped).
void resetFrettedStrings();
// Draw every visible guitar (bass), each further one 5 units right and back; publish the drawn
// count for the floor shadows. Main thread, model-view placed at the family's place.
void drawGuitars();
void drawBasses();
// Puts both updates and their reset into the tick's hooks (start-up, before the timer runs).
void installGuitarBassHooks();
