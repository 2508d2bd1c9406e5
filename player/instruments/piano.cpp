/*
 * Turns pending piano notes into key motion, tick by tick. For each instance, a start countdown
 * that runs out presses its key to an angle taken from the velocity and loads the hold; once the
 * hold is zero, the key rises back in fixed steps. Angles and holds sit in pianoKeys under the
 * record's index, and the reset clears them.
 */
#include "player/instruments/piano.h"

#include "player/core/countdown.h"
#include "player/core/tick.h"

PianoKeys pianoKeys[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
}  // namespace

bool updatePianos(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    bool result = false;
    const int count = pianoInstances.count();
    for (int i = 0; i < count; ++i) {
        PianoInstance& piano = pianoInstances[i];
        PianoKeys& keys = pianoKeys[i];
        bool busy = false;
        for (int key = 0; key < kPianoKeys; ++key) {
            for (int slot = 0; slot < kSlotsPerRow; ++slot) {
                bool pending = false;
                // Slots run in index order, so when two start on one tick the later one's angle
                // and length replace the earlier's.
                if (countDownSlot(piano.startCountdown[key][slot], elapsed, pending)) {
                    keys.keyAngle[key].store(pianoKeyAngle(piano.slotVelocity[key][slot].load(relaxed)), relaxed);
                    keys.hold[key] = takeNoteLength(piano.noteLength[key][slot]);
                }
                if (pending) result = busy = true;
            }
            // A sounding note keeps the piano shown but is not activity of the band by itself.
            if (runHold(keys.hold[key], elapsed).running) busy = true;
            float angle = keys.keyAngle[key].load(relaxed);
            // From 2.5 steps the angle goes 1.5, 0.5, 0; that last tick still returns true but no
            // longer sets busy.
            if (angle > 0.0f && keys.hold[key] == 0) {
                result = true;
                angle -= kPianoKeyRiseStep;
                if (angle > 0.0f)
                    busy = true;
                else
                    angle = 0.0f;
                keys.keyAngle[key].store(angle, relaxed);
            }
        }
        if (busy)
            markActive(piano);
        else
            idleStep(piano);
    }
    return result;
}

void resetPianoKeys() {
    // Covers the whole table, not just the instances in use.
    for (PianoKeys& keys : pianoKeys)
        for (int key = 0; key < kPianoKeys; ++key) {
            keys.keyAngle[key].store(0.0f, relaxed);
            keys.hold[key] = 0;
        }
}

void installPianoHooks() {
    bandHooks.update[kUpdatePiano] = &updatePianos;
    addInstrumentReset(&resetPianoKeys);
}
