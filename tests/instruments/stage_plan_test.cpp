// The stage plan: where every kind stands. Each kind plays alone, one instance, through the poses
// its notes give it (at rest, a chord of three coming, struck, held and dying away, then another
// chord), and every model it draws is taken as a few boxes in stage space.
// - No part of a kind after the first 39 cuts into a part of any other kind (pairs of the first 39
//   are left alone: their places are fixed).
// - Each kind after the first 39, playing alone, lies wholly inside view 0 at 4:3 and 16:9, clear
//   of the HUD text, and covers at least 800 pixels of a 640 x 480 frame. With KORVANE_PICTURE_DIR
//   set, its 640 x 480 picture is kept there as alone-<name>.png.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "player/core/band_reset.h"
#include "player/core/camera.h"
#include "player/core/drum_kit_state.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/instrument_hooks.h"
#include "player/instruments/models.h"
#include "player/music/band_state.h"
#include "player/shell/frame.h"
#include "player/shell/gl_window.h"
#include "player/shell/png_writer.h"
#include "tests/instruments/built_catalogue.h"
#include "tests/instruments/part_volumes.h"

namespace {
// Big enough for view 0 at 16:9 with a guard band of half the frame around it.
constexpr int kContextWidth = 1300, kContextHeight = 720;
constexpr int kFirstNewKind = KindFlute;
// Parts that touch or graze (within this many stage units) do not count as cutting through.
constexpr float kGraze = 0.3f;
// Music time per tick of the poses' run, the ticks it runs, and every how many ticks it draws.
constexpr int32_t kTickUnits = 10;
constexpr int kRunTicks = 340, kDrawEvery = 5;

class StagePlan : public BuiltStageTest<StagePlan> {
protected:
    static void SetUpTestSuite() {
        stage.open(kContextWidth, kContextHeight, [] { initGLState(); });
        installInstrumentHooks();
    }

public:
    static void resetAll() {
        resetBandStateForTests();
        resetBand();
        drumKitActive.store(0);
        lastTickTime.store(0);
    }
};

// Every family's draw of one kind (the drum kit's row for the drum kit).
std::vector<const FamilyDrawHook*> familiesOf(int kind) {
    std::vector<const FamilyDrawHook*> out;
    for (const FamilyDrawHook& hook : familyDrawHooks)
        if (hook.draw != nullptr && hook.kind == kind) out.push_back(&hook);
    return out;
}

void drawKind(int kind) {
    for (const FamilyDrawHook* hook : familiesOf(kind)) {
        glPushMatrix();
        if (hook->placement) hook->placement();
        hook->draw();
        glPopMatrix();
    }
}

// A chord of up to three notes on rows spread over the kind's range, starting `countdown` units
// from now and lasting `length`.
void queueChord(const NoteQueueView& q, const std::vector<int>& rows, int slot, int16_t countdown, int32_t length) {
    for (int row : rows) {
        q.noteLength[row * kSlotsPerRow + slot].store(length);
        if (q.slotVelocity) q.slotVelocity[row * kSlotsPerRow + slot].store(127);
        q.storeCountdown(row, slot, countdown);
    }
}

// Plays kind alone through its poses, calling pose(tick) before the first tick and every
// kDrawEvery ticks: a chord of the lowest, a middle and the highest row, and later a second chord
// of the rows next to them, each coming, struck, held and let go.
void playThroughPoses(int kind, const std::function<void(int tick)>& pose) {
    StagePlan::resetAll();
    if (kind == KindDrumKit) {
        drumKitActive.store(1);
        pose(0);
        return;
    }
    InstanceArrayBase* array = instanceArrayOf(kind);
    ASSERT_NE(array, nullptr) << kind;
    ASSERT_TRUE(array->prepareNext());
    array->publishNext();
    const NoteQueueView q = array->queue(0);
    q.head->visible.store(1);
    const int rows = q.rows;
    auto spread = [rows](int from) {
        std::vector<int> out;
        for (int row : {from, rows / 2 + from, rows - 1 - from})
            if (row >= 0 && row < rows && std::find(out.begin(), out.end(), row) == out.end()) out.push_back(row);
        return out;
    };
    queueChord(q, spread(0), 0, 200, 1200);
    queueChord(q, spread(1), 1, 1700, 800);
    pose(0);
    int32_t now = 0;
    for (int tick = 1; tick <= kRunTicks; ++tick) {
        now += kTickUnits;
        vibrationTickStep();
        for (InstrumentUpdate update : bandHooks.update)
            if (update) update(now);
        lastTickTime.store(now);
        q.head->visible.store(1);   // shown throughout, as a playing instrument is
        if (tick % kDrawEvery == 0) pose(tick);
    }
}

std::string kindName(int kind) {
    const auto families = familiesOf(kind);
    return families.empty() ? "kind " + std::to_string(kind) : families[0]->family;
}

// No part of a kind after the first 39 cuts into a part of another instrument, in any of the
// poses either takes.
TEST_F(StagePlan, NoNewKindCutsThroughAnotherInstrument) {
    PartCollector parts;
    const Model* smoke[4];
    for (int k = 0; k < 4; ++k) smoke[k] = &models->smallWinds.steamCloud[k];
    // Drifting smoke is left out; the effects' shelf, which every prop draws when it shows first,
    // is taken once, with the first prop.
    int owner = 0;
    parts.skip = [&](const Model& m) {
        if (&m == &models->effects.shelf) return owner != kFirstEffectKind;
        return std::find(std::begin(smoke), std::end(smoke), &m) != std::end(smoke);
    };
    glViewport(0, 0, 4, 4);
    for (int kind = 1; kind < kKindCount; ++kind) {
        if (familiesOf(kind).empty()) continue;
        parts.ownedBy(kind);
        owner = kind;
        playThroughPoses(kind, [&](int) {
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            parts.start();
            drawKind(kind);
            parts.stop();
        });
    }
    glViewport(0, 0, kContextWidth, kContextHeight);
    const std::vector<PartBox>& boxes = parts.boxes();
    ASSERT_GT(boxes.size(), 1000u);
    // The boxes by the 8 x 8 stage cells (x and z) they reach into, to try only neighbours.
    constexpr float kCell = 8.0f;
    auto cellsOf = [&](const PartBox& box, const std::function<void(int64_t)>& each) {
        for (int cx = int(std::floor(box.lo[0] / kCell)); cx <= int(std::floor(box.hi[0] / kCell)); ++cx)
            for (int cz = int(std::floor(box.lo[2] / kCell)); cz <= int(std::floor(box.hi[2] / kCell)); ++cz)
                each(int64_t(cx) * 100000 + cz);
    };
    std::map<int64_t, std::vector<size_t>> grid;
    for (size_t i = 0; i < boxes.size(); ++i) cellsOf(boxes[i], [&](int64_t cell) { grid[cell].push_back(i); });
    std::map<std::pair<int, int>, std::pair<float, PartBox>> cuts;   // the deepest cut of each pair of kinds
    std::vector<size_t> tried(boxes.size(), SIZE_MAX);
    for (size_t ia = 0; ia < boxes.size(); ++ia) {
        const PartBox& a = boxes[ia];
        if (a.owner < kFirstNewKind) continue;
        std::vector<size_t> near;
        cellsOf(a, [&](int64_t cell) {
            for (size_t ib : grid[cell])
                if (tried[ib] != ia) tried[ib] = ia, near.push_back(ib);
        });
        for (size_t ib : near) {
            const PartBox& b = boxes[ib];
            if (b.owner == a.owner || (b.owner >= kFirstNewKind && b.owner < a.owner)) continue;
            const float depth = partOverlap(a, b);
            if (depth <= kGraze) continue;
            auto& deepest = cuts[{a.owner, b.owner}];
            if (depth > deepest.first) deepest = {depth, a};
        }
    }
    std::ostringstream report;
    for (const auto& [pair, cut] : cuts) {
        const auto at = cut.second.centre();
        report << kindName(pair.first) << " cuts " << kindName(pair.second) << " by " << cut.first << " near (" << at[0]
               << ", " << at[1] << ", " << at[2] << ")\n";
    }
    EXPECT_TRUE(cuts.empty()) << cuts.size() << " pairs of instruments cut through each other:\n" << report.str();
}

// The pixels a kind covers in view 0 over all its poses, in a picture of the frame with a guard
// band half the frame wide around it: how many lie outside the frame, on the HUD text's line, and
// how many it covers in one pose while its chord sounds.
struct Coverage {
    int outside = 0, onText = 0, sounding = 0;
};

Coverage coverageInView0(int kind, int width, int height) {
    constexpr float kGuard = 1.5f;
    const int gw = int(std::lround(width * kGuard)), gh = int(std::lround(height * kGuard));
    const int x0 = (gw - width) / 2, y0 = (gh - height) / 2;
    const double top = 0.1 * std::tan(kFieldOfViewDegrees * M_PI / 360.0) * kGuard;
    const double right = top * width / height;
    auto look = [&] {
        glViewport(0, 0, gw, gh);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-right, right, -top, top, 0.1, 4000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float* v = viewTable[0];
        gluLookAt(v[0], v[1], v[2], v[3], v[4], v[5], 0, 1, 0);
    };
    Coverage c;
    std::vector<float> depth(size_t(gw) * gh);
    std::vector<uint8_t> any(size_t(gw) * gh, 0);   // covered in some pose
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    playThroughPoses(kind, [&](int tick) {
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        look();
        drawKind(kind);
        glFinish();
        glReadPixels(0, 0, gw, gh, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        for (size_t i = 0; i < depth.size(); ++i)
            if (depth[i] < 1.0f) any[i] = 1;
        if (tick != 60) return;   // the first chord sounds: the pixels of this pose alone
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x) c.sounding += depth[size_t(y) * gw + x] < 1.0f;
        const char* dir = std::getenv("KORVANE_PICTURE_DIR");
        if (dir == nullptr || width != 640) return;
        std::vector<uint8_t> rgb(size_t(width) * height * 3);
        glReadPixels(x0, y0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        std::string name = kindName(kind), error;
        std::replace(name.begin(), name.end(), ' ', '-');
        EXPECT_TRUE(writePng(std::string(dir) + "/alone-" + name + ".png", width, height, rgb.data(), error)) << error;
    });
    // The HUD line: 640 x 480 text space, its glyphs 16 high from 20 above the bottom, with their
    // shadow, from x 75 on, for some 40 characters (a song name of 30 and the frame rate).
    const float sx = width / 640.0f, sy = height / 480.0f;
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            if (!any[size_t(y) * gw + x]) continue;
            const int fx = x - x0, fy = y - y0;
            if (fx < 0 || fy < 0 || fx >= width || fy >= height) {
                ++c.outside;
                continue;
            }
            if (fx >= 72 * sx && fx < 480 * sx && fy >= 14 * sy && fy < 40 * sy) ++c.onText;
        }
    glViewport(0, 0, kContextWidth, kContextHeight);
    return c;
}

TEST_F(StagePlan, EachNewKindPlayingAloneIsWhollyInView0ClearOfTheText) {
    for (int kind = kFirstNewKind; kind < kKindCount; ++kind) {
        SCOPED_TRACE(kindName(kind));
        const Coverage wide = coverageInView0(kind, 854, 480);
        const Coverage frame = coverageInView0(kind, 640, 480);
        EXPECT_EQ(frame.outside, 0) << "pixels outside the 4:3 frame";
        EXPECT_EQ(wide.outside, 0) << "pixels outside the 16:9 frame";
        EXPECT_EQ(frame.onText, 0) << "pixels on the HUD line at 4:3";
        EXPECT_EQ(wide.onText, 0) << "pixels on the HUD line at 16:9";
        EXPECT_GE(frame.sounding, 800) << "pixels covered at 640 x 480";
    }
}

// The whole band at once, each kind in its pose while its first chord sounds, on the stage floor:
// seen from above (the stage plan's picture) and from view 0. With KORVANE_PICTURE_DIR set, the
// pictures are kept there as stage-plan-top.png and stage-plan-view0.png. From above, every kind
// after the first 39 shows.
TEST_F(StagePlan, TheWholeBandFromAboveAndFromView0) {
    struct Look {
        const char* file;
        int width, height;
        bool top;
    };
    for (const Look& look : {Look{"stage-plan-top.png", 720, 720, true}, Look{"stage-plan-view0.png", 640, 480, false}}) {
        auto camera = [&] {
            glViewport(0, 0, look.width, look.height);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            if (look.top)
                glOrtho(-150, 150, -150, 150, 1, 1000);   // x across, z up the picture (the back at the top)
            else
                gluPerspective(kFieldOfViewDegrees, double(look.width) / look.height, 0.1, 4000.0);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            if (look.top)
                gluLookAt(0, 500, -75, 0, 0, -75, 0, 0, -1);
            else
                gluLookAt(viewTable[0][0], viewTable[0][1], viewTable[0][2], viewTable[0][3], viewTable[0][4], viewTable[0][5], 0, 1, 0);
            const GLfloat light[4] = {0.3f, 1.0f, 0.5f, 0.0f};
            glLightfv(GL_LIGHT0, GL_POSITION, light);
        };
        glClearColor(0.08f, 0.08f, 0.12f, 1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        camera();
        glPushMatrix();
        placeStageFloor();
        models->stage.stage.draw();
        glPopMatrix();
        std::vector<int> shown(kKindCount, 0);
        std::vector<uint8_t> before;
        for (int kind = 1; kind < kKindCount; ++kind) {
            if (familiesOf(kind).empty()) continue;
            const Picture was = readPicture(*stage.gl);
            playThroughPoses(kind, [&](int tick) {
                if (tick != 60) return;
                camera();
                drawKind(kind);
            });
            glFinish();
            const Picture now = readPicture(*stage.gl);
            for (int y = 0; y < look.height; ++y)
                for (int x = 0; x < look.width; ++x)
                    shown[size_t(kind)] += std::memcmp(was.at(x, y), now.at(x, y), 3) != 0;
        }
        const Picture picture = readPicture(*stage.gl);
        if (const char* dir = std::getenv("KORVANE_PICTURE_DIR")) {
            std::vector<uint8_t> rgb;
            for (int y = 0; y < look.height; ++y) rgb.insert(rgb.end(), picture.at(0, y), picture.at(0, y) + 3 * look.width);
            std::string error;
            EXPECT_TRUE(writePng(std::string(dir) + "/" + look.file, look.width, look.height, rgb.data(), error)) << error;
        }
        if (look.top)
            for (int kind = kFirstNewKind; kind < kKindCount; ++kind) EXPECT_GT(shown[size_t(kind)], 20) << kindName(kind);
    }
    glViewport(0, 0, kContextWidth, kContextHeight);
}

}  // namespace
