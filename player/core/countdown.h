// The countdown convention every instrument update follows: pending slots count down by the music
// time elapsed since the previous tick (16-bit arithmetic) and start below 1, moving their length
// into the row's running hold; holds run down (32-bit) and end below 1; an instance with a pending
// slot or a running hold is active (visible, idle countdown 1000), a quiet visible one counts its
// idle countdown down and hides at 0. All of it runs on the tick thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/core/tick_state.h"
#include "player/music/band_state.h"

// Idle countdown an active instance is given: 1000 ticks, 5 s at the 5 ms tick.
constexpr int16_t kIdleTicks = 1000;

// Watches the band's rows (a live show's report): called on the tick thread when a note starts on
// a row (start true) or an event ends the note sounding on it (start false); queue is the record's
// (or the drum kit's) RowFlags. Null: nothing watches. Set by the main thread before the tick runs.
using RowWatcher = void (*)(const RowFlags* queue, int row, bool start);
inline RowWatcher rowWatcher = nullptr;

// Music time that passed for the band on this tick: now − lastTickTime.
inline int32_t elapsedSince(int32_t now) {
    return now - lastTickTime.load(std::memory_order_relaxed);
}

// A countdown less elapsed, in 16-bit arithmetic (as the queues store it).
inline int16_t countDown16(int16_t countdown, int32_t elapsed) {
    return static_cast<int16_t>(static_cast<uint16_t>(countdown) - static_cast<uint16_t>(elapsed));
}

// Counts a pending slot (its countdown `value` above 0) down: returns what is left, 0 when the
// note starts on this tick (the countdown is then 0).
inline int16_t countDownPending(std::atomic<int16_t>& countdown, int16_t value, int32_t elapsed) {
    value = countDown16(value, elapsed);
    if (value < 1) value = 0;
    countdown.store(value, std::memory_order_relaxed);
    return value;
}

// Counts one slot down if it is pending. Returns true when the note starts on this tick; the
// countdown is then 0. `pending` is set when the slot was pending at all.
inline bool countDownSlot(std::atomic<int16_t>& countdown, int32_t elapsed, bool& pending) {
    const int16_t value = countdown.load(std::memory_order_relaxed);
    if (value <= 0) return false;
    pending = true;
    return countDownPending(countdown, value, elapsed) == 0;
}

// The tick's scan of one note queue on one tick: takes the rows the note tool flagged, tells which
// rows may hold a pending slot, drops the rows found with nothing pending, and keeps the others
// for the next tick when it ends. It also takes the rows whose sounding note an event ended (a
// live note-off): those notes end on this tick. One per queue and tick, on the tick thread.
class RowScan {
public:
    explicit RowScan(RowFlags& flags) : flags_(flags) {
        for (int w = 0; w < RowFlags::kWords; ++w) {
            rows_[w] = flags.take(w);
            released_[w] = flags.takeReleased(w);
        }
    }
    ~RowScan() {
        for (int w = 0; w < RowFlags::kWords; ++w) flags_.keep(w, rows_[w]);
    }
    RowScan(const RowScan&) = delete;
    RowScan& operator=(const RowScan&) = delete;

    // True when the row may hold a pending slot.
    bool mayBePending(int row) const { return (rows_[row >> 6] >> (row & 63)) & 1; }
    // After the row's scan: a row with nothing left pending is not scanned again until it is flagged.
    void settle(int row, bool stillPending) {
        if (!stillPending) rows_[row >> 6] &= ~(uint64_t(1) << (row & 63));
    }
    // True when the note sounding on the row at the start of this tick is to end now.
    bool released(int row) const { return (released_[row >> 6] >> (row & 63)) & 1; }
    // A note started on the row: it replaces the sounding note, whose end is then moot.
    void started(int row) {
        released_[row >> 6] &= ~(uint64_t(1) << (row & 63));
        if (rowWatcher) rowWatcher(&flags_, row, true);
    }
    // The note sounding on the row ends now by an event (for the row watcher).
    void ended(int row) const {
        if (rowWatcher) rowWatcher(&flags_, row, false);
    }

private:
    RowFlags& flags_;
    uint64_t rows_[RowFlags::kWords];
    uint64_t released_[RowFlags::kWords];
};

// What the countdown of one row did on this tick.
struct RowCountdown {
    bool pending = false;        // some slot was pending at the start of the tick (a starting one too)
    bool stillPending = false;   // some slot is still pending after it
};

// What a row's countdown does besides with a slot still pending after this tick: nothing.
struct IgnoreWaiting {
    void operator()(int16_t /*left*/) const {}
};

// Counts down every pending slot of one row of a queue (a record's, or the drum kit's) when the
// queue's scan says the row may hold one; a row that cannot is left alone, as a scan of its slots
// would find nothing there. Calls onStart(slot) for each slot that starts, in slot order, and
// onWaiting(left) with the countdown left of each slot still pending.
template <class Queue, class OnStart, class OnWaiting = IgnoreWaiting>
RowCountdown countDownRow(Queue& queue, RowScan& scan, int row, int32_t elapsed, OnStart&& onStart,
                          OnWaiting&& onWaiting = {}) {
    RowCountdown result;
    if (!scan.mayBePending(row)) return result;
    for (int slot = 0; slot < kSlotsPerRow; ++slot) {
        std::atomic<int16_t>& countdown = queue.startCountdown[row][slot];
        const int16_t value = countdown.load(std::memory_order_relaxed);
        if (value <= 0) continue;
        result.pending = true;
        const int16_t left = countDownPending(countdown, value, elapsed);
        if (left == 0) {
            scan.started(row);
            onStart(slot);
        } else {
            result.stillPending = true;
            onWaiting(left);
        }
    }
    scan.settle(row, result.stillPending);
    return result;
}

// Takes a started slot's length and frees the slot for the note tool.
inline int32_t takeNoteLength(std::atomic<int32_t>& noteLength) {
    return noteLength.exchange(0, std::memory_order_relaxed);
}

// What a running hold did on this tick.
struct HoldStep {
    bool running = false;  // the hold was above 0 (activity)
    bool ended = false;    // it ran out on this tick
};

// Runs a row's hold down by elapsed (32-bit); below 1 it becomes 0 and the note ends.
template <class Hold>
HoldStep runHold(Hold& hold, int32_t elapsed) {
    HoldStep step;
    int32_t value = hold;
    if (value <= 0) return step;
    step.running = true;
    value = static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(elapsed));
    if (value < 1) {
        value = 0;
        step.ended = true;
    }
    hold = value;
    return step;
}
// The same for a hold the draw also reads.
inline HoldStep runHold(std::atomic<int32_t>& hold, int32_t elapsed) {
    int32_t value = hold.load(std::memory_order_relaxed);
    HoldStep step = runHold(value, elapsed);
    if (step.running) hold.store(value, std::memory_order_relaxed);
    return step;
}

// Ends a row's note by an event: when the scan says the note sounding on the row is to end, its
// hold is cut to 1, so that it runs out on this tick's hold step like a note whose length ends
// (a note starting on the row on this tick replaces it instead). Call it before the row's hold
// step, with the record's scan of this tick.
template <class Hold>
void releaseHold(Hold& hold, const RowScan& scan, int row) {
    if (!scan.released(row) || hold <= 1) return;
    hold = 1;
    scan.ended(row);
}
inline void releaseHold(std::atomic<int32_t>& hold, const RowScan& scan, int row) {
    if (!scan.released(row) || hold.load(std::memory_order_relaxed) <= 1) return;
    hold.store(1, std::memory_order_relaxed);
    scan.ended(row);
}

// Marks an instance active: visible, idle countdown back to 1000.
inline void markActive(InstanceHead& head) {
    head.visible.store(1, std::memory_order_relaxed);
    head.idleCountdown.store(kIdleTicks, std::memory_order_relaxed);
}

// The quiet tick of a visible instance: idle countdown − 1, hidden when it falls below 1.
inline void idleStep(InstanceHead& head) {
    if (head.visible.load(std::memory_order_relaxed) != 1) return;
    int16_t left = static_cast<int16_t>(head.idleCountdown.load(std::memory_order_relaxed) - 1);
    if (left < 1) {
        head.idleCountdown.store(0, std::memory_order_relaxed);
        head.visible.store(0, std::memory_order_relaxed);
    } else {
        head.idleCountdown.store(left, std::memory_order_relaxed);
    }
}

// Counts down every pending slot of one record's queue (scan is the record's RowScan of this
// tick). For each slot that starts, calls
// onStart(row, slot, length) with the length taken from the slot (the slot is then free).
// Returns true when any slot was pending.
template <class Record, class OnStart>
bool countDownQueue(Record& record, RowScan& scan, int32_t elapsed, OnStart&& onStart) {
    bool pending = false;
    for (int row = 0; row < Record::rows; ++row)
        if (countDownRow(record, scan, row, elapsed,
                         [&](int slot) { onStart(row, slot, takeNoteLength(record.noteLength[row][slot])); })
                .pending)
            pending = true;
    return pending;
}

// The same with a scan of its own, for a caller that applies no event-ended holds.
template <class Record, class OnStart>
bool countDownQueue(Record& record, int32_t elapsed, OnStart&& onStart) {
    RowScan scan(record.rowFlags);
    return countDownQueue(record, scan, elapsed, onStart);
}

// Runs an update over every published record of a kind: step(index, record) returns the record's
// activity; an active record is marked active, a quiet one takes its idle step. Returns true when
// any record was active.
template <class Record, class Step>
bool updateEachInstance(InstanceArray<Record>& instances, Step&& step) {
    bool any = false;
    int count = instances.count();
    for (int i = 0; i < count; ++i) {
        Record& record = instances[i];
        if (step(i, record)) {
            markActive(record);
            any = true;
        } else {
            idleStep(record);
        }
    }
    return any;
}
