/*
 * Tells whether an instrument still has a note waiting by scanning start countdowns, where a value
 * above 0 means pending. Piano, bass and guitar share one template over their instance arrays,
 * while the drum kit has a single queue of its own. The scans only load, so they leave the
 * countdowns as they are, and they stop at the first pending slot.
 */
#include "player/core/featured_instruments.h"

#include "player/music/band_state.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// True when some visible instance of the array has a pending slot.
template <class Record>
bool anyVisibleInstancePending(const InstanceArray<Record>& instances) {
    int count = instances.count();
    for (int i = 0; i < count; ++i) {
        const Record& record = instances[i];
        // A hidden instance is passed over even if its slots are pending.
        if (record.visible.load(relaxed) != 1) continue;
        for (int row = 0; row < Record::rows; ++row)
            for (int slot = 0; slot < kSlotsPerRow; ++slot)
                if (record.startCountdown[row][slot].load(relaxed) > 0) return true;
    }
    return false;
}
}  // namespace

bool pianoHasQueuedNotes() { return anyVisibleInstancePending(pianoInstances); }
bool bassHasQueuedNotes() { return anyVisibleInstancePending(bassInstances); }
bool guitarHasQueuedNotes() { return anyVisibleInstancePending(guitarInstances); }

bool drumKitHasQueuedNotes() {
    // The kit has no instances, so this flag stands in for the visible test.
    if (drumKitActive.load(relaxed) != 1) return false;
    for (int note = 0; note < kDrumRows; ++note)
        for (int slot = 0; slot < kSlotsPerRow; ++slot)
            if (drumQueue.startCountdown[note][slot].load(relaxed) > 0) return true;
    return false;
}

bool featuredInstrumentBusy(FeaturedInstrument instrument) {
    switch (instrument) {
        case FeaturedInstrument::Piano: return pianoHasQueuedNotes();
        case FeaturedInstrument::DrumKit: return drumKitHasQueuedNotes();
        case FeaturedInstrument::Bass: return bassHasQueuedNotes();
        case FeaturedInstrument::Guitar: return guitarHasQueuedNotes();
        case FeaturedInstrument::None: return false;
    }
    return false;
}
