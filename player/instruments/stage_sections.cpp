#include "player/instruments/stage_sections.h"

#include <GL/gl.h>

#include "player/core/countdown.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/models.h"

SectionRows ensembleRows[kMaxInstances];
SectionRows pizzicatoRows[kMaxInstances];
SectionRows choirRows[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// One kind's update. A plucked kind counts each row's twang down before its slots, so that a
// pluck starting on this tick shows all 24 frames of the sequence from the next frame on.
bool updateSections(InstanceArray<SectionInstance>& instances, SectionRows* rowsOf, bool plucked, int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    bool result = false;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        SectionInstance& section = instances[i];
        SectionRows& rows = rowsOf[i];
        bool busy = false;
        for (int row = 0; row < kSectionRows; ++row) {
            if (plucked) {
                const int16_t left = rows.pluckCount[row].load(relaxed);
                if (left > 0) rows.pluckCount[row].store(int16_t(left - 1), relaxed);
            }
            for (int slot = 0; slot < kSlotsPerRow; ++slot) {
                bool pending = false;
                if (countDownSlot(section.startCountdown[row][slot], elapsed, pending)) {
                    const int32_t length = takeNoteLength(section.noteLength[row][slot]);
                    rows.length[row].store(length, relaxed);
                    rows.hold[row].store(length, relaxed);
                    if (plucked) rows.pluckCount[row].store(kPluckTicks, relaxed);
                }
                if (pending) result = busy = true;
            }
            // A note that runs out on this tick is no longer activity.
            const HoldStep hold = runHold(rows.hold[row], elapsed);
            if (hold.running && !hold.ended) result = busy = true;
        }
        if (busy)
            markActive(section);
        else
            idleStep(section);
    }
    return result;
}

void resetRows(SectionRows* rowsOf) {
    for (int i = 0; i < kMaxInstances; ++i)
        for (int row = 0; row < kSectionRows; ++row) {
            rowsOf[i].hold[row].store(0, relaxed);
            rowsOf[i].length[row].store(0, relaxed);
            rowsOf[i].pluckCount[row].store(0, relaxed);
        }
}
}  // namespace

float sectionNoteLeft(const SectionRows& rows, int row) {
    const int32_t hold = rows.hold[row].load(relaxed);
    const int32_t length = rows.length[row].load(relaxed);
    if (hold <= 0 || length <= 0) return 0.0f;
    // The two fields are written one after the other; a frame between them sees at most 1.
    const float left = static_cast<float>(hold) / static_cast<float>(length);
    return left > 1.0f ? 1.0f : left;
}

int pluckFrame(const SectionRows& rows, int row) {
    const int16_t left = rows.pluckCount[row].load(relaxed);
    if (left <= 0 || left > kPluckTicks) return -1;
    return kPluckFrames[kPluckTicks - left];
}

bool updateStringEnsembles(int32_t now) { return updateSections(stringEnsembleInstances, ensembleRows, false, now); }
bool updatePizzicatoStrings(int32_t now) { return updateSections(pizzicatoStringsInstances, pizzicatoRows, true, now); }
bool updateChoirs(int32_t now) { return updateSections(choirInstances, choirRows, false, now); }

void resetSectionRows() {
    resetRows(ensembleRows);
    resetRows(pizzicatoRows);
    resetRows(choirRows);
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
        const SectionRows& rows = ensembleRows[i];
        if (rows.hold[row].load(relaxed) > 0) {
            // Sounding: a step forward, the string vibrating, the bow sliding from −4 to +4
            // along its own axis while the note runs out.
            glTranslatef(0.0f, stringFigureRise(row), kRing);
            m.ensembleHolder.draw();
            m.stringBottom[vibrationPhase.load(relaxed) % 5].draw();
            glTranslatef(0.0f, 45.0f, 0.0f);
            glRotatef(-65.0f, 0.0f, 0.0f, 1.0f);
            glTranslatef(0.0f, 4.0f - 8.0f * sectionNoteLeft(rows, row), 0.0f);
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
        const int frame = pluckFrame(pizzicatoRows[i], row);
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
        const float sink = 10.0f * (1.0f - sectionNoteLeft(choirRows[i], row));
        glTranslatef(0.0f, 5.0f * float(drawn) - sink, kRing - 13.0f * float(drawn));
        models->choir.choir.draw();
    });
}
