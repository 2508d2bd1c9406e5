// The guitar and the electric bass: every note is given a string and a fret, a finger is drawn on
// the fretboard at that fret, the part of the string below the finger vibrates while the note
// sounds and the part above it stays still. The guitar chooses strings and frets for a chord with
// a small search that keeps the hand near its last position; the bass takes the lowest free fret.
// Both show from their first queued note until 1000 ticks after their last activity.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/core/countdown.h"
#include "player/instruments/strings/stopped_strings.h"
#include "player/music/band_state.h"

class Model;

constexpr int kFrettedRows = 88;       // key rows: MIDI note − 21 (the most any fretted kind has)
constexpr int kGuitarStrings = 6;
constexpr int kBassStrings = 4;
constexpr int kMaxFrettedStrings = 7;  // the most strings a fretted instrument has (the sitar's)
constexpr int kFrets = 23;             // fret indexes 0..22: fret values 1 (open) .. 23
constexpr int kMaxGuitarNewNotes = 6;  // notes that get a string when they start on one tick

// Where the strings lie on the guitar's and the bass's body: each string's x at its top (at y top)
// and at its bottom (at y bottom), its lean about z in degrees, and the string length between.
constexpr float kGuitarXTop[kGuitarStrings] = {-0.927f, -0.565f, -0.21f, 0.1975f, 0.563f, 0.888f};
constexpr float kGuitarXBottom[kGuitarStrings] = {-1.545f, -0.922f, -0.344f, 0.26f, 0.842f, 1.446f};
constexpr float kGuitarAngle[kGuitarStrings] = {-1.035f, -0.6f, -0.23f, 0.0965f, 0.455f, 0.915f};
constexpr float kGuitarYTop = 16.595f, kGuitarYBottom = -18.099f, kGuitarLength = 34.7f;
constexpr float kBassXTop[kBassStrings] = {-0.829f, -0.306f, 0.203f, 0.714f};
constexpr float kBassXBottom[kBassStrings] = {-1.87f, -0.855f, 0.342f, 1.365f};
constexpr float kBassAngle[kBassStrings] = {-1.28f, -0.68f, 0.172f, 0.81f};
constexpr float kBassYTop = 19.492f, kBassYBottom = -26.6f, kBassLength = 46.081f;

// The strings of one fretted instrument, beside its record (same index).
struct FrettedStrings {
    // Music time the row's last note still sounds. Tick thread only (and the per-song reset).
    int32_t hold[kFrettedRows];
    // String 1..n that plays the row's note; 0 = none. Tick thread only.
    int32_t noteString[kFrettedRows];
    // Fret value held on each string: 0 idle, 1 open string sounding, 2..23 stopped at fret
    // 1..22. Tick thread writes; main thread reads (draw).
    std::atomic<int16_t> stringFret[kMaxFrettedStrings];
    // Lowest fret value of the last chosen fingering (chord-fingered kinds). Tick thread only.
    int16_t handPosition;
    // 1 when a note starts, falling by 0.05 each tick to 0: the stroke of a plectrum. Tick thread
    // writes; main thread reads.
    std::atomic<float> pluck;
    void clear();
};
// Every guitar's and bass's strings, indexed like guitarInstances and bassInstances.
extern FrettedStrings guitarStrings[kMaxInstances];
extern FrettedStrings bassStrings[kMaxInstances];

// Which key row each string of an instrument sounds at each stop.
struct FretBoard {
    int strings;                      // 1..kMaxFrettedStrings
    const int16_t* base;              // key row of each open string
    const int8_t* stops = nullptr;    // stops (fret indexes) of each string; null: kFrets each
    const int8_t* nutFret = nullptr;  // neck fret under each string's own nut; null: 0 each
    // The fret index at which string s sounds row, or -1 when it cannot.
    int fretIndexOf(int s, int row) const {
        const int f = row - base[s];
        return f >= 0 && f < (stops ? stops[s] : kFrets) ? f : -1;
    }
    // A fret value of string s counted from the main nut (for the hand's reach).
    int neckValue(int s, int v) const { return v > 1 && nutFret ? v + nutFret[s] : v; }
};

// The chord search for the rows that start on one tick (at most one per string, in order): frees
// a string already holding one of these very notes, then tries one fingering per string (each
// trying the strings from its own round), keeps the one that sounds most notes on the fewest
// neighbouring strings nearest the hand with the narrowest stretch, and puts it on the strings.
// Tick thread.
void fingerChord(const FretBoard& board, FrettedStrings& strings, const int* rows, int count);
// The guitar's search (fingerChord on the guitar's board).
void fingerGuitarChord(FrettedStrings& guitar, const int* rows, int count);
// The bass's choice for a row that starts: the lowest fret, then the lowest string, that is free
// and sounds the row. Tick thread.
void fingerBassNote(FrettedStrings& bass, int row);

// The update every fretted kind shares: holds run down and free their strings, strings whose
// note fell silent are freed, the queue counts down; startNote(strings, row) is called for every
// note that starts, then afterQueue(strings) once per instance. An instance is kept shown while a
// slot is still pending or a hold still runs. True when any slot was pending. Tick thread.
template <class Record, class StartNote, class AfterQueue>
bool updateFretted(InstanceArray<Record>& instances, FrettedStrings* all, const FretBoard& board, int32_t now,
                   StartNote startNote, AfterQueue afterQueue) {
    const int32_t elapsed = elapsedSince(now);
    bool result = false;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        Record& record = instances[i];
        FrettedStrings& strings = all[i];
        RowScan scan(record.rowFlags);
        bool busy =
            runStringHolds(strings.hold, strings.noteString, strings.stringFret, Record::rows, elapsed, scan).busy;
        freeSilentStrings(strings.hold, strings.noteString, strings.stringFret, board.base, board.strings);
        if (countDownStringQueue(record, scan, strings.hold, elapsed, busy, [&](int row) { startNote(strings, row); }))
            result = true;
        afterQueue(strings);
        if (busy)
            markActive(record);
        else
            idleStep(record);
    }
    return result;
}
// The update of a chord-fingered kind: the notes starting on one tick (one per string at most;
// further ones sound without a string) are fingered together; a start sets the pluck to 1.
template <class Record>
bool updateChordFretted(InstanceArray<Record>& instances, FrettedStrings* all, const FretBoard& board, int32_t now) {
    int newRows[kMaxFrettedStrings];
    int newCount = 0;
    return updateFretted(
        instances, all, board, now,
        [&](FrettedStrings& strings, int row) {
            strings.pluck.store(1.0f, std::memory_order_relaxed);
            if (newCount < board.strings) newRows[newCount++] = row;
        },
        [&](FrettedStrings& strings) {
            if (newCount > 0) fingerChord(board, strings, newRows, newCount);
            newCount = 0;
            const float pluck = strings.pluck.load(std::memory_order_relaxed);
            if (pluck > 0.0f) strings.pluck.store(pluck > 0.05f ? pluck - 0.05f : 0.0f, std::memory_order_relaxed);
        });
}

// The tick's updates: count every guitar's (bass's) queue down, start, finger and end notes, and
// show or hide each instrument. True when any slot was pending at the start of the tick.
bool updateGuitars(int32_t now);
bool updateBasses(int32_t now);
// Every string idle, every hold and hand position 0 (per-song reset; main thread, tick stopped).
void resetFrettedStrings();

// How one fretted instrument is drawn: where its strings lie on its body, and its models.
struct FrettedLook {
    int strings;
    float yTop, yBottom;          // nut and saddle ends of the strings
    const float* xTop;            // per string
    const float* xBottom;
    const float* angle;           // degrees about z, per string
    const float* upperShare;      // by fret index: the share of the string's length above the finger
    float length;                 // string length, nut to saddle
    float modelLength;            // length of the string models (scaled to each string's length)
    const float* ownLength;       // per string, for strings whose nut lies up the neck; null: length
    Model* body;                  // its first material serves every piece
    Model* finger;
    Model* still[kMaxFrettedStrings];
    Model* vibrating[kMaxFrettedStrings][5];   // by vibrationPhase
};
// What an instrument draws besides its strings, per instance, in the instance's place under the
// body's material: extra(strings, phase).
using FrettedExtra = void (*)(const FrettedStrings& strings, int phase);
// Draws every visible instance of a fretted kind, each further one 5 units right and back, and
// returns how many were drawn. Main thread, model-view at the family's place.
int16_t drawFretted(InstanceArrayBase& instances, const FrettedStrings* all, const FrettedLook& look,
                    FrettedExtra extra = nullptr);
// Draw every visible guitar (bass); publish the drawn count for the floor shadows. Main thread,
// model-view placed at the family's place.
void drawGuitars();
void drawBasses();
// Puts both updates and their reset into the tick's hooks (start-up, before the timer runs).
void installGuitarBassHooks();
