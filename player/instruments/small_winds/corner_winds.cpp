#include "player/instruments/small_winds/corner_winds.h"

#include <GL/gl.h>

#include "player/core/countdown.h"
#include "player/core/tick.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/common/visible_instances.h"
#include "player/instruments/models.h"

CornerWind whistles, panFlutes, blownBottles, harmonicas;

void CornerWind::clear() {
    clearHeldNotes(held);
    puffs.clear();
}

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// The corner winds' puffs leave without the kit whistles' upward drift.
constexpr float kCornerPuffRise = 0.0f;

// One tick of one instance (see updateWhistles).
template <class Record>
bool cornerWindStep(Record& record, HeldNotes<kCornerWindRows>& held, PuffRing* rings, int32_t elapsed,
                    PuffBaseHeight baseHeight) {
    bool busy = false;
    RowScan scan(record.rowFlags);
    for (int row = 0; row < kCornerWindRows; ++row) {
        if (heldSlotStep(record, scan, held, row, elapsed).pending) {
            busy = true;
            if (rings != nullptr) rings[row].spawnCountdown.store(0, relaxed);   // first puff on the note's first tick
        }
        const HoldStep hold = heldHoldStep(held, row, elapsed, false);
        const bool sounding = hold.running && !hold.ended;
        if (sounding) busy = true;
        if (rings == nullptr) continue;
        if (sounding) blowPuffs(rings[row], baseHeight(row, held.ratio(row)), kCornerPuffRise);
        advancePuffs(rings[row]);
    }
    return busy;
}

template <class Record>
bool updateCornerWind(InstanceArray<Record>& instances, CornerWind& wind, int32_t now, PuffBaseHeight baseHeight) {
    const int32_t elapsed = elapsedSince(now);
    return updateEachInstance(instances, [&](int i, Record& record) {
        return cornerWindStep(record, wind.held[i], wind.puffs.ringsFor(i), elapsed, baseHeight);
    });
}
}  // namespace

bool updateWhistles(int32_t now) { return updateCornerWind(whistleInstances, whistles, now, whistlePuffHeight); }
bool updatePanFlutes(int32_t now) { return updateCornerWind(panFluteInstances, panFlutes, now, panFlutePuffHeight); }
bool updateBlownBottles(int32_t now) {
    return updateCornerWind(blownBottleInstances, blownBottles, now, blownBottlePuffHeight);
}
bool updateHarmonicas(int32_t now) { return updateCornerWind(harmonicaInstances, harmonicas, now, harmonicaPuffHeight); }

void resetCornerWinds() {
    for (CornerWind* wind : {&whistles, &panFlutes, &blownBottles, &harmonicas}) wind->clear();
}

void installCornerWindHooks() {
    bandHooks.update[kUpdateWhistle] = &updateWhistles;
    bandHooks.update[kUpdatePanFlute] = &updatePanFlutes;
    bandHooks.update[kUpdateBlownBottle] = &updateBlownBottles;
    bandHooks.update[kUpdateHarmonica] = &updateHarmonicas;
    whistleInstances.recordMade = [](int i) { return whistles.puffs.make(i); };
    panFluteInstances.recordMade = [](int i) { return panFlutes.puffs.make(i); };
    blownBottleInstances.recordMade = [](int i) { return blownBottles.puffs.make(i); };
    harmonicaInstances.recordMade = [](int i) { return harmonicas.puffs.make(i); };
    addInstrumentReset(&resetCornerWinds);
}

// ---- Drawing (main thread) ---------------------------------------------------------------------

namespace {
// The arc: row j of the c-th drawn instance turns 7.5° × j + 90° × c from the corner's base
// angle and stands 0.25 j + 3 c higher.
float arcAngle(int row, int place) { return kCornerBaseAngle + 7.5f * row + 90.0f * place; }
float arcHeight(int row, int place) { return 0.25f * row + 3.0f * place; }
// Where the arc pieces stand below their row's height, and how far out.
constexpr float kArcDrop = -6.0f;
constexpr float kWhistleOut = 12.0f, kPipeOut = 10.0f, kBottleOut = 15.0f;
// A whistle jumps this much at its note's attack and sinks back as the note runs out.
constexpr float kWhistleJump = 2.0f;
// Whistles and pan pipes are stretched in height row by row: row 0 (A) the tallest, each further
// row shorter.
float rowStretch(int row) { return 1.0f + 0.5f * (1.0f - row / 12.0f); }

// The puffs' paths: whistle puffs leave forwards from the mouth; pan-flute puffs rise from the
// pipe tops; bottle puffs leave the necks more slowly and stay smaller; harmonica puffs rise
// ten times faster with distance and start larger.
constexpr PuffPath kWhistlePuffs{1.0f, 1.0f, 0.0f, 1.0f, kWhistleOut, 1.1f, 2.0f};
constexpr PuffPath kPipePuffs{1.0f, 1.0f, 1.5f, 0.0f, kPipeOut, 1.1f, 2.0f};
constexpr PuffPath kBottlePuffs{1.0f, 1.0f, 0.0f, 0.75f, 14.0f, 1.1f, 1.5f};
constexpr PuffPath kHarmonicaPuffs{1.0f, 10.0f, 0.0f, 0.75f, 7.0f, 1.2f, 1.125f};

// The puffs of every row of instance i, each row turned to its place in the arc.
void drawArcPuffs(const CornerWind& wind, int i, int place, Model& cloud, const PuffPath& path) {
    const PuffRing* rings = wind.puffs.ringsOf(i);
    if (rings == nullptr) return;
    for (int row = 0; row < kCornerWindRows; ++row) {
        glPushMatrix();
        glRotatef(arcAngle(row, place), 0.0f, 1.0f, 0.0f);
        drawPuffs(rings[row], cloud, path, arcHeight(row, place));
        glPopMatrix();
    }
}

// Turns to row j's place in the arc and moves out to it, distance `out` from the corner.
void placeInArc(int row, int place, float y, float out) {
    glRotatef(arcAngle(row, place), 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, y, out);
}
}  // namespace

void drawWhistles() {
    if (models == nullptr) return;
    SmallWindModels& m = models->smallWinds;
    forEachVisible(whistleInstances, [&](int i, WhistleInstance&, int place) {
        const HeldNotes<kCornerWindRows>& held = whistles.held[i];
        for (int row = 0; row < kCornerWindRows; ++row) {
            float y = arcHeight(row, place) + kArcDrop;
            if (held.sounding(row)) y += kWhistleJump * held.ratio(row);
            glPushMatrix();
            placeInArc(row, place, y, kWhistleOut);
            glScalef(1.0f, rowStretch(row), 1.0f);
            m.whistle.drawSphereMapped();
            glPopMatrix();
        }
        drawArcPuffs(whistles, i, place, m.steamCloud[PuffWhistle], kWhistlePuffs);
    });
}

void drawPanFlutes() {
    if (models == nullptr) return;
    SmallWindModels& m = models->smallWinds;
    forEachVisible(panFluteInstances, [&](int i, PanFluteInstance& flute, int place) {
        const bool calliope = flute.calliope.load(relaxed) == 1;
        for (int row = 0; row < kCornerWindRows; ++row) {
            glPushMatrix();
            placeInArc(row, place, arcHeight(row, place) + kArcDrop, kPipeOut);
            glScalef(1.0f, rowStretch(row), 1.0f);   // the tops step down to where the row's puffs rise
            if (calliope)
                m.panPipe[1].drawSphereMapped();   // shiny metal pipes
            else
                m.panPipe[0].draw();
            glPopMatrix();
        }
        drawArcPuffs(panFlutes, i, place, m.steamCloud[PuffPlain], kPipePuffs);
    });
}

void drawBlownBottles() {
    if (models == nullptr) return;
    SmallWindModels& m = models->smallWinds;
    forEachVisible(blownBottleInstances, [&](int i, BlownBottleInstance&, int place) {
        for (int row = 0; row < kCornerWindRows; ++row) {
            glPushMatrix();
            placeInArc(row, place, arcHeight(row, place) + kArcDrop, kBottleOut);
            glRotatef(-125.0f, 0.0f, 1.0f, 0.0f);   // the label faces the audience
            m.popBottle.drawSphereMapped();
            glPushMatrix();   // the air column shrinks as the liquid rises, row by row
            glScalef(1.0f, (12 - row) / 12.0f * 0.5f + 0.25f, 1.0f);
            m.popBottleMiddle.drawSphereMapped();
            glPopMatrix();
            glPushMatrix();
            glTranslatef(0.0f, -3.25f, 0.0f);
            glScalef(1.0f, row / 12.0f * 0.5f + 0.25f, 1.0f);
            m.popBottlePop.drawSphereMapped();
            glPopMatrix();
            m.popBottleLabel.draw();
            glPopMatrix();
        }
        drawArcPuffs(blownBottles, i, place, m.steamCloud[PuffPop], kBottlePuffs);
    });
}

void drawHarmonicas() {
    if (models == nullptr) return;
    SmallWindModels& m = models->smallWinds;
    forEachVisible(harmonicaInstances, [&](int i, HarmonicaInstance&, int place) {
        glPushMatrix();
        glRotatef(kCornerBaseAngle + 90.0f * place, 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, 3.0f * place + 6.5f, 0.0f);
        m.harmonica.draw();
        glPopMatrix();
        const PuffRing* rings = harmonicas.puffs.ringsOf(i);
        if (rings == nullptr) return;
        for (int row = 0; row < kCornerWindRows; ++row) {   // the twelve holes fan over 55°
            glPushMatrix();
            glRotatef(kCornerBaseAngle + 5.0f * row - 27.5f + 90.0f * place, 0.0f, 1.0f, 0.0f);
            drawPuffs(rings[row], m.steamCloud[PuffHarmonica], kHarmonicaPuffs, 3.0f * place);
            glPopMatrix();
        }
    });
}
