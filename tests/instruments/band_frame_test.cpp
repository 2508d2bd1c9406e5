// The piano and the drum kit in whole frames of the player: a song plays in the deterministic
// band run and drawFrame composes the stage around them. A key going down and a drum hit change
// the picture where they stand. With KORVANE_PICTURE_DIR set, the frames of views 0, 3, 5, 7 and 9
// at a busy moment are kept there as PNG files.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/assets/archive.h"
#include "player/core/camera.h"
#include "player/core/drum_kit_state.h"
#include "player/core/player_flags.h"
#include "player/core/startup_tables.h"
#include "player/instruments/keyboards/piano.h"
#include "player/shell/catalogue.h"
#include "player/shell/frame.h"
#include "player/shell/gl_window.h"
#include "player/shell/png_writer.h"
#include "tests/instruments/built_catalogue.h"
#include "tests/instruments/instrument_songs.h"
#include "tests/shell/gl_test_context.h"

namespace {
constexpr int kWidth = 480, kHeight = 360;
constexpr int kMiddleC = 60 - 21;

class BandFrames : public InstrumentRun {
protected:
    static void SetUpTestSuite() {
        stage.open(kWidth, kHeight, [] {
            initGLState();
            resizeGLScene(kWidth, kHeight);
            setStartViewAndLights();
        });
    }
    static void TearDownTestSuite() { stage.close(); }
    void SetUp() override {
        ASSERT_TRUE(stage.gl->ok()) << stage.gl->error();
        ASSERT_TRUE(stage.setupError.empty()) << stage.setupError;
        InstrumentRun::SetUp();
    }

    // Holds the camera on view v (no glide, no swing, no automatic choice).
    static void holdView(int v) {
        autoCamera.store(0);
        swingOn.store(0);
        for (int i = 0; i < kPoseComponents; ++i) cameraPose[i].store(viewTable[v][i]);
    }
    // One frame; the fill bar is held still so that only the band changes between frames.
    static Picture frame() {
        songProgress.store(0.5f);
        drawFrame();
        glFinish();
        return readPicture(*stage.gl);
    }
    static void keep(const Picture& picture, const std::string& name) {
        const char* dir = std::getenv("KORVANE_PICTURE_DIR");
        if (dir == nullptr) return;
        std::string error;
        EXPECT_TRUE(writePng(std::string(dir) + "/" + name + ".png", picture.width, picture.height,
                             picture.rgb.data(), error))
            << error;
    }
    // Pixels that changed visibly, and the width and height of the box around them.
    struct Change {
        int pixels = 0, width = 0, height = 0;
    };
    static Change change(const Picture& a, const Picture& b) {
        Change c;
        int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (std::abs(a.brightness(x, y) - b.brightness(x, y)) > 24) {
                    ++c.pixels;
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (c.pixels) c.width = x1 - x0 + 1, c.height = y1 - y0 + 1;
        return c;
    }

    static BuiltStage stage;
};
BuiltStage BandFrames::stage;

// Middle C sounds at beat 3 while nothing else moves: only a small part of the frame, the key,
// changes when it goes down.
TEST_F(BandFrames, SoundingNoteShowsItsKeyDown) {
    play(songOf({{0, 0}}, {{960, 960, 0, 60, 120}}));
    holdView(0);
    ASSERT_GE(harness->tickUntil([] { return pianoInstances.count() > 0 && pianoInstances[0].visible.load() == 1; }, 2000), 0);
    frame();   // the piano's first frame publishes its drawn count, so the next one has its shadow
    const Picture before = frame();
    ASSERT_GE(harness->tickUntil([] { return pianoKeys[0].keyAngle[kMiddleC].load() > 0.0f; }, 2000), 0);
    const Picture down = frame();
    keep(before, "frame_piano_key_up");
    keep(down, "frame_piano_key_down");
    const Change c = change(before, down);
    EXPECT_GT(c.pixels, 8);
    EXPECT_LT(c.width, kWidth / 8);
    EXPECT_LT(c.height, kHeight / 8);
}

// The last piano leaves with its stand at once and with its floor shadow one frame later (the
// shadow pass reads the drawn count of the frame before).
TEST_F(BandFrames, ShadowLeavesOneFrameAfterThePiano) {
    play(songOf({{0, 0}}, {{960, 960, 0, 60, 120}}));
    holdView(0);
    ASSERT_GE(harness->tickUntil([] { return pianoInstances.count() > 0 && pianoInstances[0].visible.load() == 1; }, 2000), 0);
    frame();
    const Picture shown = frame();
    pianoInstances[0].visible.store(0);
    const Picture shadowOnly = frame();
    const Picture empty = frame();
    EXPECT_GT(change(shown, shadowOnly).pixels, 1000);   // piano and stand gone
    EXPECT_GT(change(shadowOnly, empty).pixels, 1000);   // then the shadow
    EXPECT_EQ(change(empty, frame()).pixels, 0);
}

// A tom hit dips the tom (and brings its stick down): the frame changes around it.
TEST_F(BandFrames, DrumHitMovesItsDrum) {
    play(songOf({{9, 0}}, {{960, 120, 9, 36, 30}, {1920, 120, 9, 45, 127}}));
    holdView(0);
    ASSERT_GE(harness->tickUntil([] { return drumKitActive.load() == 1; }, 2000), 0);
    ASSERT_GE(harness->tickUntil([] { return drumKit.energy[kEnergyTom0 + 3].load() > 0.0f; }, 4000), 0);
    const Picture hit = frame();
    harness->ticks(48);   // back at rest, the stick gone
    const Picture rest = frame();
    keep(hit, "frame_tom_hit");
    const Change c = change(rest, hit);
    EXPECT_GT(c.pixels, 30);
}

// A piano-and-drums song seen from the default and close-up views, kept for a person to look at.
TEST_F(BandFrames, PianoAndDrumsFromTheViews) {
    if (std::getenv("KORVANE_PICTURE_DIR") == nullptr) GTEST_SKIP() << "KORVANE_PICTURE_DIR not set";
    std::vector<SongNote> notes;
    for (int beat = 2; beat < 10; ++beat) {
        for (int n : {48, 55, 60, 64, 67}) notes.push_back({uint32_t(480 * beat), 400, 0, n, 100});
        notes.push_back({uint32_t(480 * beat), 120, 9, beat % 2 ? 38 : 36, 110});
        notes.push_back({uint32_t(480 * beat), 120, 9, 42, 90});
        notes.push_back({uint32_t(480 * beat + 240), 120, 9, beat % 4 ? 46 : 49, 100});
        notes.push_back({uint32_t(480 * beat + 240), 120, 9, 63, 100});
    }
    play(songOf({{0, 0}, {9, 0}}, notes));
    harness->tickUntil([] { return drumKit.energy[kEnergyBassDrum].load() > 0.0f; }, 4000);
    harness->ticks(40);
    for (int v : {0, 3, 5, 7, 9}) {
        holdView(v);
        frame();
        keep(frame(), "frame_view_" + std::to_string(v));
    }
}

}  // namespace
