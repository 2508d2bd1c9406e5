#include "player/instruments/instrument_hooks.h"

#include "player/instruments/accordion.h"
#include "player/instruments/bowed_strings.h"
#include "player/instruments/bagpipe.h"
#include "player/instruments/brass_section.h"
#include "player/instruments/corner_winds.h"
#include "player/instruments/drum_kit.h"
#include "player/instruments/effect_props.h"
#include "player/instruments/guitar_bass.h"
#include "player/instruments/harp.h"
#include "player/instruments/koto_kalimba.h"
#include "player/instruments/mallets.h"
#include "player/instruments/music_box.h"
#include "player/instruments/ocarina.h"
#include "player/instruments/piano.h"
#include "player/instruments/recorder.h"
#include "player/instruments/saxophones.h"
#include "player/instruments/trombone.h"
#include "player/instruments/tubular_bells.h"
#include "player/instruments/valved_brass.h"
#include "player/instruments/woodwinds.h"
#include "player/instruments/world_drums.h"
#include "player/instruments/world_strings.h"
#include "player/instruments/stage_sections.h"

void installInstrumentHooks() {
    installPianoHooks();
    installDrumKitHooks();
    installMalletHooks();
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
