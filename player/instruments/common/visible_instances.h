// Walking the instances a family draws: the visible ones, numbered in drawing order, so that each
// further instrument takes the next place of its group. Main thread.
#pragma once

#include <atomic>

#include "player/music/band_state.h"

// Calls draw(index, record, place) for every visible record of a kind, place counting the visible
// ones from 0. Returns how many were drawn.
template <class Record, class Draw>
int forEachVisible(InstanceArray<Record>& instances, Draw&& draw) {
    int place = 0;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        Record& record = instances[i];
        if (record.visible.load(std::memory_order_relaxed) != 1) continue;
        draw(i, record, place);
        ++place;
    }
    return place;
}
