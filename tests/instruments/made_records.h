// Records made by hand in tests the way the note tool makes them on a patch: with what the
// instruments keep beside a record (a blowing instrument's puff rings), then published.
#pragma once

#include "player/instruments/instrument_hooks.h"
#include "player/music/band_state.h"

// Makes and publishes the next record of instances; false when the array is full. Installs the
// instrument hooks first (they say what is made beside a record).
template <class Record>
bool makeRecord(InstanceArray<Record>& instances) {
    installInstrumentHooks();
    if (!instances.prepareNext()) return false;
    instances.publishNext();
    return true;
}
