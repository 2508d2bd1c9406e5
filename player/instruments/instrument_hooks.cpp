#include "player/instruments/instrument_hooks.h"

#include "player/instruments/drum_kit.h"
#include "player/instruments/guitar_bass.h"
#include "player/instruments/mallets.h"
#include "player/instruments/piano.h"

void installInstrumentHooks() {
    installPianoHooks();
    installDrumKitHooks();
    installMalletHooks();
    installGuitarBassHooks();
}
