// The strike-and-release step shared by the struck instruments with twelve pitch-class rows
// (tubular bells, music box, orchestral and world drums): the held-note slot and hold steps, and
// at every start a strike that sets the row's displacement from the note's velocity; the
// displacement then sinks back by the mallet instruments' rule. Also the instance loop of every
// struck kind, the mallet instruments' too. Tick thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/instruments/percussion/mallet_swing.h"

// What one row, or a whole instance, did on this tick.
struct StruckStep {
    bool active = false;   // a slot was pending, a note still sounds, or a row recovered after its note
    bool busy = false;     // the instance stays shown: pending, sounding, or still moving
    void add(const StruckStep& other) {
        active = active || other.active;
        busy = busy || other.busy;
    }
};

// One row's step. For every slot that starts, displacement[row] takes the strike of its velocity
// and onStrike(slot, velocity) is called (strike energy, swing, pins). scan is the record's RowScan.
template <class Record, int Rows, class OnStrike>
StruckStep struckRowStep(Record& record, RowScan& scan, HeldNotes<Rows>& held, std::atomic<float>* displacement,
                         int row, int32_t elapsed, OnStrike&& onStrike) {
    StruckStep step;
    const HeldSlotStep slots = heldSlotStep(record, scan, held, row, elapsed, [&](int slot) {
        const int velocity = record.slotVelocity[row][slot].load(std::memory_order_relaxed);
        displacement[row].store(strikeDisplacement(velocity), std::memory_order_relaxed);
        onStrike(slot, velocity);
    });
    const HoldStep hold = heldHoldStep(held, row, elapsed, false);
    const bool sounding = hold.running && !hold.ended;
    const DisplacementStep sink = decayDisplacement(displacement[row], hold.running);
    step.active = slots.pending || sounding || sink.released;
    step.busy = slots.pending || sounding || sink.moving;
    return step;
}

// Runs a struck kind's update over every published record: step(index, record) returns what the
// record did; a busy record is shown, a quiet one takes its idle step. True when any was active.
template <class Record, class Step>
bool updateStruckInstances(InstanceArray<Record>& instances, Step&& step) {
    bool any = false;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        Record& record = instances[i];
        const StruckStep did = step(i, record);
        if (did.busy)
            markActive(record);
        else
            idleStep(record);
        if (did.active) any = true;
    }
    return any;
}
