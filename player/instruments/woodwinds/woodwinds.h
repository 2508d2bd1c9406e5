// The fanned woodwinds: flute, piccolo, clarinet, oboe, English horn, bassoon, shakuhachi and
// shanai. Like the saxophones, each shows one copy per sounding note, fanned out from the others,
// its keys (or the player's fingers) set by the instrument's fingering chart for that note, and a
// single resting copy with the last note's fingering when nothing sounds. The reeds tilt back at
// the attack and stretch their bell over the note; the flutes, the shakuhachi and the shanai blow
// a puff at every attack. One table row per voice says what differs: chart, models, place, motion.
// Notes outside a voice's range are folded into it by octaves (the note tool's row rule).
#pragma once

#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/instruments/common/steam_puffs.h"
#include "player/music/band_state.h"

// The eight voices, also the index of their tables.
enum WoodwindVoice : int {
    WoodFlute = 0, WoodPiccolo, WoodClarinet, WoodOboe, WoodEnglishHorn, WoodBassoon, WoodShakuhachi, WoodShanai,
};
constexpr int kWoodwindVoices = 8;
// Key rows of each voice (its range, lowest note first).
constexpr int kWoodwindRows[kWoodwindVoices] = {37, 35, 45, 36, 33, 43, 25, 25};

// The sets of key models: the piccolo plays the flute's keys, the English horn the oboe's; the
// shakuhachi's and shanai's "keys" are the player's fingers over the holes.
enum WoodwindKeySet : int { KeysFlute = 0, KeysClarinet, KeysOboe, KeysBassoon, KeysShakuhachi, KeysShanai };
constexpr int kWoodwindKeySets = 6;
constexpr int kWoodwindMaxKeys = 16;
constexpr int kWoodwindKeyCount[kWoodwindKeySets] = {11, 13, 12, 16, 5, 7};
// Model file names of a key set: "<stem><part>Up<k>.ms3d" and "<stem><part>Down<k>.ms3d".
struct WoodwindKeyNames {
    const char* stem;
    const char* part;   // "Key", or "Finger" for the sets that are fingers
};
constexpr WoodwindKeyNames kWoodwindKeyNames[kWoodwindKeySets] = {
    {"Flute", "Key"}, {"Clarinet", "Key"}, {"Oboe", "Key"}, {"Bassoon", "Key"}, {"Shakuhachi", "Finger"}, {"Shanai", "Finger"},
};

// Model file stems of the voices ("FluteBody.ms3d", "ClarinetBell.ms3d", "ShanaiHands.ms3d"),
// whether each has a separate bell that stretches over the note, and hands held around the body.
constexpr const char* kWoodwindNames[kWoodwindVoices] = {"Flute", "Piccolo", "Clarinet", "Oboe",
                                                         "EnglishHorn", "Bassoon", "Shakuhachi", "Shanai"};
constexpr bool kWoodwindHasBell[kWoodwindVoices] = {false, false, true, true, true, true, false, true};
constexpr bool kWoodwindHasHands[kWoodwindVoices] = {false, false, true, true, true, false, true, true};

// What one voice is and how its copies stand and move (the group's place and scale are the stage
// plan's: kWoodwindPlaces and kWoodwindScales of stage_places.h). d = copy within the instance, a = instance
// among the drawn ones, r = hold / length of the copy's note.
struct WoodwindShape {
    WoodwindKeySet keySet;
    int keysDrawn;             // keys of the set this voice has (the piccolo has no foot joint)
    const char* const* chart;  // fingering chart: keys down ('1') per row, digits in key order
    int chartShift;            // row r fingers chart row r + chartShift
    bool shinyBody;            // body drawn sphere-mapped (silver)
    bool shinyBell;            // bell drawn sphere-mapped (metal)
    bool puffs;                // one puff at each attack, from the mouth point
    float turn, turnStep;      // copy rotation about y: turn + turnStep d (degrees)
    float height, liftStep;    // copy height: height + liftStep a + riseStep d
    float riseStep;
    float out;                 // copy distance from the group's centre
    float tilt, attackTilt;    // body tilt about x: tilt − attackTilt r (degrees)
    float bellOffset[3];       // where the bell hangs in body space
    float stretch;             // bell stretch in y: 1 + stretch r
    float mouth[3];            // where the puffs leave, in body space
};
extern const WoodwindShape woodwindShapes[kWoodwindVoices];

// True when key k is down in the fingering of a voice's key row (false outside the chart).
bool woodwindKeyDown(WoodwindVoice voice, int row, int key);

// The instance array of a voice.
template <WoodwindVoice Voice>
InstanceArray<InstrumentInstance<kWoodwindRows[Voice], false>>& woodwindInstances();
// The sounding notes of each instance of a voice (tick writes; main reads), its puff rings (one
// per row; tick writes, main reads) and the copy (d) that last drew each row, whose mouth its
// puffs leave from (main only).
template <WoodwindVoice Voice>
inline HeldNotes<kWoodwindRows[Voice]> woodwindHeld[kMaxInstances];
template <WoodwindVoice Voice>
inline PuffRingTable<kWoodwindRows[Voice]> woodwindPuffs;
template <WoodwindVoice Voice>
inline int woodwindCopyOfRow[kMaxInstances][kWoodwindRows[Voice]];

// The tick's update of one voice: held notes keeping the last row, a puff at each attack for the
// voices that blow them, every puff moved on. True when a note was pending or sounding.
template <WoodwindVoice Voice>
bool updateWoodwinds(int32_t now);
// Every woodwind silent, fingering its lowest note, no puff (per-song reset).
void resetWoodwinds();
// Draws every visible instance of one voice. Main thread, at the stage's base matrix (kept).
template <WoodwindVoice Voice>
void drawWoodwinds();
// Puts the eight updates and the reset into the tick's hooks (start-up, before the timer runs).
void installWoodwindHooks();
