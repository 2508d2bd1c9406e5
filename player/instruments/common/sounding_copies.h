// The copies a held-note instrument shows: one copy per sounding row of every visible instance,
// fanned out side by side by the family's draw, or a single resting copy while none of the
// instance's rows sounds. Main thread (draws), reading the held notes the tick writes.
#pragma once

#include <GL/gl.h>

#include <atomic>

#include "player/instruments/common/held_note.h"
#include "player/music/band_state.h"

// One copy to draw.
struct SoundingCopy {
    int record = 0;        // index of the instance record (and of its held notes)
    int instance = 0;      // a: index of the instance among the visible ones drawn so far
    int copy = 0;          // d: index of the copy within its instance, in row order
    int row = 0;           // the sounding row, or the last row that sounded for the resting copy
    float r = 0.0f;        // hold / length of the row: 1 at the attack, towards 0; 0 at rest
    bool resting = false;  // the instance's single copy while nothing sounds
};

// Turns the model-view to one fanned copy: `turn` degrees about y, then up `height` and `out` along
// the turned z, then tilted `tilt` degrees about x (a copy tilts back at its note's attack).
inline void placeFannedCopy(float turn, float height, float out, float tilt) {
    glRotatef(turn, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, height, out);
    glRotatef(tilt, 1.0f, 0.0f, 0.0f);
}

// Calls drawCopy(copy) for every copy of every visible instance, in record order and, within a
// record, in row order. Returns the number of visible instances.
template <class Record, int Rows, class DrawCopy>
int forEachSoundingCopy(InstanceArray<Record>& instances, const HeldNotes<Rows>* held, DrawCopy&& drawCopy) {
    int visible = 0;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        if (instances[i].visible.load(std::memory_order_relaxed) != 1) continue;
        SoundingCopy copy;
        copy.record = i;
        copy.instance = visible;
        for (int row = 0; row < Rows; ++row) {
            if (!held[i].sounding(row)) continue;
            copy.row = row;
            copy.r = held[i].ratio(row);
            drawCopy(copy);
            ++copy.copy;
        }
        if (copy.copy == 0) {
            copy.row = held[i].lastRow.load(std::memory_order_relaxed);
            copy.r = 0.0f;
            copy.resting = true;
            drawCopy(copy);
        }
        ++visible;
    }
    return visible;
}
