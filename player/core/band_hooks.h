// What the instruments layer plugs into the tick and the per-song reset: each family's update, the
// drum kit's strike and decay steps, and the resets of state kept outside the band's records. The
// instruments layer fills bandHooks at start-up, on the main thread, before the timer starts; the
// tick thread and the reset read it.
#pragma once

#include <cstdint>

// An instrument update: advances every instance of its kind to music time now (the elapsed time
// is now − lastTickTime); true when any instance had activity on this tick.
using InstrumentUpdate = bool (*)(int32_t now);
// The drum kit's decay step, with step = tickPeriod × 0.25.
using DrumKitDecay = void (*)(float step);
// A drum note whose countdown ran out: the kit strikes note (0..87) with velocity (1..127).
using DrumStrike = void (*)(int note, int velocity);
// A per-song reset of instrument state kept outside the band's records.
using InstrumentReset = void (*)();

// The update slots, in the order the tick calls them.
enum UpdateSlot : int {
    kUpdateAccordion,        // always called; activity not counted
    kUpdateHarp,
    kUpdatePiano,
    kUpdateMallets,
    kUpdateViolin,
    kUpdateViola,
    kUpdateCello,
    kUpdateDoubleBass,
    kUpdateBass,
    kUpdateGuitar,
    kUpdateBrassSection,
    kUpdateWhistle,
    kUpdateDrumPuffs,        // the drum kit's puff step: always called; activity not counted
    kUpdatePanFlute,
    kUpdateHarmonica,
    kUpdateBlownBottle,
    kUpdateAgogo,
    kUpdateWoodblock,
    kUpdateTrombone,
    kUpdateTuba,
    kUpdateFrenchHorn,
    kUpdateOcarina,
    kUpdateBaritoneSax,
    kUpdateTenorSax,
    kUpdateSopranoSax,
    kUpdateAltoSax,
    kUpdateRecorder,
    kUpdateTrumpet,          // trumpet and muted trumpet
    kUpdateChoir,
    kUpdateMusicBox,
    kUpdateMelodicTom,
    kUpdateSynthDrum,
    kUpdateSteelDrum,
    kUpdateTimpani,
    kUpdateTaiko,
    kUpdateTubularBells,
    kUpdateStringEnsemble,
    kUpdatePizzicatoStrings,
    kUpdateSitar,
    kUpdateBanjo,
    kUpdateShamisen,
    kUpdateKoto,
    kUpdateKalimba,
    kUpdateFirstEffect,      // the nine sound-effect props, in kind order
    kUpdateLastEffect = kUpdateFirstEffect + 8,
    kUpdateFlute,
    kUpdatePiccolo,
    kUpdateClarinet,
    kUpdateOboe,
    kUpdateEnglishHorn,
    kUpdateBassoon,
    kUpdateShakuhachi,
    kUpdateShanai,
    kUpdateBagpipe,
    kUpdateSlotCount
};

// The kind whose instance array gates a slot; 0 for the two slots that are always called.
int updateSlotKind(int slot);

constexpr int kMaxInstrumentResets = 40;

// What the layers above plug into the tick and the reset; null entries are skipped.
struct BandHooks {
    InstrumentUpdate update[kUpdateSlotCount] = {};   // by UpdateSlot
    DrumKitDecay drumKitDecay = nullptr;             // first part of the percussion decay step
    DrumStrike drumStrike = nullptr;                 // a drum slot started
    InstrumentReset instrumentReset[kMaxInstrumentResets] = {};  // run at the end of resetStage
};
// Filled on the main thread before the timer starts; read by the tick and the reset.
inline BandHooks bandHooks;

// Registers a per-song reset (kept once); false when the table is full.
bool addInstrumentReset(InstrumentReset reset);
