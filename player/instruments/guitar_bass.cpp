#include "player/instruments/guitar_bass.h"

#include <GL/gl.h>

#include <cstdlib>

#include "player/core/countdown.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/drawn_counts.h"
#include "player/instruments/models.h"
#include "player/instruments/stopped_strings.h"

FrettedStrings guitarStrings[kMaxInstances];
FrettedStrings bassStrings[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int kNoFret = 24;        // "no fret" in the search's lowest-fret figures
constexpr int kWidestStretch = 6;  // the widest fret span a hand can hold

// Which key row each string sounds at each fret.
struct FretBoard {
    int strings;
    const int16_t* keyRows;   // [kFrets][strings]
    // The fret index 0..22 at which string s sounds row, or -1 when it cannot.
    int fretIndexOf(int s, int row) const {
        const int f = row - keyRows[s];
        return f >= 0 && f < kFrets ? f : -1;
    }
};
const FretBoard guitarBoard{kGuitarStrings, &guitarFretKeyRow[0][0]};
const FretBoard bassBoard{kBassStrings, &bassFretKeyRow[0][0]};

// One fingering the guitar's search tries: a fret value and the new note (or -1) per string.
struct Fingering {
    int fret[kGuitarStrings];
    int note[kGuitarStrings];
    int used = 0, lowest = kNoFret, lowestStopped = kNoFret, highest = 0, fretSpan = 0, stringSpan = 0;

    void score() {
        int lowString = kGuitarStrings, highString = -1;
        for (int s = 0; s < kGuitarStrings; ++s) {
            const int v = fret[s];
            if (v <= 0) continue;
            ++used;
            if (v < lowest) lowest = v;
            if (v > 1 && v < lowestStopped) lowestStopped = v;
            if (v > highest) highest = v;
            if (s < lowString) lowString = s;
            highString = s;
        }
        fretSpan = used == 0 ? 25 : highest - lowestStopped;
        stringSpan = used == 0 ? kGuitarStrings : highString - lowString;
    }
};

// Keeps, among the live candidates, those whose figure is the smallest.
template <class Figure>
void keepSmallest(bool (&alive)[kGuitarStrings], const Fingering (&candidates)[kGuitarStrings], Figure figure) {
    int best = 0;
    bool any = false;
    for (int c = 0; c < kGuitarStrings; ++c)
        if (alive[c] && (!any || figure(candidates[c]) < best)) {
            best = figure(candidates[c]);
            any = true;
        }
    for (int c = 0; c < kGuitarStrings; ++c)
        if (alive[c] && figure(candidates[c]) != best) alive[c] = false;
}

// Frees a string and forgets the note it held.
void releaseString(FrettedStrings& strings, int s) { strings.stringFret[s].store(0, relaxed); }

// Steps 1 to 3 and 5 of both instruments' update: holds run down and free their strings, strings
// whose note fell silent are freed, the queue counts down; startNote(strings, row) is called for
// every note that starts, then afterQueue(strings). An instance is kept shown while a slot is
// still pending or a hold still runs. True when any slot was pending.
template <class StartNote, class AfterQueue>
bool updateFretted(InstanceArray<GuitarInstance>& instances, FrettedStrings* all, const FretBoard& board,
                   int32_t now, StartNote startNote, AfterQueue afterQueue) {
    const int32_t elapsed = elapsedSince(now);
    bool result = false;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        GuitarInstance& record = instances[i];
        FrettedStrings& strings = all[i];
        bool busy = runStringHolds(strings.hold, strings.noteString, strings.stringFret, kFrettedRows, elapsed).busy;
        freeSilentStrings(strings.hold, strings.noteString, strings.stringFret, board.keyRows, board.strings);
        if (countDownStringQueue(record, strings.hold, elapsed, busy, [&](int row) { startNote(strings, row); }))
            result = true;
        afterQueue(strings);
        if (busy)
            markActive(record);
        else
            idleStep(record);
    }
    return result;
}
}  // namespace

void fingerGuitarChord(FrettedStrings& guitar, const int* rows, int count) {
    const FretBoard& board = guitarBoard;
    // A string already holding one of these very notes lets it go, so the note may move.
    for (int n = 0; n < count; ++n)
        for (int s = 0; s < kGuitarStrings; ++s) {
            const int f = board.fretIndexOf(s, rows[n]);
            if (f >= 0 && guitar.stringFret[s].load(relaxed) == f + 1) {
                guitar.noteString[rows[n]] = 0;
                releaseString(guitar, s);
            }
        }
    // Candidate c puts each note on the first free string that can sound it, trying the strings
    // from string c round.
    Fingering candidates[kGuitarStrings];
    for (int c = 0; c < kGuitarStrings; ++c) {
        Fingering& candidate = candidates[c];
        for (int s = 0; s < kGuitarStrings; ++s) {
            candidate.fret[s] = guitar.stringFret[s].load(relaxed);
            candidate.note[s] = -1;
        }
        for (int n = 0; n < count; ++n)
            for (int k = 0; k < kGuitarStrings; ++k) {
                const int s = guitarStringOrder[c][k];
                const int f = board.fretIndexOf(s, rows[n]);
                if (candidate.fret[s] != 0 || f < 0) continue;
                candidate.fret[s] = f + 1;
                candidate.note[s] = rows[n];
                break;
            }
        candidate.score();
    }
    // Most notes sounded, then the fewest strings spanned, then nearest the hand, then the
    // narrowest stretch that a hand can hold at all.
    bool alive[kGuitarStrings] = {true, true, true, true, true, true};
    keepSmallest(alive, candidates, [](const Fingering& f) { return -f.used; });
    keepSmallest(alive, candidates, [](const Fingering& f) { return f.stringSpan; });
    const int hand = guitar.handPosition;
    keepSmallest(alive, candidates, [hand](const Fingering& f) { return std::abs(f.lowest - hand); });
    for (int c = 0; c < kGuitarStrings; ++c)
        if (candidates[c].fretSpan > kWidestStretch) alive[c] = false;
    keepSmallest(alive, candidates, [](const Fingering& f) { return f.fretSpan; });
    int chosen = 0;
    for (int c = kGuitarStrings - 1; c >= 0; --c)
        if (alive[c]) {
            chosen = c;
            break;
        }
    const Fingering& fingering = candidates[chosen];
    for (int s = 0; s < kGuitarStrings; ++s) {
        const int v = fingering.fret[s];
        if (v < 1 || v > kFrets || fingering.note[s] < 0) continue;
        guitar.stringFret[s].store(static_cast<int16_t>(v), relaxed);
        guitar.noteString[fingering.note[s]] = s + 1;
        guitar.handPosition = static_cast<int16_t>(fingering.lowest);
    }
}

void fingerBassNote(FrettedStrings& bass, int row) {
    takeLowestFreeStop(bass.noteString, bass.stringFret, bassBoard.keyRows, kBassStrings, kFrets, row);
}

bool updateGuitars(int32_t now) {
    int newRows[kMaxGuitarNewNotes];
    int newCount = 0;
    return updateFretted(
        guitarInstances, guitarStrings, guitarBoard, now,
        [&](FrettedStrings&, int row) {
            if (newCount < kMaxGuitarNewNotes) newRows[newCount++] = row;   // a seventh sounds unfingered
        },
        [&](FrettedStrings& strings) {
            if (newCount > 0) fingerGuitarChord(strings, newRows, newCount);
            newCount = 0;
        });
}

bool updateBasses(int32_t now) {
    return updateFretted(
        bassInstances, bassStrings, bassBoard, now, [](FrettedStrings& strings, int row) { fingerBassNote(strings, row); },
        [](FrettedStrings&) {});
}

void resetFrettedStrings() {
    for (FrettedStrings* family : {guitarStrings, bassStrings})
        for (int i = 0; i < kMaxInstances; ++i) {
            FrettedStrings& strings = family[i];
            for (int row = 0; row < kFrettedRows; ++row) strings.hold[row] = strings.noteString[row] = 0;
            for (auto& fret : strings.stringFret) fret.store(0, relaxed);
            strings.handPosition = 0;
        }
}

void installGuitarBassHooks() {
    bandHooks.update[kUpdateGuitar] = &updateGuitars;
    bandHooks.update[kUpdateBass] = &updateBasses;
    addInstrumentReset(&resetFrettedStrings);
}

namespace {
// Where one instrument's strings lie on its body, and its models.
struct FrettedLook {
    int strings;
    float yTop, yBottom;          // nut and saddle ends of the strings
    const float* xTop;            // per string
    const float* xBottom;
    const float* angle;           // degrees about z, per string
    const float* upperShare;      // fraction of the string above the finger, by fret index
    float length;                 // string length of the models
    Model* body;
    Model* finger;
    Model* still[kGuitarStrings];
    Model* vibrating[kGuitarStrings][5];   // by vibrationPhase
};

constexpr float kGuitarXTop[6] = {-0.927f, -0.565f, -0.21f, 0.1975f, 0.563f, 0.888f};
constexpr float kGuitarXBottom[6] = {-1.545f, -0.922f, -0.344f, 0.26f, 0.842f, 1.446f};
constexpr float kGuitarAngle[6] = {-1.035f, -0.6f, -0.23f, 0.0965f, 0.455f, 0.915f};
constexpr float kBassXTop[4] = {-0.829f, -0.306f, 0.203f, 0.714f};
constexpr float kBassXBottom[4] = {-1.87f, -0.855f, 0.342f, 1.365f};
constexpr float kBassAngle[4] = {-1.28f, -0.68f, 0.172f, 0.81f};
// Each further instrument of a family stands this much right and back.
constexpr float kFamilyStep = 5.0f;

// One string: its still part above the finger (with the finger), its vibrating part below.
void drawFrettedString(const FrettedLook& look, int s, int v, int phase) {
    const bool stopped = v >= 2 && v <= kFrets;
    const float share = stopped ? look.upperShare[v - 1] : 0.0f;
    glPushMatrix();
    glTranslatef(look.xTop[s], look.yTop, 0.0f);
    glRotatef(look.angle[s], 0.0f, 0.0f, 1.0f);
    if (stopped) {
        glPushMatrix();
        glTranslatef(0.0f, -share * look.length, 0.0f);
        look.finger->drawGeometry();
        glPopMatrix();
        glScalef(1.0f, share, 1.0f);
        look.still[s]->drawGeometry();
    } else if (v == 0) {
        look.still[s]->drawGeometry();
    }
    glPopMatrix();
    if (!stopped && v != 1) return;
    glPushMatrix();
    glTranslatef(look.xBottom[s], look.yBottom, 0.0f);
    glRotatef(look.angle[s], 0.0f, 0.0f, 1.0f);
    if (stopped) glScalef(1.0f, 1.0f - share, 1.0f);
    look.vibrating[s][phase]->drawGeometry();
    glPopMatrix();
}

int16_t drawFretted(InstanceArray<GuitarInstance>& instances, const FrettedStrings* all, const FrettedLook& look) {
    const bool texturing = look.body->applyFirstMaterial();
    int phase = vibrationPhase.load(relaxed);
    if (phase < 0 || phase > 4) phase = 0;
    int16_t drawn = 0;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        if (instances[i].visible.load(relaxed) != 1) continue;
        glPushMatrix();
        glTranslatef(kFamilyStep * drawn, 0.0f, -kFamilyStep * drawn);
        look.body->drawGeometry();
        for (int s = 0; s < look.strings; ++s) drawFrettedString(look, s, all[i].stringFret[s].load(relaxed), phase);
        glPopMatrix();
        ++drawn;
    }
    Model::restoreTexturing(texturing);
    return drawn;
}
}  // namespace

void drawGuitars() {
    if (models == nullptr) return;
    GuitarModels& m = models->guitar;
    FrettedLook look{kGuitarStrings, 16.595f, -18.099f, kGuitarXTop, kGuitarXBottom, kGuitarAngle,
                     guitarFretPosition, 34.7f, &m.guitar, &m.noteFinger, {}, {}};
    for (int s = 0; s < kGuitarStrings; ++s) {
        const bool low = s < 3;
        look.still[s] = low ? &m.stringLow : &m.stringHigh;
        for (int f = 0; f < 5; ++f) look.vibrating[s][f] = low ? &m.lowStringBottom[f] : &m.highStringBottom[f];
    }
    guitarDrawnCount = drawFretted(guitarInstances, guitarStrings, look);
}

void drawBasses() {
    if (models == nullptr) return;
    BassModels& m = models->bass;
    FrettedLook look{kBassStrings, 19.492f, -26.6f, kBassXTop, kBassXBottom, kBassAngle,
                     bassFretPosition, 46.081f, &m.bass, &m.noteFinger, {}, {}};
    for (int s = 0; s < kBassStrings; ++s) {
        look.still[s] = &m.string;
        for (int f = 0; f < 5; ++f) look.vibrating[s][f] = &m.stringBottom[f];
    }
    bassDrawnCount = drawFretted(bassInstances, bassStrings, look);
}
