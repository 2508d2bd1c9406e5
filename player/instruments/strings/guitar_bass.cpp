/*
 * Chooses the string and fret for each guitar or bass note, and draws fretted instruments. A
 * guitar chord is fingered as a whole: one candidate per starting string is built around the notes
 * still held, scored, and filtered down to a single one, which is written into FrettedStrings. A
 * bass note takes the lowest free stop instead. The draw reads the stored fret values and gets
 * geometry and models from a FrettedLook, so the same code serves each kind that fills one in.
 */
#include "player/instruments/strings/guitar_bass.h"

#include <GL/gl.h>

#include <cstdlib>

#include "player/core/countdown.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/common/drawn_counts.h"
#include "player/instruments/models.h"
#include "player/instruments/strings/stopped_strings.h"

FrettedStrings guitarStrings[kMaxInstances];
FrettedStrings bassStrings[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int kNoFret = 24;        // "no fret" in the search's lowest-fret figures
constexpr int kWidestStretch = 6;  // the widest fret span a hand can hold

const FretBoard guitarBoard{kGuitarStrings, &guitarFretKeyRow[0][0]};
const FretBoard bassBoard{kBassStrings, &bassFretKeyRow[0][0]};

// One fingering the search tries: a fret value and the new note (or -1) per string.
struct Fingering {
    int fret[kMaxFrettedStrings];
    int note[kMaxFrettedStrings];
    // score builds on these starting values, so it may run only once per fingering.
    int used = 0, lowest = kNoFret, lowestStopped = kNoFret, highest = 0, fretSpan = 0, stringSpan = 0;

    // The figures, with every fret value counted from the main nut.
    void score(const FretBoard& board) {
        int lowString = board.strings, highString = -1;
        for (int s = 0; s < board.strings; ++s) {
            if (fret[s] <= 0) continue;
            const int v = board.neckValue(s, fret[s]);
            ++used;
            if (v < lowest) lowest = v;
            // Open strings (value 1) need no finger and stay out of the stretch: values 1, 3 and 5
            // give lowest 1, lowestStopped 3 and fretSpan 2.
            if (v > 1 && v < lowestStopped) lowestStopped = v;
            if (v > highest) highest = v;
            if (s < lowString) lowString = s;
            highString = s;
        }
        // With no string used, 25 is past kWidestStretch, so the fingering is dropped. With only
        // open strings of value 1, lowestStopped stays 24 and the span is 1 − 24 = −23, which
        // passes the limit and beats any real stretch.
        fretSpan = used == 0 ? 25 : highest - lowestStopped;
        stringSpan = used == 0 ? board.strings : highString - lowString;
    }
};

// Keeps, among the live candidates, those whose figure is the smallest.
template <class Figure>
void keepSmallest(int n, bool* alive, const Fingering* candidates, Figure figure) {
    // any tells whether best holds a real figure yet, as figures may be negative. Ties all survive
    // for the next filter, and when no candidate is alive nothing changes.
    int best = 0;
    bool any = false;
    for (int c = 0; c < n; ++c)
        if (alive[c] && (!any || figure(candidates[c]) < best)) {
            best = figure(candidates[c]);
            any = true;
        }
    for (int c = 0; c < n; ++c)
        if (alive[c] && figure(candidates[c]) != best) alive[c] = false;
}
}  // namespace

void FrettedStrings::clear() {
    for (int row = 0; row < kFrettedRows; ++row) hold[row] = noteString[row] = 0;
    for (auto& fret : stringFret) fret.store(0, relaxed);
    handPosition = 0;
    pluck.store(0.0f, relaxed);
}

// Fingers the given key rows together on strings not held by other notes. Each row must be a valid
// index into noteString. A stored fret value is the table index plus 1, so that 0 can mean a free
// string and 1 an open one.
void fingerChord(const FretBoard& board, FrettedStrings& strings, const int* rows, int count) {
    const int n = board.strings;
    // A string already holding one of these very notes lets it go, so the note may move.
    for (int k = 0; k < count; ++k)
        for (int s = 0; s < n; ++s) {
            const int f = board.fretIndexOf(s, rows[k]);
            if (f >= 0 && strings.stringFret[s].load(relaxed) == f + 1) {
                strings.noteString[rows[k]] = 0;
                strings.stringFret[s].store(0, relaxed);
            }
        }
    // Candidate c puts each note on the first free string that can sound it, trying the strings
    // from string c round.
    Fingering candidates[kMaxFrettedStrings];
    for (int c = 0; c < n; ++c) {
        Fingering& candidate = candidates[c];
        for (int s = 0; s < n; ++s) {
            // Copying the strings still held makes the scores cover the whole hand, not just the
            // new notes, so the release above has to come first.
            candidate.fret[s] = strings.stringFret[s].load(relaxed);
            candidate.note[s] = -1;
        }
        for (int k = 0; k < count; ++k)
            for (int j = 0; j < n; ++j) {
                // On six strings, candidate 4 tries 4, 5, 0, 1, 2, 3. Rows earlier in the list
                // pick first.
                const int s = (c + j) % n;
                const int f = board.fretIndexOf(s, rows[k]);
                // A note that finds no string is left out of this candidate, which then loses at
                // the first filter to one that places more.
                if (candidate.fret[s] != 0 || f < 0) continue;
                candidate.fret[s] = f + 1;
                candidate.note[s] = rows[k];
                break;
            }
        candidate.score(board);
    }
    // Most notes sounded, then the fewest strings spanned, then nearest the hand, then the
    // narrowest stretch that a hand can hold at all.
    bool alive[kMaxFrettedStrings];
    for (int c = 0; c < n; ++c) alive[c] = true;
    // Each filter sees only what the one before left, so their order is their importance: five
    // strings used beats four, however far the hand must move.
    keepSmallest(n, alive, candidates, [](const Fingering& f) { return -f.used; });
    keepSmallest(n, alive, candidates, [](const Fingering& f) { return f.stringSpan; });
    const int hand = strings.handPosition;
    keepSmallest(n, alive, candidates, [hand](const Fingering& f) { return std::abs(f.lowest - hand); });
    for (int c = 0; c < n; ++c)
        if (candidates[c].fretSpan > kWidestStretch) alive[c] = false;
    keepSmallest(n, alive, candidates, [](const Fingering& f) { return f.fretSpan; });
    // The stretch limit, unlike keepSmallest, can leave no candidate alive; chosen then stays 0
    // and candidate 0 is used. Among equals the highest c wins, as the loop counts down.
    int chosen = 0;
    for (int c = n - 1; c >= 0; --c)
        if (alive[c]) {
            chosen = c;
            break;
        }
    const Fingering& fingering = candidates[chosen];
    for (int s = 0; s < n; ++s) {
        const int v = fingering.fret[s];
        // note is -1 for strings that were already held, so their notes and frets stay untouched.
        if (v < 1 || v > kFrets || fingering.note[s] < 0) continue;
        strings.stringFret[s].store(static_cast<int16_t>(v), relaxed);
        strings.noteString[fingering.note[s]] = s + 1;
        // The hand goes to the lowest value of the whole fingering, held strings included, and
        // stays where it was if no new note was placed.
        strings.handPosition = static_cast<int16_t>(fingering.lowest);
    }
}

void fingerGuitarChord(FrettedStrings& guitar, const int* rows, int count) { fingerChord(guitarBoard, guitar, rows, count); }

void fingerBassNote(FrettedStrings& bass, int row) {
    takeLowestFreeStop(bass.noteString, bass.stringFret, bassBoard.base, kBassStrings, kFrets, row);
}

bool updateGuitars(int32_t now) { return updateChordFretted(guitarInstances, guitarStrings, guitarBoard, now); }

bool updateBasses(int32_t now) {
    return updateFretted(
        bassInstances, bassStrings, bassBoard, now, [](FrettedStrings& strings, int row) { fingerBassNote(strings, row); },
        [](FrettedStrings&) {});
}

void resetFrettedStrings() {
    for (FrettedStrings* family : {guitarStrings, bassStrings})
        for (int i = 0; i < kMaxInstances; ++i) family[i].clear();
}

void installGuitarBassHooks() {
    bandHooks.update[kUpdateGuitar] = &updateGuitars;
    bandHooks.update[kUpdateBass] = &updateBasses;
    addInstrumentReset(&resetFrettedStrings);
}

namespace {
// Each further instrument of a family stands this much right and back.
constexpr float kFamilyStep = 5.0f;

// One string: its still part above the finger (with the finger), its vibrating part below. A
// string whose nut lies up the neck starts that much lower and is that much shorter.
void drawFrettedString(const FrettedLook& look, int s, int v, int phase) {
    // v = 0 draws the whole string still, 1 the whole string vibrating, 2 to kFrets a finger with
    // a still part above and a vibrating part below; any other value draws nothing.
    const bool stopped = v >= 2 && v <= kFrets;
    const float own = look.ownLength ? look.ownLength[s] : look.length;
    // With own 12, length and modelLength 15 and share 0.25, the string starts 3 lower and toModel
    // is 0.8. The still part is scaled by 0.2 (3 long) and the vibrating part by 0.6 (9 long),
    // which together make 12.
    const float toModel = own / look.modelLength;
    const float share = stopped ? look.upperShare[v - 1] : 0.0f;
    glPushMatrix();
    glTranslatef(look.xTop[s], look.yTop, 0.0f);
    glRotatef(look.angle[s], 0.0f, 0.0f, 1.0f);
    if (own != look.length) glTranslatef(0.0f, own - look.length, 0.0f);
    if (stopped) {
        glPushMatrix();
        glTranslatef(0.0f, -share * own, 0.0f);
        look.finger->drawGeometry();
        glPopMatrix();
        glScalef(1.0f, share * toModel, 1.0f);
        look.still[s]->drawGeometry();
    } else if (v == 0) {
        if (toModel != 1.0f) glScalef(1.0f, toModel, 1.0f);
        look.still[s]->drawGeometry();
    }
    glPopMatrix();
    if (!stopped && v != 1) return;
    glPushMatrix();
    glTranslatef(look.xBottom[s], look.yBottom, 0.0f);
    glRotatef(look.angle[s], 0.0f, 0.0f, 1.0f);
    const float lower = stopped ? (1.0f - share) * toModel : toModel;
    if (lower != 1.0f) glScalef(1.0f, lower, 1.0f);
    look.vibrating[s][phase]->drawGeometry();
    glPopMatrix();
}
}  // namespace

int16_t drawFretted(InstanceArrayBase& instances, const FrettedStrings* all, const FrettedLook& look,
                    FrettedExtra extra) {
    const bool texturing = look.body->applyFirstMaterial();
    int phase = vibrationPhase.load(relaxed);
    // phase indexes the five vibrating frames, so anything outside 0 to 4 becomes 0.
    if (phase < 0 || phase > 4) phase = 0;
    int16_t drawn = 0;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        if (instances.queue(i).head->visible.load(relaxed) != 1) continue;
        glPushMatrix();
        // drawn counts visible instruments, so hidden ones leave no gap: the third one shown
        // stands 10 right and 10 back, whatever its index.
        glTranslatef(kFamilyStep * drawn, 0.0f, -kFamilyStep * drawn);
        look.body->drawGeometry();
        for (int s = 0; s < look.strings; ++s) drawFrettedString(look, s, all[i].stringFret[s].load(relaxed), phase);
        if (extra) extra(all[i], phase);
        glPopMatrix();
        ++drawn;
    }
    Model::restoreTexturing(texturing);
    return drawn;
}

void drawGuitars() {
    if (models == nullptr) return;
    GuitarModels& m = models->guitar;
    // The null ownLength gives every string the common length, and equal length and modelLength
    // keep toModel at 1, so only the finger's share scales these strings.
    FrettedLook look{kGuitarStrings, kGuitarYTop, kGuitarYBottom, kGuitarXTop, kGuitarXBottom, kGuitarAngle,
                     guitarFretPosition, kGuitarLength, kGuitarLength, nullptr, &m.guitar, &m.noteFinger, {}, {}};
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
    FrettedLook look{kBassStrings, kBassYTop, kBassYBottom, kBassXTop, kBassXBottom, kBassAngle,
                     bassFretPosition, kBassLength, kBassLength, nullptr, &m.bass, &m.noteFinger, {}, {}};
    for (int s = 0; s < kBassStrings; ++s) {
        look.still[s] = &m.string;
        for (int f = 0; f < 5; ++f) look.vibrating[s][f] = &m.stringBottom[f];
    }
    bassDrawnCount = drawFretted(bassInstances, bassStrings, look);
}
