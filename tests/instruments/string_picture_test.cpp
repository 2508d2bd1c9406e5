// Pictures of the string players drawn alone with the generated models: a sounding note shows
// (a finger on the fretboard, the string below it vibrating), and a hidden instrument leaves
// nothing drawn.
#include <gtest/gtest.h>

#include "player/core/tick_state.h"
#include "player/instruments/drawn_counts.h"
#include "player/instruments/guitar_bass.h"
#include "player/music/band_state.h"
#include "tests/instruments/built_catalogue.h"
#include "tests/instruments/picture_compare.h"

namespace {
constexpr int kWidth = 320, kHeight = 240;

class StringPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { stage.open(kWidth, kHeight); }
    static void TearDownTestSuite() { stage.close(); }
    void SetUp() override {
        ASSERT_TRUE(stage.gl->ok()) << stage.gl->error();
        ASSERT_TRUE(stage.setupError.empty()) << stage.setupError;
        resetBandStateForTests();
        resetFrettedStrings();
        vibrationPhase.store(0);
    }
    void TearDown() override {
        resetBandStateForTests();
        resetFrettedStrings();
        vibrationPhase.store(0);
    }
    // Draws with draw() seen from eye at target and reads the picture back.
    static Picture picture(void (*draw)(), float eyeX, float eyeY, float eyeZ, float atX, float atY, float atZ) {
        beginPicture(kWidth, kHeight, eyeX, eyeY, eyeZ, atX, atY, atZ);
        draw();
        glFinish();
        return readPicture(*stage.gl);
    }
    static BuiltStage stage;
};
BuiltStage StringPictures::stage;

// A guitar or a bass, seen face on from in front of its strings.
struct FrettedCase {
    const char* name;
    InstanceArray<GuitarInstance>* instances;
    FrettedStrings* strings;
    void (*draw)();
    int16_t* drawnCount;
    float eyeY, eyeZ;      // the camera looks at (0, eyeY, 0) along −z
    int string, fret;      // the note played
};

class FrettedPictures : public StringPictures, public ::testing::WithParamInterface<FrettedCase> {
protected:
    static Picture frettedPicture() {
        const FrettedCase& c = GetParam();
        return picture(c.draw, 0, c.eyeY, c.eyeZ, 0, c.eyeY, 0);
    }
};

TEST_P(FrettedPictures, FingerShowsAndTheStringBelowVibratesWhileTheNoteSounds) {
    const FrettedCase& c = GetParam();
    ASSERT_TRUE(c.instances->prepareNext());
    c.instances->publishNext();
    (*c.instances)[0].visible.store(1);
    const Picture rest = frettedPicture();
    EXPECT_EQ(*c.drawnCount, 1);
    EXPECT_GT(rest.countBright(120), kWidth * kHeight / 30) << "the instrument is in view";
    vibrationPhase.store(4);
    EXPECT_EQ(differingPixels(rest, frettedPicture()), 0) << "idle strings stand still";

    c.strings[0].stringFret[c.string].store(int16_t(c.fret));
    vibrationPhase.store(0);
    const Picture fingered = frettedPicture();
    vibrationPhase.store(4);
    const Picture swung = frettedPicture();
    keepPicture(rest, (std::string(c.name) + "_rest").c_str());
    keepPicture(fingered, (std::string(c.name) + "_fingered").c_str());
    EXPECT_GT(differingPixels(rest, fingered), 20) << "the finger shows";
    EXPECT_GT(differingPixels(fingered, swung), 5) << "the string below the finger vibrates";

    (*c.instances)[0].visible.store(0);
    const Picture hidden = frettedPicture();
    EXPECT_EQ(*c.drawnCount, 0);
    EXPECT_EQ(hidden.countBright(120), 0);
}

INSTANTIATE_TEST_SUITE_P(
    GuitarAndBass, FrettedPictures,
    ::testing::Values(FrettedCase{"guitar", &guitarInstances, guitarStrings, drawGuitars, &guitarDrawnCount, 0, 75, 2, 8},
                      FrettedCase{"bass", &bassInstances, bassStrings, drawBasses, &bassDrawnCount, 0, 95, 1, 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
