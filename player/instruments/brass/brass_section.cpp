/*
 * Turns the notes held on each brass section into the heights of twelve horns on a ring. The
 * tick's update ages the notes in brassSectionHeld; the main thread's draw reads the same records
 * and works out every angle, height and depth anew, so no horn position is stored between frames.
 */
#include "player/instruments/brass/brass_section.h"

#include <GL/gl.h>

#include <vector>

#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/models.h"

HeldNotes<kStageHorns> brassSectionHeld[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
// The group's base offset, the ring's distance and how much farther back each further fan stands.
constexpr float kRingDistance = -150.0f;
constexpr float kFanBack = -5.0f;
}  // namespace

float stageHornHeight(const HeldNotes<kStageHorns>& held, int horn) {
    if (!held.sounding(horn)) return -kStageHornDrop;
    // A ratio of 1 gives height 0, fully raised; at 0.25 the horn stands at −10 × 0.75 = −7.5.
    return -kStageHornDrop * (1.0f - held.ratio(horn));
}

float stageHornAngle(int horn) { return brassStage12 - brassStageM1_125 * static_cast<float>(horn); }

bool updateBrassSections(int32_t now) {
    return updateHeldNotes(brassSectionInstances, brassSectionHeld, now, false);
}

void resetBrassSections() { clearHeldNotes(brassSectionHeld); }

void drawBrassSections() {
    if (models == nullptr) return;
    // Each horn's angle, height and fan, read from the tick's records once.
    struct Horn {
        float angle, height;
        int fan;
    };
    std::vector<Horn> horns;
    int fan = 0;
    const int count = brassSectionInstances.count();
    for (int i = 0; i < count; ++i) {
        if (brassSectionInstances[i].visible.load(relaxed) != 1) continue;
        for (int j = 0; j < kStageHorns; ++j) horns.push_back({stageHornAngle(j), stageHornHeight(brassSectionHeld[i], j), fan});
        // Counts visible sections only, so a hidden one leaves no gap between the fans.
        ++fan;
    }
    models->brassSection.horn.drawCopiesSphereMapped(int(horns.size()), [&horns](int k) {
        const Horn& horn = horns[size_t(k)];
        moveTo(kRingCentre);
        // Turning before moving out carries the horn along the turned axis onto the ring; the
        // third fan, number 2, lies at −150 − 5 × 2 = −160.
        glRotatef(horn.angle, 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, horn.height, kRingDistance + kFanBack * static_cast<float>(horn.fan));
    });
}

void installBrassSectionHooks() {
    bandHooks.update[kUpdateBrassSection] = &updateBrassSections;
    addInstrumentReset(&resetBrassSections);
}
