// The held-note families (brass and saxophones) seen alike by the tests: their programs, rows and
// first notes, their update, their held notes and the copies their draws show.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "player/core/tick.h"
#include "player/instruments/brass/brass_section.h"
#include "player/instruments/brass/trombone.h"
#include "player/instruments/brass/valved_brass.h"
#include "player/instruments/common/sounding_copies.h"
#include "player/instruments/woodwinds/saxophones.h"
#include "player/instruments/woodwinds/woodwinds.h"
#include "player/instruments/world/bagpipe.h"
#include "player/music/band_state.h"

struct HeldFamily {
    std::string name;
    int program = 0;            // General MIDI program, 0-based
    int rows = 0;
    int firstNote = -1;         // the note of row 0; -1 for the pitch-class kinds (row 0 = A)
    bool keepsLastRow = false;
    bool folds = false;         // notes outside the range are folded in by octaves, not ignored
    const char* const* fingering = nullptr;   // the valve or key table, null when there is none
    InstrumentUpdate update = nullptr;
    InstanceArrayBase* instances = nullptr;
    std::function<int32_t(int record, int row)> hold, length;
    std::function<int(int record)> lastRow;
    std::function<std::vector<SoundingCopy>()> copies;   // what the family's draw shows now

    // The row of a note (no range check).
    int rowOf(int note) const { return firstNote < 0 ? (note + 3) % 12 : note - firstNote; }
};
inline std::ostream& operator<<(std::ostream& out, const HeldFamily& f) { return out << f.name; }

template <class Record, int Rows>
HeldFamily heldFamily(std::string name, int program, int firstNote, bool keepsLastRow, const char* const* fingering,
                      InstrumentUpdate update, InstanceArray<Record>& instances, HeldNotes<Rows>* held) {
    HeldFamily f;
    f.name = std::move(name);
    f.program = program;
    f.rows = Rows;
    f.firstNote = firstNote;
    f.keepsLastRow = keepsLastRow;
    f.fingering = fingering;
    f.update = update;
    f.instances = &instances;
    f.hold = [held](int i, int row) { return held[i].hold[row].load(); };
    f.length = [held](int i, int row) { return held[i].length[row].load(); };
    f.lastRow = [held](int i) { return int(held[i].lastRow.load()); };
    f.copies = [&instances, held] {
        std::vector<SoundingCopy> out;
        forEachSoundingCopy(instances, held, [&](const SoundingCopy& c) { out.push_back(c); });
        return out;
    };
    return f;
}

// Every held-note family.
inline std::vector<HeldFamily> heldFamilies() {
    return {
        heldFamily("BrassSection", 61, -1, false, nullptr, updateBrassSections, brassSectionInstances, brassSectionHeld),
        heldFamily("Trombone", 57, -1, false, nullptr, updateTrombones, tromboneInstances, tromboneHeld),
        heldFamily("Trumpet", 56, 54, true, trumpetFingering, updateTrumpets, trumpetInstances, trumpetHeld),
        heldFamily("MutedTrumpet", 59, 54, true, trumpetFingering, updateTrumpets, trumpetInstances, trumpetHeld),
        heldFamily("Tuba", 58, 16, true, tubaFingering, updateTubas, tubaInstances, tubaHeld),
        heldFamily("FrenchHorn", 60, 36, true, frenchHornFingering, updateFrenchHorns, frenchHornInstances, frenchHornHeld),
        heldFamily("AltoSax", 65, 49, true, saxFingering, updateSaxes<SaxAlto>, altoSaxInstances, saxHeld[SaxAlto]),
        heldFamily("SopranoSax", 64, 44, true, saxFingering, updateSaxes<SaxSoprano>, sopranoSaxInstances, saxHeld[SaxSoprano]),
        heldFamily("TenorSax", 66, 56, true, saxFingering, updateSaxes<SaxTenor>, tenorSaxInstances, saxHeld[SaxTenor]),
        heldFamily("BaritoneSax", 67, 37, true, saxFingering, updateSaxes<SaxBaritone>, baritoneSaxInstances, saxHeld[SaxBaritone]),
    };
}

template <WoodwindVoice Voice>
HeldFamily woodwindFamily(std::string name, int program, int firstNote) {
    HeldFamily f = heldFamily(std::move(name), program, firstNote, true, nullptr, updateWoodwinds<Voice>,
                              woodwindInstances<Voice>(), woodwindHeld<Voice>);
    f.folds = true;
    return f;
}

// The woodwinds and reeds: held-note families whose notes outside the range fold in.
inline std::vector<HeldFamily> woodwindFamilies() {
    HeldFamily bagpipe = heldFamily("Bagpipe", 109, 67, true, nullptr, updateBagpipes, bagpipeInstances, bagpipeHeld);
    bagpipe.folds = true;
    return {
        woodwindFamily<WoodFlute>("Flute", 73, 60),
        woodwindFamily<WoodPiccolo>("Piccolo", 72, 74),
        woodwindFamily<WoodClarinet>("Clarinet", 71, 50),
        woodwindFamily<WoodOboe>("Oboe", 68, 58),
        woodwindFamily<WoodEnglishHorn>("EnglishHorn", 69, 52),
        woodwindFamily<WoodBassoon>("Bassoon", 70, 34),
        woodwindFamily<WoodShakuhachi>("Shakuhachi", 77, 62),
        woodwindFamily<WoodShanai>("Shanai", 111, 60),
        bagpipe,
    };
}

// The held families' per-song state back to silence (the resets the hooks register).
inline void resetHeldFamilies() {
    resetBrassSections();
    resetTrombones();
    resetValvedBrass();
    resetSaxes();
    resetWoodwinds();
    resetBagpipes();
}
