/*
 * Tells which instrument kind gates each update slot and fills the table of per-song resets that
 * resetBand later runs.
 */
#include "player/core/band_hooks.h"

#include "player/music/band_state.h"

namespace {
// Indexed by UpdateSlot, so the order must follow that enum exactly. The assertion below checks
// only the number of effect slots; a swapped pair would still compile.
constexpr int kSlotKinds[kUpdateSlotCount] = {
    0,  // accordion: always
    KindHarp, KindPiano, KindMallets, KindViolin, KindViola, KindCello, KindDoubleBass, KindBass,
    KindGuitar, KindBrassSection, KindWhistle,
    0,  // drum puffs: always
    KindPanFlute, KindHarmonica, KindBlownBottle, KindAgogo, KindWoodblock, KindTrombone, KindTuba,
    KindFrenchHorn, KindOcarina, KindBaritoneSax, KindTenorSax, KindSopranoSax, KindAltoSax,
    KindRecorder, KindTrumpet, KindChoir, KindMusicBox, KindMelodicTom, KindSynthDrum, KindSteelDrum,
    KindTimpani, KindTaiko, KindTubularBells, KindStringEnsemble, KindPizzicatoStrings,
    KindSitar, KindBanjo, KindShamisen, KindKoto, KindKalimba,
    KindReverseCymbal, KindFretNoise, KindBreathNoise, KindSeashore, KindBirdTweet, KindTelephone,
    KindHelicopter, KindApplause, KindGunshot,
    KindFlute, KindPiccolo, KindClarinet, KindOboe, KindEnglishHorn, KindBassoon, KindShakuhachi, KindShanai,
    KindBagpipe,
};
static_assert(kUpdateLastEffect - kUpdateFirstEffect + 1 == kEffectKinds, "one slot per effect kind");
}  // namespace

int updateSlotKind(int slot) { return slot >= 0 && slot < kUpdateSlotCount ? kSlotKinds[slot] : 0; }

// Entries fill from the front, so the first null ends the search and a duplicate is met before it.
// A null reset matches the first free entry and returns true without registering anything.
bool addInstrumentReset(InstrumentReset reset) {
    for (auto& entry : bandHooks.instrumentReset) {
        if (entry == reset) return true;
        if (!entry) {
            entry = reset;
            return true;
        }
    }
    return false;
}
