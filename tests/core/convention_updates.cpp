/*
 * Fills the band's update hooks with one generic update that applies the same countdown and hold
 * rules to every kind of instrument. Installation writes a separate function for each slot number;
 * when a hook is called, its slot is turned into a kind, the kind selects the instance array, and
 * the generic update runs over that array's records. Remaining note lengths are kept here between
 * calls, outside the records themselves.
 */
#include "tests/core/convention_updates.h"

#include <utility>

#include "player/core/countdown.h"
#include "player/core/tick.h"
#include "player/music/band_state.h"

namespace {

// The convention over every record of one kind: pending slots count down, started ones move their
// length into the row's hold, holds run down, quiet records count towards hiding.
template <class Record>
bool conventionUpdate(InstanceArray<Record>& instances, int32_t now) {
    // Static, because a hold started in one call runs down over later ones. There is one table per
    // Record type, not per array, indexed by instance and row.
    static int32_t hold[kMaxInstances][Record::rows];
    // Taken once per call, so that all records and rows advance by the same amount.
    int32_t elapsed = elapsedSince(now);
    return updateEachInstance(instances, [&](int i, Record& record) {
        // A starting note replaces whatever was left of its row's hold: with 30 remaining, a new
        // length of 100 makes it 100. As this happens before the loop below, the new hold goes
        // through runHold in the same call.
        bool active = countDownQueue(record, elapsed, [&](int row, int, int32_t length) { hold[i][row] = length; });
        // The |= always evaluates its right side. A short-circuiting || would skip the remaining
        // holds as soon as one row was active, and they would stop running down.
        for (int row = 0; row < Record::rows; ++row) active |= runHold(hold[i][row], elapsed).running;
        return active;
    });
}

bool conventionUpdateOfKind(int kind, int32_t now) {
    // Each array has its own template type, so a kind known only at run time needs a case to reach
    // it. A kind without one falls to the default and reports no activity.
    switch (kind) {
        case KindPiano: return conventionUpdate(pianoInstances, now);
        case KindBass: return conventionUpdate(bassInstances, now);
        case KindMallets: return conventionUpdate(malletsInstances, now);
        case KindBrassSection: return conventionUpdate(brassSectionInstances, now);
        case KindStringEnsemble: return conventionUpdate(stringEnsembleInstances, now);
        case KindHarp: return conventionUpdate(harpInstances, now);
        case KindGuitar: return conventionUpdate(guitarInstances, now);
        case KindChoir: return conventionUpdate(choirInstances, now);
        case KindTrombone: return conventionUpdate(tromboneInstances, now);
        case KindTrumpet: return conventionUpdate(trumpetInstances, now);
        case KindTuba: return conventionUpdate(tubaInstances, now);
        case KindFrenchHorn: return conventionUpdate(frenchHornInstances, now);
        case KindTimpani: return conventionUpdate(timpaniInstances, now);
        case KindAltoSax: return conventionUpdate(altoSaxInstances, now);
        case KindSopranoSax: return conventionUpdate(sopranoSaxInstances, now);
        case KindTenorSax: return conventionUpdate(tenorSaxInstances, now);
        case KindBaritoneSax: return conventionUpdate(baritoneSaxInstances, now);
        case KindAccordion: return conventionUpdate(accordionInstances, now);
        case KindPizzicatoStrings: return conventionUpdate(pizzicatoStringsInstances, now);
        case KindTubularBells: return conventionUpdate(tubularBellsInstances, now);
        case KindTaiko: return conventionUpdate(taikoInstances, now);
        case KindMusicBox: return conventionUpdate(musicBoxInstances, now);
        case KindMelodicTom: return conventionUpdate(melodicTomInstances, now);
        case KindSynthDrum: return conventionUpdate(synthDrumInstances, now);
        case KindSteelDrum: return conventionUpdate(steelDrumInstances, now);
        case KindOcarina: return conventionUpdate(ocarinaInstances, now);
        case KindWhistle: return conventionUpdate(whistleInstances, now);
        case KindPanFlute: return conventionUpdate(panFluteInstances, now);
        case KindBlownBottle: return conventionUpdate(blownBottleInstances, now);
        case KindAgogo: return conventionUpdate(agogoInstances, now);
        case KindWoodblock: return conventionUpdate(woodblockInstances, now);
        case KindHarmonica: return conventionUpdate(harmonicaInstances, now);
        case KindViolin: return conventionUpdate(violinInstances, now);
        case KindViola: return conventionUpdate(violaInstances, now);
        case KindCello: return conventionUpdate(celloInstances, now);
        case KindDoubleBass: return conventionUpdate(doubleBassInstances, now);
        case KindRecorder: return conventionUpdate(recorderInstances, now);
        default: return false;
    }
}

// The slot is a template argument so that each slot gets its own plain function, which fits a hook
// that passes only the time.
template <int Slot>
bool standInUpdate(int32_t now) {
    // The accordion slot names its kind directly; the other slots go through updateSlotKind.
    return conventionUpdateOfKind(Slot == kUpdateAccordion ? KindAccordion : updateSlotKind(Slot), now);
}

// The fold expands to one assignment per slot number, in order. The drum puff slot is set to null,
// so it gets no generic update.
template <int... Slots>
void installStandIns(std::integer_sequence<int, Slots...>) {
    ((bandHooks.update[Slots] = Slots == kUpdateDrumPuffs ? nullptr : &standInUpdate<Slots>), ...);
}

}  // namespace

// The sequence runs from 0 to kUpdateSlotCount - 1, so every slot is overwritten. A test that
// wants its own hook has to set it after this call.
void installConventionUpdates() { installStandIns(std::make_integer_sequence<int, kUpdateSlotCount>{}); }
