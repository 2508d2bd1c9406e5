// The animation tick: every 5 ms on the timer thread it reads the music time, advances every
// instrument by the music time that passed, runs the percussion decay and the drum hits, decides
// when the song is over, and runs the transport keys, the fades and the camera.
//
// The instrument updates live above this layer; the instruments layer fills tickHooks at
// start-up, on the main thread, before the timer starts (they are read by the tick thread).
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

// One tick; the 5 ms timer calls it. Does nothing until tickEnabled is 1.
void animationTick();

// Tick steps, exposed for tests and benchmarks (animationTick runs them in this order):
// Song progress from the music time, while the song plays and progress is below 1.
void updateSongProgress(int32_t now);
// Advances the vibration phase by one tick.
void vibrationTickStep();
// Percussion decay: the drum kit's decay, then every strike energy lowered by step × 0.05.
void percussionDecayStep(float step);
// The drum kit's hit step: counts every pending drumQueue slot down, strikes the ones that ran
// out, and after more than 1000 quiet steps takes the kit off the stage. Sets bandActive.
void drumHitStep(int32_t now);
// End of song: progress 1, no activity and no closing fade yet → the closing fade begins.
void endOfSongCheck();
