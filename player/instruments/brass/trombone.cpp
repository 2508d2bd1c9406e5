#include "player/instruments/brass/trombone.h"

#include <GL/gl.h>

#include <limits>

#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/models.h"

HeldNotes<kTromboneRows> tromboneHeld[kMaxInstances];
std::atomic<float> tromboneSlide[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float kRingDistance = -150.0f;
// Music time per tick the slide's travel is measured against: it closes 7/b of its way a tick.
constexpr float kSlideTravel = 7.0f;

// The nearest pending note of one trombone's scan: its countdown b and row c.
struct NextNote {
    int32_t countdown = std::numeric_limits<int32_t>::max();
    int row = 0;
    bool remembered = false;
};

// One trombone's tick: the held-note steps row by row, remembering the pending note nearest to
// its start; a row that was still sounding cancels what was remembered so far (a later row
// re-arms it only with a nearer note). True when the trombone is busy.
bool tromboneStep(TromboneInstance& record, int index, int32_t elapsed) {
    HeldNotes<kTromboneRows>& held = tromboneHeld[index];
    NextNote next;
    bool busy = false;
    RowScan scan(record.rowFlags);
    for (int row = 0; row < kTromboneRows; ++row) {
        const HeldSlotStep slots = heldSlotStep(record, scan, held, row, elapsed);
        if (slots.pending) busy = true;
        if (slots.nearest >= 1 && slots.nearest < next.countdown) {
            next.countdown = slots.nearest;
            next.row = row;
            next.remembered = true;
        }
        const HoldStep hold = heldHoldStep(held, row, elapsed, false);
        if (hold.running) next.remembered = false;
        if (hold.running && !hold.ended) busy = true;
    }
    if (next.remembered) {
        const float slide = tromboneSlide[index].load(relaxed);
        tromboneSlide[index].store(slideTowards(slide, slidePositionOfRow(next.row), next.countdown), relaxed);
    }
    return busy;
}
}  // namespace

float slideTowards(float slide, float target, int b) {
    if (slide > target) {
        slide -= (slide - target) / static_cast<float>(b) * kSlideTravel;
        if (slide <= target) slide = target;
    } else if (slide < target) {
        slide -= (slide - target) / static_cast<float>(b) * kSlideTravel;
        if (slide >= target) slide = target;
    }
    return slide;
}

float placeSlide(const SoundingCopy& copy) {
    if (copy.resting) return tromboneSlide[copy.record].load(relaxed);
    const float slide = slidePositionOfRow(copy.row);
    tromboneSlide[copy.record].store(slide, relaxed);
    return slide;
}

bool updateTrombones(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    return updateEachInstance(tromboneInstances,
                              [&](int i, TromboneInstance& record) { return tromboneStep(record, i, elapsed); });
}

void resetTrombones() {
    clearHeldNotes(tromboneHeld);
    for (auto& slide : tromboneSlide) slide.store(0.0f, relaxed);
}

void drawTrombones() {
    if (models == nullptr) return;
    TromboneModels& m = models->trombone;
    glPushMatrix();
    moveTo(kRingCentre);
    forEachSoundingCopy(tromboneInstances, tromboneHeld, [&](const SoundingCopy& c) {
        const float d = static_cast<float>(c.copy);
        glPushMatrix();
        glRotatef(tromboneStage23_75 - tromboneStage3 * d, 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, 1.25f * d + 30.0f + 10.0f * static_cast<float>(c.instance), kRingDistance + 2.0f * c.r);
        glRotatef(-10.0f - 3.0f * c.r, 1.0f, 0.0f, 0.0f);
        m.trombone.drawSphereMapped();
        glTranslatef(0.0f, 0.0f, placeSlide(c));
        m.slide.drawSphereMapped();
        glPopMatrix();
    });
    glPopMatrix();
}

void installTromboneHooks() {
    bandHooks.update[kUpdateTrombone] = &updateTrombones;
    addInstrumentReset(&resetTrombones);
}
