// Whether the instrument a close-up view features still has notes queued; the automatic camera
// leaves a close-up once its instrument has none. Read on the tick thread.
#pragma once

#include "player/core/camera.h"

// Some visible piano instance has a pending slot.
bool pianoHasQueuedNotes();
// The drum kit is active and some drumQueue slot is pending.
bool drumKitHasQueuedNotes();
// Some visible bass instance has a pending slot.
bool bassHasQueuedNotes();
// Some visible guitar instance has a pending slot.
bool guitarHasQueuedNotes();
// The test for instrument (false for None).
bool featuredInstrumentBusy(FeaturedInstrument instrument);
