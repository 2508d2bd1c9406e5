// The string bookkeeping the guitar, the bass and the bowed strings share: per key row a hold and
// the string playing it, per string a stop value (0 idle, 1 open string sounding, v ≥ 2 stopped at
// fret or position v − 1), and the key row each string sounds at its lowest stop (its base). All
// of it runs on the tick thread; the draws read only the stop values.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/core/countdown.h"

// What the holds did on one tick.
struct StringHoldStep {
    bool sounding = false;   // a hold was running at the start of the tick
    bool busy = false;       // a hold still runs after it
};

// Runs every row's hold down by elapsed; a note whose hold ends (or that an event ended: scan is
// the record's RowScan of this tick) frees its string.
inline StringHoldStep runStringHolds(int32_t* hold, int32_t* noteString, std::atomic<int16_t>* stop, int rows,
                                     int32_t elapsed, const RowScan& scan) {
    StringHoldStep result;
    for (int row = 0; row < rows; ++row) {
        releaseHold(hold[row], scan, row);
        const HoldStep step = runHold(hold[row], elapsed);
        result.sounding = result.sounding || step.running;
        if (step.ended) {
            if (noteString[row] > 0) stop[noteString[row] - 1].store(0, std::memory_order_relaxed);
            noteString[row] = 0;
        } else if (step.running) {
            result.busy = true;
        }
    }
    return result;
}

// Frees every string whose note has no hold left (that row's hold and string are cleared too).
// Returns the strings still in use.
inline int freeSilentStrings(int32_t* hold, int32_t* noteString, std::atomic<int16_t>* stop, const int16_t* base,
                             int strings) {
    int inUse = 0;
    for (int s = 0; s < strings; ++s) {
        const int v = stop[s].load(std::memory_order_relaxed);
        if (v <= 0) continue;
        const int row = v - 1 + base[s];
        if (hold[row] < 1) {
            hold[row] = 0;
            noteString[row] = 0;
            stop[s].store(0, std::memory_order_relaxed);
        } else {
            ++inUse;
        }
    }
    return inUse;
}

// Counts every pending slot of a record down; a note that starts moves its length into the row's
// hold and calls onStart(row). stillPending is set when a slot stays pending. True when any slot
// was pending. scan is the record's RowScan of this tick.
template <class Record, class OnStart>
bool countDownStringQueue(Record& record, RowScan& scan, int32_t* hold, int32_t elapsed, bool& stillPending,
                          OnStart&& onStart) {
    bool result = false;
    for (int row = 0; row < Record::rows; ++row) {
        const RowCountdown slots = countDownRow(record, scan, row, elapsed, [&](int slot) {
            hold[row] = takeNoteLength(record.noteLength[row][slot]);
            onStart(row);
        });
        result = result || slots.pending;
        stillPending = stillPending || slots.stillPending;
    }
    return result;
}

// Puts the row's note on the first free string at the lowest stop (then the lowest string) that
// sounds it, of stops 0..stops − 1; no free string leaves the note without one.
inline void takeLowestFreeStop(int32_t* noteString, std::atomic<int16_t>* stop, const int16_t* base, int strings,
                               int stops, int row) {
    for (int p = 0; p < stops; ++p)
        for (int s = 0; s < strings; ++s)
            if (stop[s].load(std::memory_order_relaxed) == 0 && row - base[s] == p) {
                stop[s].store(static_cast<int16_t>(p + 1), std::memory_order_relaxed);
                noteString[row] = s + 1;
                return;
            }
}
