#include "player/core/featured_instruments.h"

bool pianoHasQueuedNotes() { return false; }
bool drumKitHasQueuedNotes() { return false; }
bool bassHasQueuedNotes() { return false; }
bool guitarHasQueuedNotes() { return false; }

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
