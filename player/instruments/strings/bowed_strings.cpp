/*
 * Updates and draws the violin family with one shared update and one shared draw; a tuning and a
 * look supply what differs between kinds. Each tick runs the holds, moves the bow, frees silent
 * strings and only then gives strings to starting notes. The results go into the atomic fields of
 * BowedStrings, from which the drawing thread works out the still and vibrating length of each
 * string and the place of the bow. Record i and strings i belong to the same instrument
 * throughout.
 */
#include "player/instruments/strings/bowed_strings.h"

#include <GL/gl.h>

#include <algorithm>

#include "player/core/countdown.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/models.h"
#include "player/instruments/strings/stopped_strings.h"

BowedStrings violinStrings[kMaxInstances];
BowedStrings violaStrings[kMaxInstances];
BowedStrings celloStrings[kMaxInstances];
BowedStrings doubleBassStrings[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// Fraction of the string above the finger by position value 1..18 (violin and viola) and 1..28
// (cello); the open string has none.
constexpr float kViolinUpperShare[18] = {0.0f,   0.064f, 0.12f,  0.184f, 0.248f, 0.304f, 0.36f,  0.408f, 0.448f,
                                         0.496f, 0.536f, 0.576f, 0.616f, 0.648f, 0.68f,  0.712f, 0.736f, 0.768f};
constexpr float kCelloUpperShare[28] = {0.0f,   0.056f, 0.104f, 0.152f, 0.2f,   0.24f,  0.28f,  0.32f,  0.36f,  0.392f,
                                        0.424f, 0.456f, 0.488f, 0.52f,  0.544f, 0.568f, 0.592f, 0.616f, 0.64f,  0.664f,
                                        0.68f,  0.696f, 0.712f, 0.728f, 0.744f, 0.76f,  0.776f, 0.784f};

// One kind's tuning: how many positions and which row each string sounds at each.
struct BowedTuning {
    int positions;
    const int16_t* keyRows;       // [positions][4]
    const float* upperShare;      // by position value − 1
};
// KindViolin has no case of its own: it and any unlisted kind get the violin's tuning.
BowedTuning tuningOf(int kind) {
    switch (kind) {
    case KindViola: return {18, &violaPositionKeyRow[0][0], kViolinUpperShare};
    case KindCello: return {28, &celloPositionKeyRow[0][0], kCelloUpperShare};
    case KindDoubleBass: return {49, &doubleBassPositionKeyRow[0][0], doubleBassFingerOffset};
    default: return {18, &violinPositionKeyRow[0][0], kViolinUpperShare};
    }
}

// The bow speeds up and rests on the strings while a note sounds, else slows and lifts; it
// travels at its speed and turns at either end of its stroke.
void moveBow(BowedStrings& strings, bool sounding) {
    float lift = strings.bowLift.load(relaxed);
    if (sounding) {
        lift = 0.0f;
        strings.bowSpeed = std::min(strings.bowSpeed + kBowSpeedUp, kBowTopSpeed);
    } else {
        // Lifting fully takes about 200 silent ticks, while a bow at top speed runs down in about
        // 24, so it stops long before it is fully lifted.
        lift = std::min(lift + kBowLiftStep, 1.0f);
        strings.bowSpeed = std::max(strings.bowSpeed - kBowSlowDown, 0.0f);
    }
    strings.bowLift.store(lift, relaxed);
    // Reached only in silence, since a sounding note has just raised the speed above 0. Offset and
    // direction stay, so the next note picks the bow up where it stopped.
    if (strings.bowSpeed <= 0.0f) return;
    float offset = strings.bowOffset.load(relaxed);
    if (strings.bowDirection == 0) {
        offset += strings.bowSpeed;
        // Clamping drops the overshoot, and the new direction takes effect on the next tick. A
        // full stroke of 15 at top speed lasts about 857 ticks.
        if (offset > kBowReach) {
            offset = kBowReach;
            strings.bowDirection = 1;
        }
    } else {
        offset -= strings.bowSpeed;
        if (offset < -kBowReach) {
            offset = -kBowReach;
            strings.bowDirection = 0;
        }
    }
    strings.bowOffset.store(offset, relaxed);
}

// A new phrase turns the bow, unless that would send it on towards an end it is already near.
void startNewStroke(BowedStrings& strings) {
    strings.bowDirection = strings.bowDirection == 0 ? 1 : 0;
    const float offset = strings.bowOffset.load(relaxed);
    // With the offset at 6 and direction 1, the flip gives 0, but 6 is past 5.625, so the
    // direction goes back to 1 and the stroke continues. The two tests cannot undo each other,
    // because the offset cannot be past both limits.
    if (strings.bowDirection == 0 && offset > kBowTurnLimit) strings.bowDirection = 1;
    if (strings.bowDirection == 1 && offset < -kBowTurnLimit) strings.bowDirection = 0;
}

template <class Record>
bool updateBowed(InstanceArray<Record>& instances, BowedStrings* all, const BowedTuning& tuning, int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    bool result = false;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        Record& record = instances[i];
        BowedStrings& strings = all[i];
        RowScan scan(record.rowFlags);
        // Holds run first and silent strings are freed before the queue is counted down, so a note
        // starting now can take a string given up on this same tick.
        const StringHoldStep holds =
            runStringHolds(strings.hold, strings.noteString, strings.stringPosition, kBowedRows, elapsed, scan);
        bool busy = holds.busy;
        // The bow follows the holds as they stood before the queue, so a note starting on this
        // tick moves it from the next tick at the earliest.
        moveBow(strings, holds.sounding);
        const int inUse =
            freeSilentStrings(strings.hold, strings.noteString, strings.stringPosition, tuning.keyRows, kBowedStrings);
        // A note starting while no string was in use begins a new phrase.
        bool newStroke = false;
        // inUse was counted before this tick's notes took strings, so each note of a chord that
        // breaks a silence sees 0. The flag turns the bow once for the chord; a turn per note
        // could cancel itself.
        if (countDownStringQueue(record, scan, strings.hold, elapsed, busy, [&](int row) {
                if (inUse == 0) newStroke = true;
                takeLowestFreeStop(strings.noteString, strings.stringPosition, tuning.keyRows, kBowedStrings,
                                   tuning.positions, row);
            }))
            result = true;
        if (newStroke) startNewStroke(strings);
        if (busy)
            markActive(record);
        else
            idleStep(record);
    }
    return result;
}
}  // namespace

float bowedUpperShare(int kind, int v) {
    const BowedTuning tuning = tuningOf(kind);
    // Values past the last position count as idle too, which keeps the index inside the table: for
    // a violin 3 gives 0.12, 18 gives 0.768 and 19 gives 1.
    if (v <= 0 || v > tuning.positions) return 1.0f;
    return tuning.upperShare[v - 1];
}

bool updateViolins(int32_t now) { return updateBowed(violinInstances, violinStrings, tuningOf(KindViolin), now); }
bool updateViolas(int32_t now) { return updateBowed(violaInstances, violaStrings, tuningOf(KindViola), now); }
bool updateCellos(int32_t now) { return updateBowed(celloInstances, celloStrings, tuningOf(KindCello), now); }
bool updateDoubleBasses(int32_t now) {
    return updateBowed(doubleBassInstances, doubleBassStrings, tuningOf(KindDoubleBass), now);
}

// hold, noteString, bowDirection and bowSpeed are plain fields that the tick writes too, so this
// must not run alongside a tick.
void resetBowedStrings() {
    for (BowedStrings* family : {violinStrings, violaStrings, celloStrings, doubleBassStrings})
        for (int i = 0; i < kMaxInstances; ++i) {
            BowedStrings& strings = family[i];
            for (int row = 0; row < kBowedRows; ++row) strings.hold[row] = strings.noteString[row] = 0;
            for (auto& position : strings.stringPosition) position.store(0, relaxed);
            strings.bowOffset.store(0.0f, relaxed);
            strings.bowDirection = 0;
            strings.bowSpeed = 0.0f;
            strings.bowLift.store(0.0f, relaxed);
        }
}

void installBowedStringHooks() {
    bandHooks.update[kUpdateViolin] = &updateViolins;
    bandHooks.update[kUpdateViola] = &updateViolas;
    bandHooks.update[kUpdateCello] = &updateCellos;
    bandHooks.update[kUpdateDoubleBass] = &updateDoubleBasses;
    addInstrumentReset(&resetBowedStrings);
}

namespace {
// How one kind stands and holds its bow.
struct BowedLook {
    int kind;
    Model* body;
    void (*place)(int n);   // puts instance n (counting the drawn ones) in place
    float bowRoll;          // degrees about z
    float bowScale[3];
};

bool bowShown(const BowedStringInstance&) { return true; }
bool bowShown(const DoubleBassInstance& record) { return record.bowed.load(relaxed) == 1; }

void drawBow(BowedStringModels& m, const BowedLook& look, const BowedStrings& strings) {
    const float offset = strings.bowOffset.load(relaxed);
    glPushMatrix();
    glTranslatef(0.0f, kBowedBowY, kBowedBowZ);
    // The offset is both swing in degrees and slide. OpenGL applies the last transform to the
    // model first, so slide and lift follow the rolled bow's own axes and are scaled with it: at
    // offset 7.5 a cello bow slides 7.5 × 0.6 = 4.5.
    glRotatef(offset, 0.0f, 1.0f, 0.0f);
    glRotatef(look.bowRoll, 0.0f, 0.0f, 1.0f);
    glScalef(look.bowScale[0], look.bowScale[1], look.bowScale[2]);
    glTranslatef(offset, 0.0f, strings.bowLift.load(relaxed));
    m.bow.drawGeometry();
    glPopMatrix();
}

// The still part of each string above its finger, then the finger and the vibrating part below.
void drawStrings(BowedStringModels& m, const BowedLook& look, const BowedStrings& strings, int phase) {
    float share[kBowedStrings];
    // Read once for both loops: if the tick changed a position between them, the still and
    // vibrating parts would not meet. Violin value 5 gives 0.248, so the finger sits 0.752 × 15 =
    // 11.28 above the bottom and the lower 0.752 vibrates.
    for (int s = 0; s < kBowedStrings; ++s) share[s] = bowedUpperShare(look.kind, strings.stringPosition[s].load(relaxed));
    for (int s = 0; s < kBowedStrings; ++s) {
        if (share[s] <= 0.0f) continue;
        glPushMatrix();
        glTranslatef(kBowedXTop[s], kBowedStringTopY, kBowedStringTopZ);
        glRotatef(kBowedTilt[s], 1.0f, 0.0f, 0.0f);
        glRotatef(kBowedAngle[s], 0.0f, 0.0f, 1.0f);
        glScalef(1.0f, share[s], 1.0f);
        m.string.drawGeometry();
        glPopMatrix();
    }
    for (int s = 0; s < kBowedStrings; ++s) {
        if (share[s] >= 1.0f) continue;
        glPushMatrix();
        glTranslatef(kBowedXBottom[s], kBowedStringBottomY, kBowedZBottom[s]);
        glRotatef(kBowedTilt[s], 1.0f, 0.0f, 0.0f);
        glRotatef(kBowedAngle[s], 0.0f, 0.0f, 1.0f);
        if (share[s] > 0.0f) {
            glPushMatrix();
            glTranslatef(0.0f, (1.0f - share[s]) * kBowedStringLength, 0.0f);
            m.finger.drawGeometry();
            glPopMatrix();
        }
        // Scaled only after the finger is drawn, so the finger keeps its size.
        glScalef(1.0f, 1.0f - share[s], 1.0f);
        m.stringPlayed[phase].drawGeometry();
        glPopMatrix();
    }
}

template <class Record>
void drawBowed(InstanceArray<Record>& instances, const BowedStrings* all, const BowedLook& look) {
    BowedStringModels& m = models->bowedStrings;
    // The body's first material is applied once for the whole run and the parts then draw geometry
    // only. The returned flag must reach restoreTexturing at the end, so the loop must not return
    // early.
    const bool texturing = look.body->applyFirstMaterial();
    int phase = vibrationPhase.load(relaxed);
    if (phase < 0 || phase > 4) phase = 0;
    int drawn = 0;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        if (instances[i].visible.load(relaxed) != 1) continue;
        glPushMatrix();
        // Placed by the count of drawn instruments but filled from index i: with records 0 and 2
        // visible, record 2 stands in place 1 and still shows its own strings.
        look.place(drawn);
        look.body->drawGeometry();
        if (bowShown(instances[i])) drawBow(m, look, all[i]);
        drawStrings(m, look, all[i], phase);
        glPopMatrix();
        ++drawn;
    }
    Model::restoreTexturing(texturing);
}
}  // namespace

void drawViolins() {
    // The look below takes addresses through models, so this check has to come before it.
    if (models == nullptr) return;
    drawBowed(violinInstances, violinStrings,
              {KindViolin, &models->bowedStrings.violin, placeViolin, 15.0f, {1.0f, 1.0f, 1.0f}});
}
void drawViolas() {
    if (models == nullptr) return;
    drawBowed(violaInstances, violaStrings, {KindViola, &models->bowedStrings.viola, placeViola, 15.0f, {0.8f, 0.9f, 0.9f}});
}
void drawCellos() {
    if (models == nullptr) return;
    drawBowed(celloInstances, celloStrings,
              {KindCello, &models->bowedStrings.cello, placeCello, -200.0f, {0.6f, 0.75f, 0.75f}});
}
void drawDoubleBasses() {
    if (models == nullptr) return;
    drawBowed(doubleBassInstances, doubleBassStrings,
              {KindDoubleBass, &models->bowedStrings.doubleBass, placeDoubleBass, -200.0f, {0.6f, 0.75f, 0.75f}});
}
