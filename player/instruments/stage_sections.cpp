#include "player/instruments/stage_sections.h"

#include <GL/gl.h>

#include "player/core/countdown.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/models.h"

HeldNotes<kSectionRows> ensembleHeld[kMaxInstances];
HeldNotes<kSectionRows> pizzicatoHeld[kMaxInstances];
HeldNotes<kSectionRows> choirHeld[kMaxInstances];
PluckCounts pizzicatoPlucks[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
}  // namespace

int pluckFrame(const PluckCounts& plucks, int row) {
    const int16_t left = plucks.left[row].load(relaxed);
    if (left <= 0 || left > kPluckTicks) return -1;
    return kPluckFrames[kPluckTicks - left];
}

bool updateStringEnsembles(int32_t now) { return updateHeldNotes(stringEnsembleInstances, ensembleHeld, now, false); }
bool updateChoirs(int32_t now) { return updateHeldNotes(choirInstances, choirHeld, now, false); }

// The held-note update with a twang: each row's twang counts down before its slots, so that a
// pluck starting on this tick shows all 24 frames of the sequence from the next frame on.
bool updatePizzicatoStrings(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    return updateEachInstance(pizzicatoStringsInstances, [&](int i, SectionInstance& record) {
        PluckCounts& plucks = pizzicatoPlucks[i];
        bool busy = false;
        for (int row = 0; row < kSectionRows; ++row) {
            const int16_t left = plucks.left[row].load(relaxed);
            if (left > 0) plucks.left[row].store(int16_t(left - 1), relaxed);
            auto pluck = [&](int) { plucks.left[row].store(kPluckTicks, relaxed); };
            if (heldSlotStep(record, pizzicatoHeld[i], row, elapsed, pluck).pending) busy = true;
            const HoldStep hold = heldHoldStep(pizzicatoHeld[i], row, elapsed, false);
            if (hold.running && !hold.ended) busy = true;
        }
        return busy;
    });
}

void resetSectionRows() {
    clearHeldNotes(ensembleHeld);
    clearHeldNotes(pizzicatoHeld);
    clearHeldNotes(choirHeld);
    for (PluckCounts& plucks : pizzicatoPlucks)
        for (auto& left : plucks.left) left.store(0, relaxed);
}

void installStageSectionHooks() {
    bandHooks.update[kUpdateStringEnsemble] = &updateStringEnsembles;
    bandHooks.update[kUpdatePizzicatoStrings] = &updatePizzicatoStrings;
    bandHooks.update[kUpdateChoir] = &updateChoirs;
    addInstrumentReset(&resetSectionRows);
}

namespace {
// Where every section draw starts from, and the ring's radius (the figures stand at −150).
constexpr float kSectionsBase[3] = {0.0f, 8.0f, -14.0f};
constexpr float kRing = -150.0f;

// A string figure's height on the ring: row 0 (A) stands highest, each further row 2 lower.
float stringFigureRise(int row) { return 2.0f * float(kSectionRows - row) - 42.0f; }
// The ring angle of an ensemble or pizzicato figure: 33 units, 7.8 more per section already
// drawn, 0.6 less per row.
float stringFigureAngle(int drawn, int row) {
    return stringsStage33 + stringsStage7_8 * float(drawn) - stringsStage0_6 * float(row);
}

// Runs figure(drawn, row) for every row of every visible section of a kind, each under its own
// rotation to its ring angle, inside the draws' common placement.
template <class Figure>
void drawSections(InstanceArray<SectionInstance>& instances, float (*angle)(int, int), Figure&& figure) {
    if (models == nullptr) return;
    glPushMatrix();
    glTranslatef(kSectionsBase[0], kSectionsBase[1], kSectionsBase[2]);
    int drawn = 0;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        if (instances[i].visible.load(relaxed) != 1) continue;
        for (int row = 0; row < kSectionRows; ++row) {
            glPushMatrix();
            glRotatef(angle(drawn, row), 0.0f, 1.0f, 0.0f);
            figure(i, drawn, row);
            glPopMatrix();
        }
        ++drawn;
    }
    glPopMatrix();
}
}  // namespace

void drawStringEnsembles() {
    drawSections(stringEnsembleInstances, stringFigureAngle, [](int i, int, int row) {
        StageStringModels& m = models->stageStrings;
        const HeldNotes<kSectionRows>& held = ensembleHeld[i];
        if (held.sounding(row)) {
            // Sounding: a step forward, the string vibrating, the bow sliding from −4 to +4
            // along its own axis while the note runs out.
            glTranslatef(0.0f, stringFigureRise(row), kRing);
            m.ensembleHolder.draw();
            m.stringBottom[vibrationPhase.load(relaxed) % 5].draw();
            glTranslatef(0.0f, 45.0f, 0.0f);
            glRotatef(-65.0f, 0.0f, 0.0f, 1.0f);
            glTranslatef(0.0f, 4.0f - 8.0f * held.ratio(row), 0.0f);
            m.bow.draw();
        } else {
            glTranslatef(0.0f, stringFigureRise(row), kRing - 2.0f);
            m.ensembleHolder.draw();
            m.string.draw();
        }
    });
}

void drawPizzicatoStrings() {
    drawSections(pizzicatoStringsInstances, stringFigureAngle, [](int i, int, int row) {
        StageStringModels& m = models->stageStrings;
        const int frame = pluckFrame(pizzicatoPlucks[i], row);
        // Shorter strings for the higher rows: 40 of the model's 72 units for A down to 18 for G sharp.
        const float height = (float(kSectionRows - row) / float(kSectionRows) * 24.0f + 16.0f) / 72.0f;
        glTranslatef(0.0f, float(row) - 38.0f, frame >= 0 ? kRing + 9.0f : kRing + 7.0f);
        glScalef(1.0f, height, 1.0f);
        m.pizzicatoHolder.draw();
        if (frame >= 0)
            m.stringBottom[frame].draw();
        else
            m.string.draw();
    });
}

void drawChoirs() {
    // Every choir stands at the same angles; each further one 5 higher and 13 further back.
    auto angle = [](int, int row) { return choirStage8 - choirStage4_2 * float(row); };
    drawSections(choirInstances, angle, [](int i, int drawn, int row) {
        const float sink = 10.0f * (1.0f - choirHeld[i].ratio(row));
        glTranslatef(0.0f, 5.0f * float(drawn) - sink, kRing - 13.0f * float(drawn));
        models->choir.choir.draw();
    });
}
