#include "player/instruments/common/stage_places.h"
#include "player/instruments/strings/stage_sections.h"

#include <GL/gl.h>

#include <vector>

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
        RowScan scan(record.rowFlags);
        for (int row = 0; row < kSectionRows; ++row) {
            const int16_t left = plucks.left[row].load(relaxed);
            if (left > 0) plucks.left[row].store(int16_t(left - 1), relaxed);
            auto pluck = [&](int) { plucks.left[row].store(kPluckTicks, relaxed); };
            if (heldSlotStep(record, scan, pizzicatoHeld[i], row, elapsed, pluck).pending) busy = true;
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
constexpr float kRing = -150.0f;

// A string figure's height on the ring: row 0 (A) stands highest, each further row 2 lower.
float stringFigureRise(int row) { return 2.0f * float(kSectionRows - row) - 42.0f; }
// The ring angle of an ensemble or pizzicato figure: 33 units, 7.8 more per section already
// drawn, 0.6 less per row.
float stringFigureAngle(int drawn, int row) {
    return stringsStage33 + stringsStage7_8 * float(drawn) - stringsStage0_6 * float(row);
}
// Every choir stands at the same angles; each further one 5 higher and 13 further back.
float choirFigureAngle(int, int row) { return choirStage8 - choirStage4_2 * float(row); }

// One figure of a visible section, with what its draw reads from the tick's records taken once,
// so that the models a figure is made of, drawn material by material for all figures, agree.
struct SectionFigure {
    int instance = 0;     // index in the kind's instance array
    int drawn = 0;        // visible sections of the kind before this one
    int row = 0;
    float angle = 0;      // on the ring, degrees about y
    bool sounding = false;
    float ratio = 0;      // how far its note has run (held notes), 0..1
    int frame = -1;       // the pizzicato string's vibration frame, -1 when still
};

// The figures of every visible section of a kind, each further section numbered by the sections
// already listed.
std::vector<SectionFigure> sectionFigures(InstanceArray<SectionInstance>& instances, float (*angle)(int, int),
                                          const HeldNotes<kSectionRows>* held) {
    std::vector<SectionFigure> figures;
    int drawn = 0;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        if (instances[i].visible.load(relaxed) != 1) continue;
        for (int row = 0; row < kSectionRows; ++row) {
            SectionFigure figure;
            figure.instance = i;
            figure.drawn = drawn;
            figure.row = row;
            figure.angle = angle(drawn, row);
            figure.sounding = held[i].sounding(row);
            figure.ratio = held[i].ratio(row);
            figures.push_back(figure);
        }
        ++drawn;
    }
    return figures;
}

// The figures for which wanted(figure) holds.
template <class Wanted>
std::vector<const SectionFigure*> figuresWhere(const std::vector<SectionFigure>& figures, Wanted&& wanted) {
    std::vector<const SectionFigure*> chosen;
    for (const SectionFigure& figure : figures)
        if (wanted(figure)) chosen.push_back(&figure);
    return chosen;
}

// Draws model once for each of the figures, material by material: each copy at the sections'
// common placement, turned to its figure's ring angle, then moved by place(figure).
template <class Place>
void drawFigures(Model& model, const std::vector<const SectionFigure*>& figures, Place&& place) {
    model.drawCopies(int(figures.size()), [&](int k) {
        moveTo(kRingCentre);
        glRotatef(figures[size_t(k)]->angle, 0.0f, 1.0f, 0.0f);
        place(*figures[size_t(k)]);
    });
}

auto everyFigure = [](const SectionFigure&) { return true; };
}  // namespace

void drawStringEnsembles() {
    if (models == nullptr) return;
    StageStringModels& m = models->stageStrings;
    const std::vector<SectionFigure> figures = sectionFigures(stringEnsembleInstances, stringFigureAngle, ensembleHeld);
    // Sounding: a step forward, the string vibrating, the bow sliding from −4 to +4 along its own
    // axis while the note runs out.
    auto stand = [](const SectionFigure& f) {
        glTranslatef(0.0f, stringFigureRise(f.row), f.sounding ? kRing : kRing - 2.0f);
    };
    const auto sounding = figuresWhere(figures, [](const SectionFigure& f) { return f.sounding; });
    drawFigures(m.ensembleHolder, figuresWhere(figures, everyFigure), stand);
    drawFigures(m.stringBottom[vibrationPhase.load(relaxed) % 5], sounding, stand);
    drawFigures(m.string, figuresWhere(figures, [](const SectionFigure& f) { return !f.sounding; }), stand);
    drawFigures(m.bow, sounding, [&](const SectionFigure& f) {
        stand(f);
        glTranslatef(0.0f, 45.0f, 0.0f);
        glRotatef(-65.0f, 0.0f, 0.0f, 1.0f);
        glTranslatef(0.0f, 4.0f - 8.0f * f.ratio, 0.0f);
    });
}

void drawPizzicatoStrings() {
    if (models == nullptr) return;
    StageStringModels& m = models->stageStrings;
    std::vector<SectionFigure> figures = sectionFigures(pizzicatoStringsInstances, stringFigureAngle, pizzicatoHeld);
    for (SectionFigure& figure : figures) figure.frame = pluckFrame(pizzicatoPlucks[figure.instance], figure.row);
    // Shorter strings for the higher rows: 40 of the model's 72 units for A down to 18 for G sharp.
    auto stand = [](const SectionFigure& f) {
        const float height = (float(kSectionRows - f.row) / float(kSectionRows) * 24.0f + 16.0f) / 72.0f;
        glTranslatef(0.0f, float(f.row) - 38.0f, f.frame >= 0 ? kRing + 9.0f : kRing + 7.0f);
        glScalef(1.0f, height, 1.0f);
    };
    drawFigures(m.pizzicatoHolder, figuresWhere(figures, everyFigure), stand);
    for (int frame = -1; frame < 5; ++frame)
        drawFigures(frame >= 0 ? m.stringBottom[frame] : m.string,
                    figuresWhere(figures, [frame](const SectionFigure& f) { return f.frame == frame; }), stand);
}

void drawChoirs() {
    if (models == nullptr) return;
    const std::vector<SectionFigure> figures = sectionFigures(choirInstances, choirFigureAngle, choirHeld);
    drawFigures(models->choir.choir, figuresWhere(figures, everyFigure), [](const SectionFigure& f) {
        const float sink = 10.0f * (1.0f - f.ratio);
        glTranslatef(0.0f, 5.0f * float(f.drawn) - sink, kRing - 13.0f * float(f.drawn));
    });
}
