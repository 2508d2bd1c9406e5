// Pictures of the string players drawn alone with the generated models: a sounding note shows
// (a finger on the fretboard, the string below it vibrating), and a hidden instrument leaves
// nothing drawn.
#include <gtest/gtest.h>

#include "player/core/harp_strings.h"
#include "player/core/tick_state.h"
#include "player/instruments/common/drawn_counts.h"
#include "player/instruments/strings/bowed_strings.h"
#include "player/instruments/strings/guitar_bass.h"
#include "player/instruments/strings/harp.h"
#include "player/music/band_state.h"
#include "tests/instruments/built_catalogue.h"
#include "tests/instruments/picture_compare.h"

namespace {
// The pixel thresholds below scale with this size: of its 76,800 pixels, one in 30 is 2,560 and
// one in 50 is 1,536.
constexpr int kWidth = 320, kHeight = 240;

// The tests run no animation tick. They store the state that the draws read straight into the
// shared arrays, take a picture, change one thing and compare.
class StringPictures : public BuiltStageTest<StringPictures> {
protected:
    static void SetUpTestSuite() {
        stage.open(kWidth, kHeight);
        computeHarpStrings();
    }
public:
    // The band's state every test starts and ends with.
    static void resetAll() {
        resetBandStateForTests();
        resetFrettedStrings();
        resetBowedStrings();
        resetHarpStrings();
        // The tests leave the phase at 4, and their first pictures store no phase of their own, so
        // those pictures count on this 0.
        vibrationPhase.store(0);
    }

protected:
    // Draws with draw() seen from eye at target and reads the picture back.
    static Picture picture(void (*draw)(), float eyeX, float eyeY, float eyeZ, float atX, float atY, float atZ) {
        beginPicture(kWidth, kHeight, eyeX, eyeY, eyeZ, atX, atY, atZ);
        draw();
        // Waits until the drawing commands have completed before the pixels are read back.
        glFinish();
        return readPicture(*stage.gl);
    }
};

// A guitar or a bass, seen face on from in front of its strings.
struct FrettedCase {
    const char* name;
    InstanceArray<GuitarInstance>* instances;
    FrettedStrings* strings;
    void (*draw)();
    // Read after a picture, as it tells how many instruments that draw call drew.
    int16_t* drawnCount;
    float eyeY, eyeZ;      // the camera looks at (0, eyeY, 0) along −z
    int string, fret;      // the note played
};

// StringPictures already is a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class FrettedPictures : public StringPictures, public ::testing::WithParamInterface<FrettedCase> {
protected:
    static Picture frettedPicture() {
        const FrettedCase& c = GetParam();
        return picture(c.draw, 0, c.eyeY, c.eyeZ, 0, c.eyeY, 0);
    }
};

TEST_P(FrettedPictures, FingerShowsAndTheStringBelowVibratesWhileTheNoteSounds) {
    const FrettedCase& c = GetParam();
    // prepareNext must succeed before publishNext adds the record; the test then uses it as index
    // 0.
    ASSERT_TRUE(c.instances->prepareNext());
    c.instances->publishNext();
    (*c.instances)[0].visible.store(1);
    const Picture rest = frettedPicture();
    EXPECT_EQ(*c.drawnCount, 1);
    EXPECT_GT(rest.countBright(120), kWidth * kHeight / 30) << "the instrument is in view";
    // With no string fingered, moving the phase from 0 to 4 must not change a single pixel. Any
    // change between the same two phases further down therefore comes from the fingered string.
    vibrationPhase.store(4);
    EXPECT_EQ(differingPixels(rest, frettedPicture()), 0) << "idle strings stand still";

    c.strings[0].stringFret[c.string].store(int16_t(c.fret));
    // Back to the phase of the rest picture, so that the two differ by the finger alone.
    vibrationPhase.store(0);
    const Picture fingered = frettedPicture();
    vibrationPhase.store(4);
    const Picture swung = frettedPicture();
    keepPicture(rest, (std::string(c.name) + "_rest").c_str());
    keepPicture(fingered, (std::string(c.name) + "_fingered").c_str());
    EXPECT_GT(differingPixels(rest, fingered), 20) << "the finger shows";
    EXPECT_GT(differingPixels(fingered, swung), 5) << "the string below the finger vibrates";

    (*c.instances)[0].visible.store(0);
    // The fret and the phase keep their values here, so the visible flag alone has to remove the
    // instrument. No pixel may count as bright, which also requires a background below that limit.
    const Picture hidden = frettedPicture();
    EXPECT_EQ(*c.drawnCount, 0);
    EXPECT_EQ(hidden.countBright(120), 0);
}

// The last four numbers are eyeY, eyeZ, string and fret: the guitar is seen from 75 units away
// with string 2 stopped at fret 8. The name becomes part of the test name, where gtest accepts
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    GuitarAndBass, FrettedPictures,
    ::testing::Values(FrettedCase{"guitar", &guitarInstances, guitarStrings, drawGuitars, &guitarDrawnCount, 0, 75, 2, 8},
                      FrettedCase{"bass", &bassInstances, bassStrings, drawBasses, &bassDrawnCount, 0, 95, 1, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// A bowed instrument, seen from in front of where it stands.
struct BowedCase {
    const char* name;
    InstanceArrayBase* instances;
    // A function, because the arrays hold different record types and the base pointer is used only
    // to publish. The test calls it after publishing, once to show the record and once to hide it.
    InstanceHead* (*record)();
    BowedStrings* strings;
    void (*draw)();
    float at[3];          // the point the camera looks at
    float distance;       // how far in front of it the camera stands
    bool bowed;
};

class BowedPictures : public StringPictures, public ::testing::WithParamInterface<BowedCase> {
protected:
    static Picture bowedPicture() {
        const BowedCase& c = GetParam();
        // The camera stands a fifth of the distance above its target and looks slightly down. For
        // the violin, at (12, 24, -30) from 35 units, the eye is at (12, 31, 5).
        return picture(c.draw, c.at[0], c.at[1] + c.distance * 0.2f, c.at[2] + c.distance, c.at[0], c.at[1], c.at[2]);
    }
};

TEST_P(BowedPictures, FingerVibratingStringAndMovingBowShow) {
    const BowedCase& c = GetParam();
    ASSERT_TRUE(c.instances->prepareNext());
    c.instances->publishNext();
    // The record is published but not yet visible, so this is the empty scene that the first and
    // last comparisons use.
    const Picture hidden = bowedPicture();
    c.record()->visible.store(1);
    const Picture rest = bowedPicture();
    EXPECT_GT(differingPixels(hidden, rest), kWidth * kHeight / 50) << "the instrument is in view";

    // From here each picture keeps the earlier changes and adds one: the finger, then the phase,
    // then the bow. Each comparison with the picture before it thus tests a single change.
    c.strings[0].stringPosition[1].store(6);
    const Picture stopped = bowedPicture();
    vibrationPhase.store(4);
    const Picture swung = bowedPicture();
    EXPECT_GT(differingPixels(rest, stopped), 10) << "the finger shows";
    EXPECT_GT(differingPixels(stopped, swung), 3) << "the stopped string vibrates";

    c.strings[0].bowOffset.store(6.0f);
    const Picture bowMoved = bowedPicture();
    keepPicture(rest, (std::string(c.name) + "_rest").c_str());
    keepPicture(bowMoved, (std::string(c.name) + "_bow_moved").c_str());
    if (c.bowed) {
        EXPECT_GT(differingPixels(swung, bowMoved), 20) << "the bow saws";
    } else {
        // The offset was stored for this case too, so equal pictures mean that the draw ignores it
        // while the instrument is plucked.
        EXPECT_EQ(differingPixels(swung, bowMoved), 0) << "a plucked double bass has no bow";
    }

    c.record()->visible.store(0);
    EXPECT_EQ(differingPixels(hidden, bowedPicture()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BowedPictures,
    ::testing::Values(
        BowedCase{"violin", &violinInstances, [] { return static_cast<InstanceHead*>(&violinInstances[0]); },
                  violinStrings, drawViolins, {12, 24, -30}, 35, true},
        BowedCase{"viola", &violaInstances, [] { return static_cast<InstanceHead*>(&violaInstances[0]); },
                  violaStrings, drawViolas, {-2.5f, -3, -30}, 40, true},
        BowedCase{"cello", &celloInstances, [] { return static_cast<InstanceHead*>(&celloInstances[0]); },
                  celloStrings, drawCellos, {-75, 8, -70}, 70, true},
        BowedCase{"double_bass", &doubleBassInstances,
                  [] {
                      // Set before the test makes the record visible. The plucked case shares this
                      // record and never writes the flag, so it relies on the reset between tests
                      // to clear the 1.
                      doubleBassInstances[0].bowed.store(1);
                      return static_cast<InstanceHead*>(&doubleBassInstances[0]);
                  },
                  doubleBassStrings, drawDoubleBasses, {-55, 14, -115}, 95, true},
        BowedCase{"plucked_double_bass", &doubleBassInstances,
                  [] { return static_cast<InstanceHead*>(&doubleBassInstances[0]); }, doubleBassStrings,
                  drawDoubleBasses, {-55, 14, -115}, 95, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The harp seen from in front: a sounding string is drawn brighter; a second harp stands 16
// units to the right of the first; a hidden harp leaves nothing drawn.
TEST_F(StringPictures, SoundingHarpStringShinesAndHarpsStandSideBySide) {
    // Looks along +x from 80 units away, so the right of the picture is +z.
    auto harpPicture = [] { return picture(drawHarps, -80, 35, -18, 0, 32, -18); };
    ASSERT_TRUE(harpInstances.prepareNext());
    harpInstances.publishNext();
    const Picture hidden = harpPicture();
    EXPECT_EQ(harpDrawnCount, 0);
    harpInstances[0].visible.store(1);
    const Picture rest = harpPicture();
    EXPECT_EQ(harpDrawnCount, 1);
    EXPECT_GT(differingPixels(hidden, rest), kWidth * kHeight / 30) << "the harp is in view";

    // One string of each colour: with seven strings to the octave from a C at 0, 21 is a red C, 24
    // a blue F and 30 (28 + 2) a white E.
    for (int r : {21, 24, 30}) harpStrings[0].hold[r].store(100);
    const Picture sounding = harpPicture();
    keepPicture(rest, "harp_rest");
    keepPicture(sounding, "harp_sounding");
    EXPECT_GT(differingPixels(rest, sounding), 30);
    // Differing pixels could just as well be darker ones; the sum of all colour bytes shows that
    // the picture gained light.
    auto totalBrightness = [](const Picture& p) {
        long sum = 0;
        for (uint8_t v : p.rgb) sum += v;
        return sum;
    };
    EXPECT_GT(totalBrightness(sounding), totalBrightness(rest));
    for (int r : {21, 24, 30}) harpStrings[0].hold[r].store(0);
    EXPECT_EQ(differingPixels(rest, harpPicture()), 0) << "a silent string is still again";

    // The first harp stays visible, so the comparison with rest measures what the second one adds.
    ASSERT_TRUE(harpInstances.prepareNext());
    harpInstances.publishNext();
    harpInstances[1].visible.store(1);
    const Picture two = harpPicture();
    keepPicture(two, "harp_two");
    EXPECT_EQ(harpDrawnCount, 2);
    EXPECT_GT(differingPixels(rest, two), kWidth * kHeight / 30);

    harpInstances[0].visible.store(0);
    harpInstances[1].visible.store(0);
    // The picture is taken before the count is checked, because it is the draw call that brings
    // the count from 2 back to 0.
    EXPECT_EQ(differingPixels(hidden, harpPicture()), 0);
    EXPECT_EQ(harpDrawnCount, 0);
}

}  // namespace
