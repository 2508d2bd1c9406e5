// The held-note update shared by the brass, the saxophones, the small winds and the tubular bells:
// a pending slot counts down and, when it starts, its length becomes the row's hold and length (a
// later start on the same row replaces the sounding note); the hold then runs down by the music
// time that passed. A pending slot or a running hold keeps the instance shown.
//
// The hold and length of each row live beside the kind's records (same index), like every other
// per-instance state of the instruments: the tick thread writes them, the main thread reads them
// to pose the instrument (r = hold / length), and the per-song reset clears them.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/core/countdown.h"
#include "player/music/band_state.h"

// The sounding notes of one instance with Rows key rows.
template <int Rows>
struct HeldNotes {
    static constexpr int rows = Rows;
    // Music time left of the note sounding on the row, 0 = silent. Tick writes; main reads.
    std::atomic<int32_t> hold[Rows];
    // Full length of that note, set with the hold at its start. Tick writes; main reads.
    std::atomic<int32_t> length[Rows];
    // The row that sounded most recently (kinds that keep it). Tick writes; main reads.
    std::atomic<int16_t> lastRow;

    void clear() {
        for (int row = 0; row < Rows; ++row) {
            hold[row].store(0, std::memory_order_relaxed);
            length[row].store(0, std::memory_order_relaxed);
        }
        lastRow.store(0, std::memory_order_relaxed);
    }
    // r = hold / length: 1 at the attack, falling towards 0 as the note runs out; 0 when the row
    // is silent (hold below 1).
    float ratio(int row) const {
        const int32_t h = hold[row].load(std::memory_order_relaxed);
        const int32_t l = length[row].load(std::memory_order_relaxed);
        if (h < 1 || l < 1) return 0.0f;
        return static_cast<float>(h) / static_cast<float>(l);
    }
    // True while the row's hold is 1 or more (the draw's test for a sounding row).
    bool sounding(int row) const { return hold[row].load(std::memory_order_relaxed) >= 1; }
};

// What the slot step did on one row.
struct HeldSlotStep {
    bool pending = false;   // some slot was pending at the start of the tick (the starting one too)
    int started = 0;        // slots that started on this tick
    int16_t nearest = 0;    // smallest countdown still pending after this tick, 0 = none
};

// What a kind does besides, when one of its slots starts: nothing.
struct IgnoreStart {
    void operator()(int /*slot*/) const {}
};

// The slot step of one row: counts every pending slot down by elapsed; a slot that runs out
// starts its note (hold and length become its length, the slot is freed), then onStart(slot) is
// called while the slot still holds the note's velocity (struck kinds strike there). It also
// reports the nearest note still pending (the trombone's slide travels towards it). scan is the
// record's RowScan of this tick.
template <class Record, int Rows, class OnStart = IgnoreStart>
HeldSlotStep heldSlotStep(Record& record, RowScan& scan, HeldNotes<Rows>& held, int row, int32_t elapsed,
                          OnStart&& onStart = {}) {
    static_assert(Record::rows == Rows, "the held notes must have the record's rows");
    HeldSlotStep step;
    // A note an event ended runs out on this tick's hold step (unless a note starting now replaces it).
    releaseHold(held.hold[row], scan, row);
    step.pending = countDownRow(
                       record, scan, row, elapsed,
                       [&](int slot) {
                           const int32_t length = takeNoteLength(record.noteLength[row][slot]);
                           held.length[row].store(length, std::memory_order_relaxed);
                           held.hold[row].store(length, std::memory_order_relaxed);
                           ++step.started;
                           onStart(slot);
                       },
                       [&](int16_t left) {
                           if (step.nearest == 0 || left < step.nearest) step.nearest = left;
                       })
                       .pending;
    return step;
}

// The hold step of one row: a running hold (above 0) records the row as the last one when
// keepLastRow, and runs down by elapsed; below 1 it becomes 0. running = it was above 0,
// ended = it ran out on this tick; the row still sounds when running and not ended.
template <int Rows>
HoldStep heldHoldStep(HeldNotes<Rows>& held, int row, int32_t elapsed, bool keepLastRow) {
    if (keepLastRow && held.hold[row].load(std::memory_order_relaxed) > 0)
        held.lastRow.store(static_cast<int16_t>(row), std::memory_order_relaxed);
    return runHold(held.hold[row], elapsed);
}

// Both steps for every row of one record; true when the instance is busy (a slot was pending or
// a note still sounds after this tick).
template <class Record, int Rows>
bool heldNotesStep(Record& record, HeldNotes<Rows>& held, int32_t elapsed, bool keepLastRow) {
    bool busy = false;
    RowScan scan(record.rowFlags);
    for (int row = 0; row < Rows; ++row) {
        if (heldSlotStep(record, scan, held, row, elapsed).pending) busy = true;
        const HoldStep hold = heldHoldStep(held, row, elapsed, keepLastRow);
        if (hold.running && !hold.ended) busy = true;
    }
    return busy;
}

// The whole held-note update of a kind: every record's steps, then shown while busy, or its idle
// step when quiet. heldOf[i] belongs to record i. True when any instance was busy.
template <class Record, int Rows>
bool updateHeldNotes(InstanceArray<Record>& instances, HeldNotes<Rows>* heldOf, int32_t now, bool keepLastRow) {
    const int32_t elapsed = elapsedSince(now);
    return updateEachInstance(instances, [&](int i, Record& record) {
        return heldNotesStep(record, heldOf[i], elapsed, keepLastRow);
    });
}

// Clears the held notes of every instance (per-song reset).
template <int Rows>
void clearHeldNotes(HeldNotes<Rows>* heldOf, int count = kMaxInstances) {
    for (int i = 0; i < count; ++i) heldOf[i].clear();
}
