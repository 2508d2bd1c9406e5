// The strike-and-release step shared by the struck instruments with twelve pitch-class rows
// (tubular bells, music box, orchestral and world drums): the held-note slot and hold steps, and
// at every start a strike that sets the row's displacement from the note's velocity; the
// displacement then sinks back by the mallet instruments' rule. Tick thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/instruments/held_note.h"
#include "player/instruments/mallet_swing.h"

// What one row did on this tick.
struct StruckRowStep {
    bool active = false;   // a slot was pending, a note still sounds, or the row recovered after its note
    bool busy = false;     // the instance stays shown: pending, sounding, or still displaced
};

// One row's step. For every slot that starts, displacement[row] takes the strike of its velocity
// and onStrike(slot, velocity) is called (strike energy, swing, pins).
template <class Record, int Rows, class OnStrike>
StruckRowStep struckRowStep(Record& record, HeldNotes<Rows>& held, std::atomic<float>* displacement, int row,
                            int32_t elapsed, OnStrike&& onStrike) {
    StruckRowStep step;
    const HeldSlotStep slots = heldSlotStep(record, held, row, elapsed, [&](int slot) {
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
