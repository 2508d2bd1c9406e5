#include "player/instruments/percussion/mallets.h"

#include <GL/gl.h>

#include "player/core/countdown.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/instruments/common/drawn_counts.h"
#include "player/instruments/models.h"
#include "player/instruments/percussion/struck_rows.h"

MalletBars malletBars[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
// Key classes 9..13 are the black (raised, back-row) bars.
constexpr int kFirstBlackClass = 9;
}  // namespace

bool updateMallets(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    return updateStruckInstances(malletsInstances, [&](int i, MalletsInstance& mallets) {
        MalletBars& bars = malletBars[i];
        StruckStep did;
        RowScan scan(mallets.rowFlags);
        for (int bar = 0; bar < kMalletBars; ++bar) {
            releaseHold(bars.hold[bar], scan, bar);
            const RowCountdown slots = countDownRow(mallets, scan, bar, elapsed, [&](int slot) {
                bars.displacement[bar].store(strikeDisplacement(mallets.slotVelocity[bar][slot].load(relaxed)), relaxed);
                bars.hold[bar] = takeNoteLength(mallets.noteLength[bar][slot]);
            });
            if (slots.pending) did.add({true, true});
            // A sounding note keeps the instrument shown; the bar recovers slowly meanwhile.
            const bool sounding = runHold(bars.hold[bar], elapsed).running;
            const DisplacementStep step = decayDisplacement(bars.displacement[bar], sounding);
            did.add({step.released, sounding || step.moving});
        }
        return did;
    });
}

void resetMalletBars() {
    for (MalletBars& bars : malletBars)
        for (int bar = 0; bar < kMalletBars; ++bar) {
            bars.displacement[bar].store(0.0f, relaxed);
            bars.hold[bar] = 0;
        }
}

void installMalletHooks() {
    bandHooks.update[kUpdateMallets] = &updateMallets;
    addInstrumentReset(&resetMalletBars);
}

namespace {
// The mallet's height over a white bar and over a raised black bar, and its depth over each.
constexpr float kWhiteMalletBase = 1.728f, kBlackMalletBase = 3.728f;
constexpr float kWhiteMalletDepth = 15.0f, kBlackMalletDepth = 8.0f;
// How far the mallet rises at the top of its swing, and how far it tips back there (degrees).
constexpr float kMalletRise = 3.5f, kMalletTip = 65.0f;
// Where the hit shadow lies on a white and on a black bar.
constexpr float kWhiteShadow[3] = {0.0f, 0.77f, 6.25f};
constexpr float kBlackShadow[3] = {0.0f, 2.77f, -0.75f};
// How far a bar sinks per unit of displacement.
constexpr float kBarSink = 0.125f;

// Each further drawn instrument stands behind and beside the one before (cumulative).
void stackOffset() {
    glTranslatef(-2.0f, 0.0f, 0.0f);
    glRotatef(-18.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 3.0f, -23.0f);
}

// One bar with its mallet and hit shadow, all under the material already applied.
void drawBar(MalletModels& m, int subType, int bar, int16_t nearest, float displacement) {
    const int keyClass = keyClassOfKey[bar];
    const bool black = keyClass >= kFirstBlackClass;
    const bool down = displacement > 0.0f;
    const MalletSwing swing = malletSwing(nearest, displacement);
    if (swing.drawn) {
        glPushMatrix();
        glTranslatef(0.0f, swing.s * kMalletRise + (black ? kBlackMalletBase : kWhiteMalletBase),
                     black ? kBlackMalletDepth : kWhiteMalletDepth);
        glRotatef(swing.s * kMalletTip, 1.0f, 0.0f, 0.0f);
        m.mallet.drawGeometry();
        glPopMatrix();
    }

    glPushMatrix();
    glTranslatef(0.0f, -displacement * kBarSink, 0.0f);
    const float e = static_cast<float>(kMalletBars - bar) / kMalletBars;   // bars shorten and narrow upwards
    glScalef(0.8f + 0.2f * e, 1.0f, 0.25f + 1.25f * e);
    if (black) {
        glTranslatef(keyOffsetAndBackScale[keyClass - 1][0], 0.0f, 2.0f);
        (down ? m.blackBarDown : m.blackBar)[subType].drawGeometry();
    } else {
        (down ? m.whiteBarDown : m.whiteBar)[subType].drawGeometry();
    }
    glPopMatrix();

    if (swing.drawn) {
        const float* at = black ? kBlackShadow : kWhiteShadow;
        float y = at[1], g;
        if (swing.rebounding) {
            y -= displacement * kBarSink;
            g = displacement / kMalletReboundSpan;
        } else {
            g = static_cast<float>(kMalletApproach - nearest) / kMalletApproach;
        }
        glPushMatrix();
        glTranslatef(at[0], y, at[2]);
        glScalef(g, 1.0f, g);
        m.hitShadow.drawGeometry();
        glPopMatrix();
    }
}
}  // namespace

void drawMallets() {
    if (models == nullptr) return;
    MalletModels& m = models->mallets;
    int16_t drawn = 0;
    glPushMatrix();
    const int count = malletsInstances.count();
    for (int i = 0; i < count; ++i) {
        MalletsInstance& mallets = malletsInstances[i];
        if (mallets.visible.load(relaxed) != 1) continue;   // hidden instruments take no place
        if (drawn > 0) stackOffset();
        int subType = mallets.subType.load(relaxed);
        if (subType < MalletXylophone || subType > MalletMarimba) subType = MalletXylophone;
        glPushMatrix();
        m.casing.draw();
        const bool texturing = m.whiteBar[subType].applyFirstMaterial();
        glTranslatef(-2.0f * keyboardHalfWidth, 0.0f, 0.0f);
        for (int bar = 0; bar < kMalletBars; ++bar) {
            drawBar(m, subType, bar, nearestPending(mallets.startCountdown[bar]),
                    malletBars[i].displacement[bar].load(relaxed));
            glTranslatef(2.0f * keyClassAdvance[keyClassOfKey[bar]], 0.0f, 0.0f);
        }
        glPopMatrix();
        Model::restoreTexturing(texturing);
        ++drawn;
    }
    glPopMatrix();
    malletsDrawnCount = drawn;
    if (drawn > 0) m.legs.draw();
}
