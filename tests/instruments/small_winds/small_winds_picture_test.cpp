// Pictures of the small winds drawn alone with the generated models: puffs show while a note
// sounds and are gone after it, the calliope's pipes differ from the wooden ones, and the hands
// of the recorder and the ocarina change with the note.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/small_winds/corner_winds.h"
#include "player/instruments/small_winds/ocarina.h"
#include "player/instruments/small_winds/recorder.h"
#include "player/music/band_state.h"
#include "tests/instruments/built_catalogue.h"
#include "tests/instruments/made_records.h"
#include "tests/instruments/picture_compare.h"

namespace {
constexpr int kWidth = 320, kHeight = 240;

// Where a camera looks from and at, in the family's own place (after its placement).
using Camera = PictureCamera;
constexpr Camera kCornerCamera{{-26, 14, 30}, {-6, -1, 6}};
constexpr Camera kHarmonicaCamera{{-26, 16, 14}, {-6, 7, 0}};
constexpr Camera kRecorderCamera{{34, 56, 52}, {6, 46, 17}};
constexpr Camera kOcarinaCamera{{14, 33, -2}, {14, 20, -12}};
// Close-ups of the hands: the recorder's from in front of its holes, the ocarina's from above.
constexpr Camera kRecorderHandsCamera{{11, 66, 30}, {6.2f, 50, 17}};
constexpr Camera kOcarinaHandsCamera{{14, 32, -3}, {14, 20, -11.5f}};

class SmallWindPictures : public BuiltStageTest<SmallWindPictures> {
protected:
    static void SetUpTestSuite() { stage.open(kWidth, kHeight); }
public:
    // The band's state every test starts and ends with.
    static void resetAll() {
        resetBandStateForTests();
        resetCornerWinds();
        resetOcarinas();
        resetRecorders();
        lastTickTime.store(0);
    }

protected:
    static Picture picture(void (*draw)(), const Camera& camera) {
        return drawnPicture(*stage.gl, kWidth, kHeight, camera, draw);
    }
    template <class Record>
    static Record& addVisible(InstanceArray<Record>& instances) {
        EXPECT_TRUE(makeRecord(instances));
        Record& record = instances[instances.count() - 1];
        record.visible.store(1);
        return record;
    }
    // n ticks of the update, 10 units of music time each.
    void run(InstrumentUpdate update, int n) {
        for (int i = 0; i < n; ++i) {
            now_ += 10;
            update(now_);
            lastTickTime.store(now_);
        }
    }
    int32_t now_ = 0;
};

// A blowing kind: one visible instance, a note queued on some of its rows.
struct PuffPictureCase {
    const char* name;
    std::function<void(const std::vector<int>& rows)> addPlaying;   // 400 units long, starting next tick
    InstrumentUpdate update;
    void (*draw)();
    Camera camera;
    std::vector<int> rows;
};

template <class Record>
std::function<void(const std::vector<int>&)> playing(InstanceArray<Record>& instances) {
    return [&instances](const std::vector<int>& rows) {
        EXPECT_TRUE(makeRecord(instances));
        Record& record = instances[instances.count() - 1];
        record.visible.store(1);
        for (int row : rows) {
            record.noteLength[row][0].store(400);
            record.storeCountdown(row, 0, 5);
        }
    };
}

// Puffs show while the note sounds; once the note is over and its last puffs have lived out
// their time, the picture is the resting one again.
TEST_F(SmallWindPictures, PuffsShowWhileANoteSoundsAndClearAfter) {
    const PuffPictureCase cases[] = {
        {"whistle", playing(whistleInstances), updateWhistles, drawWhistles, kCornerCamera, {0, 4, 8}},
        {"pan_flute", playing(panFluteInstances), updatePanFlutes, drawPanFlutes, kCornerCamera, {0, 4, 8}},
        {"blown_bottle", playing(blownBottleInstances), updateBlownBottles, drawBlownBottles, kCornerCamera, {0, 4, 8}},
        {"harmonica", playing(harmonicaInstances), updateHarmonicas, drawHarmonicas, kHarmonicaCamera, {0, 6, 11}},
        {"recorder", playing(recorderInstances), updateRecorders, drawRecorders, kRecorderCamera, {24}},
    };
    for (const PuffPictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        now_ = 0;
        c.addPlaying(c.rows);
        // At rest before the notes; the recorder's resting copy later keeps the hands of its last
        // note (C4), which are those of the first (C2).
        const Picture before = picture(c.draw, c.camera);
        EXPECT_GT(before.countBright(100), kWidth * kHeight / 100) << "the instrument is in view";
        run(c.update, 30);
        const Picture sounding = picture(c.draw, c.camera);
        run(c.update, 200);
        const Picture after = picture(c.draw, c.camera);
        keepPicture(before, (std::string(c.name) + "_before").c_str());
        keepPicture(sounding, (std::string(c.name) + "_sounding").c_str());
        keepPicture(after, (std::string(c.name) + "_after").c_str());
        EXPECT_GT(differingPixels(after, sounding), kWidth * kHeight / 100) << "puffs show while the note sounds";
        EXPECT_EQ(differingPixels(before, after), 0) << "every puff is gone";
    }
}

// The calliope's pipes are shiny metal, the pan flute's wooden.
TEST_F(SmallWindPictures, CalliopePipesDifferFromWood) {
    PanFluteInstance& flute = addVisible(panFluteInstances);
    const Picture wood = picture(drawPanFlutes, kCornerCamera);
    flute.calliope.store(1);
    const Picture metal = picture(drawPanFlutes, kCornerCamera);
    keepPicture(wood, "pan_flute_wood");
    keepPicture(metal, "pan_flute_calliope");
    EXPECT_GT(differingPixels(wood, metal), kWidth * kHeight / 50);
}

// Each pan pipe is stretched in height like its row's whistle, so that its top is where the row's
// puffs start: 3.5 (1 - j/12) + 0.25 above the row's height (0.25 j), 3.75 for row 0 (A) and about
// 3.29 for row 11. Seen level with the tops from outside the arc, the first lit pixel down the
// middle of the end pipes (rows 0 and 11, which nothing stands beside in that view) is the top.
TEST_F(SmallWindPictures, PanPipeTopsAreWhereTheirPuffsStart) {
    addVisible(panFluteInstances);
    const float out[3] = {-0.752f, 0, 0.659f};   // from the corner between rows 0 and 11
    const Camera camera{{30 * out[0], 3.6f, 30 * out[2]}, {0, 3.6f, 0}};
    const Picture p = picture(drawPanFlutes, camera);
    keepPicture(p, "pan_flute_tops");
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int background = p.brightness(0, p.height - 1);
    for (const auto& [row, top] : {std::pair{0, 3.75f}, std::pair{11, 3.2917f}}) {
        const double angle = (-90.0 + 7.5 * row) * 3.14159265 / 180;
        const double x = 10 * std::sin(angle), z = 10 * std::cos(angle);
        GLdouble wx, wy, wz, wyAbove, unused;
        gluProject(x, top, z, model, projection, viewport, &wx, &wy, &wz);
        gluProject(x, top + 1, z, model, projection, viewport, &unused, &wyAbove, &unused);
        int lit = -1;   // the highest lit pixel of the column
        for (int y = p.height - 1; y >= 0 && lit < 0; --y)
            if (std::abs(p.brightness(int(wx), y) - background) > 30) lit = y;
        EXPECT_NEAR(lit, wy, 0.35 * (wyAbove - wy)) << "row " << row << ": the top is within 0.35 units of the puffs";
    }
}

// The resting recorder and ocarina show the hands of the last note; a different note poses them
// differently (the instrument itself stays where it is).
TEST_F(SmallWindPictures, HandPoseChangesWithTheNote) {
    struct Case {
        const char* name;
        void (*draw)();
        Camera camera;
        std::atomic<int16_t>* lastRow;
        int16_t low, high;
    };
    addVisible(recorderInstances);
    addVisible(ocarinaInstances);
    const Case cases[] = {
        {"recorder", drawRecorders, kRecorderHandsCamera, &recorderHeld[0].lastRow, 0, 59},
        {"ocarina", drawOcarinas, kOcarinaHandsCamera, &ocarinaHeld[0].lastRow, 0, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.lastRow->store(c.low);
        const Picture low = picture(c.draw, c.camera);
        c.lastRow->store(c.high);
        const Picture high = picture(c.draw, c.camera);
        keepPicture(low, (std::string(c.name) + "_hands_low").c_str());
        keepPicture(high, (std::string(c.name) + "_hands_high").c_str());
        EXPECT_GT(differingPixels(low, high), 30);
        EXPECT_LT(differingPixels(low, high), kWidth * kHeight / 5);
    }
}

}  // namespace
