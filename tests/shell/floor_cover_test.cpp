// The stage floor's cover of each window row, which the backdrop leaves out: every pixel it claims
// must be drawn by the floor itself, from any eye, or the backdrop leaves a hole in the picture.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "player/assets/archive.h"
#include "player/assets/model.h"
#include "player/shell/floor_cover.h"
#include "tests/shell/gl_test_context.h"

namespace {

constexpr int kWidth = 200, kHeight = 150;

class FloorCoverTest : public ::testing::Test {
protected:
    GlTestContext gl{kWidth, kHeight};
    Ms3dModel stage;
    FILE* stream = nullptr;

    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        std::vector<ArchiveEntry> entries;
        std::string error;
        ASSERT_TRUE(openArchive(std::string(KORVANE_BIN_DIR) + "/Korvane.ZRC", stream, entries, error)) << error;
        ASSERT_TRUE(stage.loadFromArchive("Stage.ms3d", stream, entries));
    }
    void TearDown() override {
        if (stream != nullptr) std::fclose(stream);
    }
};

TEST_F(FloorCoverTest, TheStagesTopIsItsPlanksOutlineAndAModelWithoutMaterialHasNone) {
    FloorTop top;
    ASSERT_TRUE(floorTopOf(stage, top));
    EXPECT_EQ(top.y, 0.0f) << "the planks lie at the model's height 0";
    ASSERT_GE(top.x.size(), 32u);
    for (size_t i = 0; i < top.x.size(); ++i)
        EXPECT_NEAR(std::hypot(top.x[i], top.z[i]), 175.0f, 0.01f) << "the outline is the rim, not the centre";

    Ms3dModel bare;   // no meshes, no materials
    bare.slotUsed = {0};
    bare.slots.resize(1);
    EXPECT_FALSE(floorTopOf(bare, top));
}

// Eyes the cameras use and the awkward ones: inside the rim looking across it (the near plane cuts
// the face), grazing it, far above, looking up and away, below it (the face is culled).
TEST_F(FloorCoverTest, EveryPixelClaimedIsDrawnByTheFloorFromAnyEye) {
    struct Case {
        const char* what;
        float eye[3], target[3];
        int leastShare;   // of the pixels the floor model draws (its rim too), the least per cent claimed
    } cases[] = {
        {"front view", {0, 40, 220}, {0, -20, 0}, 90},
        {"close, near plane cuts the face", {-30, -20, 40}, {60, -32, -40}, 90},
        {"grazing: the rim is most of it", {0, -31, 200}, {0, -31.5f, 0}, 10},
        {"high above, turned", {80, 400, 60}, {0, -32, -14}, 90},
        {"looking up and away", {0, 10, 0}, {0, 60, -100}, 0},
        {"below the floor", {0, -60, 50}, {0, -32, -14}, 0},
    };
    FloorTop top;
    ASSERT_TRUE(floorTopOf(stage, top));
    for (const Case& c : cases) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, double(kWidth) / kHeight, 0.1, 4000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2], 0, 1, 0);
        glTranslatef(0, -32, -14);
        // The floor as the frame draws it (back faces culled), in plain white over black.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_CULL_FACE);
        glColor3f(1, 1, 1);
        stage.drawGeometry();
        glPopAttrib();
        const std::vector<uint8_t> rgb = gl.pixels();

        GLfloat modelView[16], projection[16];
        GLint viewport[4];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        std::vector<RowCover> rows;
        floorCoverRows(top, modelView, projection, viewport, 1.5f, rows);
        ASSERT_EQ(rows.size(), size_t(kHeight)) << c.what;
        int claimed = 0, holes = 0, drawn = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool floor = rgb[(size_t(y) * kWidth + x) * 3] > 128;
                drawn += floor;
                if (x + 0.5f > rows[size_t(y)].left && x + 0.5f < rows[size_t(y)].right) {
                    ++claimed;
                    holes += !floor;
                }
            }
        EXPECT_EQ(holes, 0) << c.what << ": pixels claimed that the floor does not draw";
        if (c.leastShare > 0)
            EXPECT_GE(claimed * 100, drawn * c.leastShare) << c.what << ": " << claimed << " of " << drawn << " claimed";
        else
            EXPECT_EQ(claimed, 0) << c.what;
    }
}

}  // namespace
