/*
 * Runs the notes of the harps on the tick and draws the strings from the result. The update moves
 * each starting note's length into its string's hold and runs the holds down; the draw picks a
 * vibrating or still model by whether that hold is above 0. The holds are relaxed atomics, since
 * the two sides run on different threads.
 */
#include "player/instruments/strings/harp.h"

#include <GL/gl.h>

#include "player/core/countdown.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/common/drawn_counts.h"
#include "player/instruments/models.h"

HarpStrings harpStrings[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
// Each further harp stands this far to the right of the one before, in its own frame.
constexpr float kHarpStep = 16.0f;
}  // namespace

bool updateHarps(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    return updateEachInstance(harpInstances, [&](int i, HarpInstance& harp) {
        HarpStrings& strings = harpStrings[i];
        // A pending note keeps the harp shown and is activity, whether or not it starts now.
        RowScan scan(harp.rowFlags);
        bool busy = countDownQueue(harp, scan, elapsed,
                                   [&](int row, int, int32_t length) { strings.hold[row].store(length, relaxed); });
        // Runs after the queue, so a note starting on this tick already loses elapsed from its
        // hold.
        for (int row = 0; row < kHarpStrings; ++row) {
            releaseHold(strings.hold[row], scan, row);
            const HoldStep step = runHold(strings.hold[row], elapsed);
            // A hold that ends on this tick no longer counts as activity.
            if (step.running && !step.ended) busy = true;
        }
        return busy;
    });
}

void resetHarpStrings() {
    for (HarpStrings& strings : harpStrings)
        for (auto& hold : strings.hold) hold.store(0, relaxed);
}

void installHarpHooks() {
    bandHooks.update[kUpdateHarp] = &updateHarps;
    addInstrumentReset(&resetHarpStrings);
}

void drawHarps() {
    if (models == nullptr) return;
    HarpModels& m = models->harp;
    int phase = vibrationPhase.load(relaxed);
    // Keeps the index within the five vibrating models.
    if (phase < 0 || phase > 4) phase = 0;
    int16_t drawn = 0;
    const int count = harpInstances.count();
    for (int i = 0; i < count; ++i) {
        // A hidden harp leaves no gap: with harps 0 and 2 visible, they stand at 0 and 16.
        if (harpInstances[i].visible.load(relaxed) != 1) continue;
        m.harp.draw();
        for (int r = 0; r < kHarpStrings; ++r) {
            const int colour = harpStringColour[r];
            glPushMatrix();
            glTranslatef(0.0f, harpStringY[r], harpStringZ[r]);
            glRotatef(kHarpStringLean, 1.0f, 0.0f, 0.0f);
            // Applied to the model first, so the stretch follows the string's own length before it
            // leans.
            glScalef(1.0f, harpStringScale[r], 1.0f);
            if (harpStrings[i].hold[r].load(relaxed) > 0)
                m.stringPlaying[phase][colour].draw();
            else
                m.string[colour].draw();
            glPopMatrix();
        }
        glTranslatef(kHarpStep, 0.0f, 0.0f);   // no push per harp: the steps add up
        ++drawn;
    }
    harpDrawnCount = drawn;
}
