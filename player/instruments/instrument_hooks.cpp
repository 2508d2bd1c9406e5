/*
 * Connects the instrument families to the tick through one installer call each. The piano's and
 * accordion's installers show the pattern: each stores its update function in a bandHooks.update
 * slot and registers a reset for its motion arrays.
 */
#include "player/instruments/instrument_hooks.h"

#include "player/instruments/brass/brass_section.h"
#include "player/instruments/brass/trombone.h"
#include "player/instruments/brass/valved_brass.h"
#include "player/instruments/effects/effect_props.h"
#include "player/instruments/keyboards/accordion.h"
#include "player/instruments/keyboards/piano.h"
#include "player/instruments/percussion/drum_kit.h"
#include "player/instruments/percussion/mallets.h"
#include "player/instruments/percussion/music_box.h"
#include "player/instruments/percussion/tubular_bells.h"
#include "player/instruments/percussion/world_drums.h"
#include "player/instruments/small_winds/corner_winds.h"
#include "player/instruments/small_winds/ocarina.h"
#include "player/instruments/small_winds/recorder.h"
#include "player/instruments/strings/bowed_strings.h"
#include "player/instruments/strings/guitar_bass.h"
#include "player/instruments/strings/harp.h"
#include "player/instruments/strings/stage_sections.h"
#include "player/instruments/woodwinds/saxophones.h"
#include "player/instruments/woodwinds/woodwinds.h"
#include "player/instruments/world/bagpipe.h"
#include "player/instruments/world/koto_kalimba.h"
#include "player/instruments/world/world_strings.h"

// The piano and accordion updates go into slots picked by their own kUpdate index, so their place
// in this list does not decide which slot they get. Leaving out either call would leave that
// family's update and reset unregistered, and its keys would stay still.
void installInstrumentHooks() {
    installPianoHooks();
    installDrumKitHooks();
    installMalletHooks();
    // Covers two families: the guitars' and the basses' updates, with one reset for both.
    installGuitarBassHooks();
    installCornerWindHooks();
    installOcarinaHooks();
    installRecorderHooks();
    installTubularBellsHooks();
    installMusicBoxHooks();
    installBowedStringHooks();
    installWorldDrumHooks();
    installStageSectionHooks();
    installBrassSectionHooks();
    installTromboneHooks();
    installValvedBrassHooks();
    installSaxophoneHooks();
    installHarpHooks();
    installAccordionHooks();
    installEffectPropHooks();
    installWorldStringHooks();
    installKotoKalimbaHooks();
    installWoodwindHooks();
    installBagpipeHooks();
}
