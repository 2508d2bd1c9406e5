// Frame composition on SDL's offscreen driver: the fade overlay, the stage under the camera, the
// HUD text's place, the song fill bar, the floor shadows and the families' order and conditions.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "player/assets/bmp_format.h"
#include "player/assets/ms3d_format.h"
#include "player/core/camera.h"
#include "player/core/player_flags.h"
#include "player/instruments/common/drawn_counts.h"
#include "player/music/band_state.h"
#include "player/music/music_engine.h"
#include "player/shell/backdrop_bands.h"
#include "player/shell/catalogue.h"
#include "player/shell/frame.h"
#include "player/shell/hud_font.h"
#include "player/shell/png_writer.h"
#include "tests/shell/gl_test_context.h"
#include "tests/shell/test_archive.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

// A flat quad with corners a, b, c, d (counter-clockwise seen from where it faces) glowing in rgb.
std::vector<uint8_t> glowingQuad(const float (&corners)[4][3], float r, float g, float b) {
    ms3d::File f;
    for (auto& c : corners) {
        ms3d::Vertex v;
        for (int i = 0; i < 3; ++i) v.position[i] = c[i];
        f.vertices.push_back(v);
    }
    // A fan from corner 0: k = 1 gives corners 0, 1, 2 and k = 2 gives 0, 2, 3, so both triangles
    // turn the same way as the quad.
    for (uint16_t k : {uint16_t(1), uint16_t(2)}) {
        ms3d::Triangle t;
        t.vertices[0] = 0; t.vertices[1] = k; t.vertices[2] = uint16_t(k + 1);
        for (auto& n : t.normals) n[1] = 1;
        f.triangles.push_back(t);
    }
    ms3d::Group group;
    group.name = "quad";
    group.triangles = {0, 1};
    group.material = 0;
    f.groups = {group};
    ms3d::Material m;
    m.name = "glow";
    // With these at zero the emissive colour alone is left, so neither the lights nor the normals
    // change the colour the tests look for.
    for (float* c : {m.ambient, m.diffuse, m.specular}) c[0] = c[1] = c[2] = 0;
    m.emissive[0] = r; m.emissive[1] = g; m.emissive[2] = b;
    f.materials = {m};
    std::string error;
    return writeMs3d(f, error);
}

// Stand-ins for the catalogue: a blue backdrop filling the view, a grey stage floor, a green fill
// bar 244.174 long in eye space above the stage, a long red piano shadow just above the floor; every other model an empty file.
std::vector<ArchiveFile> frameArchive() {
    const float backdrop[4][3] = {{-20, -20, -10}, {20, -20, -10}, {20, 20, -10}, {-20, 20, -10}};
    const float floor[4][3] = {{-60, 0, 40}, {60, 0, 40}, {60, 0, -40}, {-60, 0, -40}};
    const float bar[4][3] = {{0, 80, -300}, {244.174f, 80, -300}, {244.174f, 90, -300}, {0, 90, -300}};
    // Half a unit above the floor, so that the floor's depth does not hide it.
    const float shadow[4][3] = {{-3, 0.5f, 10}, {3, 0.5f, 10}, {3, 0.5f, -10}, {-3, 0.5f, -10}};
    ms3d::File empty;
    std::string error;
    const std::vector<uint8_t> nothing = writeMs3d(empty, error);
    ModelCatalogue scratch;
    std::set<std::string> names;
    std::vector<ArchiveFile> files;
    for (const CatalogueEntry& e : catalogueEntries(scratch)) {
        // Entries can share a name; insert reports false in second for a repeat, and the archive
        // gets one file per name.
        if (!names.insert(e.name).second) continue;
        std::vector<uint8_t> bytes = nothing;
        if (e.name == "ScreenGradient.ms3d") bytes = glowingQuad(backdrop, 0, 0, 0.6f);
        if (e.name == "Stage.ms3d") bytes = glowingQuad(floor, 0.5f, 0.5f, 0.5f);
        if (e.name == "SongFillbar.ms3d") bytes = glowingQuad(bar, 0, 1, 0);
        if (e.name == "PianoShadow.ms3d") bytes = glowingQuad(shadow, 1, 0, 0);
        files.push_back({e.name, bytes});
    }
    return files;
}

// The limits are for an unfaded frame: blue 0.6 is 153 of 255 and passes, but at half fade it is
// about 76 and fails.
bool isBlue(const uint8_t* p) { return p[2] > 120 && p[0] < 40 && p[1] < 40; }
// A floor of 0.5 comes out near 128 in the three channels. The upper limit of 200 keeps the white
// HUD text, which isWhite takes above 220, from counting as floor.
bool isGrey(const uint8_t* p) { return p[0] > 100 && std::abs(p[0] - p[2]) < 20 && std::abs(p[0] - p[1]) < 20 && p[0] < 200; }
bool isGreen(const uint8_t* p) { return p[1] > 200 && p[0] < 60 && p[2] < 60; }
bool isRed(const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
bool isWhite(const uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }

// Covers x0 up to but not including x1, and y likewise. Row 0 is the bottom of the picture, so
// kHeight / 2 as y1 means the lower half.
int count(const Picture& picture, bool (*test)(const uint8_t*), int x0 = 0, int y0 = 0, int x1 = kWidth, int y1 = kHeight) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(picture.at(x, y)) ? 1 : 0;
    return n;
}

// Columns holding at least one pixel that passes test: first and last (-1 when none).
std::pair<int, int> columnSpan(const Picture& picture, bool (*test)(const uint8_t*)) {
    int first = -1, last = -1;
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y)
            if (test(picture.at(x, y))) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Draws whole frames offscreen and reads back the pixels. drawFrame takes its input from globals
// such as the tick, fade and progress values, the song name, the drawn counts and the family
// hooks. SetUp therefore puts them in a known state, a test changes the few it is about and calls
// frame(), and TearDown puts back the hooks, which would otherwise reach the next test.
class FrameTest : public ::testing::Test {
protected:
    // A member, so it outlives TearDown, which still needs it to delete the fonts and the
    // catalogue.
    GlTestContext gl{kWidth, kHeight};
    std::unique_ptr<TestArchiveFile> archive;
    FamilyDrawHook savedHooks[kFamilyCount];

    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        glMatrixMode(GL_PROJECTION);
        gluPerspective(45.0, double(kWidth) / kHeight, 0.1, 4000.0);
        glMatrixMode(GL_MODELVIEW);
        archive = std::make_unique<TestArchiveFile>(frameArchive(), "frame_test.zrc");
        std::string missing;
        ASSERT_TRUE(loadCatalogue(archive->stream, archive->entries, missing)) << missing;
        loadCatalogueTextures(archive->stream, archive->entries);
        loadFonts(archive->stream, archive->entries);   // no font pictures: untextured glyph blocks
        buildFont();
        std::copy(std::begin(familyDrawHooks), std::end(familyDrawHooks), savedHooks);
        resetBandStateForTests();
        resetCamera();
        tickEnabled.store(1);
        fadeLevel.store(0);
        songProgress.store(0);
        songName = "";
        pianoDrawnCount = malletsDrawnCount = bassDrawnCount = guitarDrawnCount = harpDrawnCount = 0;
        // Families are sorted by the distances of the frame before, so an order left by another
        // test would spoil the first frame.
        resetFamilyOrder();
        // Rows read from a backdrop are kept while viewport and projection stay the same, as they
        // do from test to test, so they are dropped by hand.
        forgetBackdropRows();
    }
    void TearDown() override {
        std::copy(std::begin(savedHooks), std::end(savedHooks), familyDrawHooks);
        deleteFonts();
        destroyCatalogue();
        tickEnabled.store(0);
    }
    Picture frame() {
        drawFrame();
        Picture p = readPicture(gl);
        // With this variable naming a folder, the frames are also written there as PNG files. The
        // static number goes on through the tests of one run, so later frames do not replace
        // earlier ones.
        if (const char* dump = std::getenv("KORVANE_DUMP_FRAMES")) {
            static int n = 0;
            std::string error;
            writePng(std::string(dump) + "/frame" + std::to_string(n++) + ".png", p.width, p.height, p.rgb.data(), error);
        }
        return p;
    }
};

TEST_F(FrameTest, FullFadeIsBlackAndNoFadeShowsBackdropAndStage) {
    songName = "song.mid";
    fadeLevel.store(1);
    Picture black = frame();
    EXPECT_EQ(black.countBright(6), 0) << "the overlay is drawn last and covers the HUD too";

    fadeLevel.store(0);
    Picture shown = frame();
    EXPECT_GT(count(shown, isBlue), kWidth * kHeight / 4);
    // The stage floor lies below the view's centre.
    EXPECT_GT(count(shown, isGrey, 0, 0, kWidth, kHeight / 2), 2000);
    EXPECT_EQ(count(shown, isGrey, 0, kHeight * 3 / 4, kWidth, kHeight), 0);

    fadeLevel.store(0.5f);
    Picture half = frame();
    // Near the top edge, above the floor, so the pixel is backdrop in both frames: 153 without
    // fade and about 76 with half of it.
    const uint8_t* p = half.at(kWidth / 2, kHeight - 5);   // backdrop
    EXPECT_NEAR(p[2], shown.at(kWidth / 2, kHeight - 5)[2] / 2, 3);
}

TEST_F(FrameTest, NothingIsDrawnBeforeTheTickIsEnabled) {
    tickEnabled.store(0);
    // A picture still wholly red afterwards shows that drawFrame did not even clear it, though it
    // returns 1.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(drawFrame(), 1);
    EXPECT_EQ(count(readPicture(gl), isRed), kWidth * kHeight);
}

TEST_F(FrameTest, HudTextSitsNearTheLowerLeftInTextSpace) {
    songName = "song.mid";
    Picture picture = frame();
    // Text space 640 x 480 on 320 x 240: x from 75 / 2, glyph quads 8 pixels high from y 10.
    const int text = count(picture, isWhite, 37, 9, 320, 19);
    EXPECT_GT(text, 100);
    EXPECT_EQ(count(picture, isWhite), text) << "white glyph blocks outside the HUD line";
    EXPECT_EQ(count(picture, isWhite, 0, 0, 37, kHeight), 0);

    char line[64];
    formatHudText(line, sizeof line, "song.mid", 59.5);
    EXPECT_STREQ(line, "song.mid fps:59.50");
}

TEST_F(FrameTest, FillBarGrowsFromItsLeftEndWithTheSong) {
    songProgress.store(0);
    EXPECT_EQ(count(frame(), isGreen), 0);

    songProgress.store(1);
    auto [left, right] = columnSpan(frame(), isGreen);
    // +-122.087 at 300 units in front of the eye, in a 45-degree view of 4:3.
    const double halfWidth = 300 * std::tan(22.5 * M_PI / 180) * kWidth / kHeight;
    // Half the view's width at that distance is 300 * 0.4142 * 4 / 3, about 165.7 units, and half
    // the bar is 122.087, so the ends fall near columns 42 and 278.
    EXPECT_NEAR(left, (1 - 122.087 / halfWidth) / 2 * kWidth, 2);
    EXPECT_NEAR(right, (1 + 122.087 / halfWidth) / 2 * kWidth, 2);

    songProgress.store(0.5f);
    auto [halfLeft, halfRight] = columnSpan(frame(), isGreen);
    EXPECT_NEAR(halfLeft, left, 1);
    // At half the song the right end stands at the middle, near column 160, while the left end has
    // not moved: the scaling is done from the left end, not from the bar's centre.
    EXPECT_NEAR(halfRight, (left + right) / 2.0, 2);
}

TEST_F(FrameTest, TwoPianosStretchTheirShadowByHalf) {
    pianoDrawnCount = 1;
    const int one = count(frame(), isRed);
    pianoDrawnCount = 2;
    const int two = count(frame(), isRed);
    pianoDrawnCount = 0;
    EXPECT_GT(one, 50);
    // Compares areas on the screen; perspective can make the stretched part count for more or less
    // than it does on the floor, hence the margin of 0.2.
    EXPECT_NEAR(double(two) / one, 1.5, 0.2);
    EXPECT_EQ(count(frame(), isRed), 0);
}

std::vector<std::string> calls;
// Holds the matrix of the last function to record one; when harp and trombone are both drawn, the
// later one overwrites the earlier.
GLfloat modelviewAtCall[16];
void recordHarp() { calls.push_back("harp"); glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAtCall); }
void recordPiano() { calls.push_back("piano"); }
void recordDrumKit() { calls.push_back("drum kit"); }
void recordBass() { calls.push_back("bass"); }
void recordTrombone() { calls.push_back("trombone"); glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAtCall); }

FamilyDrawHook* hookOf(const char* family) {
    for (FamilyDrawHook& h : familyDrawHooks)
        if (std::string(h.family) == family) return &h;
    return nullptr;
}

void makeInstance(int kind) {
    InstanceArrayBase* array = instanceArrayOf(kind);
    // The next instance is prepared first and published after; a failed ASSERT_TRUE leaves just
    // this helper, so nothing unprepared gets published, but the calling test runs on.
    ASSERT_TRUE(array->prepareNext());
    array->publishNext();
}

TEST_F(FrameTest, FamiliesAreDrawnInTableOrderWhenTheirInstrumentExists) {
    ASSERT_EQ(std::string(familyDrawHooks[0].family), "harp");
    ASSERT_EQ(std::string(familyDrawHooks[kFamilyCount - 1].family), "bass");
    hookOf("harp")->draw = recordHarp;
    hookOf("piano")->draw = recordPiano;
    hookOf("drum kit")->draw = recordDrumKit;
    hookOf("bass")->draw = recordBass;
    // Made in the opposite order to the table, so the expected calls can't come from the order of
    // creation.
    makeInstance(KindBass);
    makeInstance(KindHarp);
    // The piano's array may exist from an earlier test in this process; start from a known list.
    const bool pianoExists = instanceArrayOf(KindPiano)->exists();
    calls.clear();
    frame();
    std::vector<std::string> expected{"harp"};
    if (pianoExists) expected.push_back("piano");
    expected.push_back("bass");
    EXPECT_EQ(calls, expected) << "the drum kit waits for drumKitActive";

    drumKitActive.store(1);
    calls.clear();
    frame();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "drum kit"), calls.end());
    EXPECT_EQ(calls.back(), "bass");
    drumKitActive.store(0);
}

TEST_F(FrameTest, PlacedFamiliesGetTheirTransformAndOthersPlaceThemselves) {
    hookOf("harp")->draw = recordHarp;
    hookOf("trombone")->draw = recordTrombone;
    makeInstance(KindHarp);
    makeInstance(KindTrombone);
    // The camera's matrix, as the stage sees it.
    glLoadIdentity();
    const CameraLookAt view = cameraLookAt();
    gluLookAt(view.eye[0], view.eye[1], view.eye[2], view.target[0], view.target[1], view.target[2], 0, 1, 0);
    GLfloat camera[16], harp[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, camera);
    // The translation comes before the rotation, so the harp is turned by -33 degrees about its
    // own spot and not about the stage's origin.
    glTranslatef(7, -28.4f, 5);
    glRotatef(-33, 0, 1, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, harp);

    calls.clear();
    frame();
    ASSERT_EQ(calls.size(), 2u);
    // The trombone (drawn second) sees the camera alone; the harp saw its placement.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(modelviewAtCall[i], camera[i], 1e-3) << i;
    // Without the trombone the harp is the last to record, so modelviewAtCall now holds the harp's
    // matrix.
    hookOf("trombone")->draw = nullptr;
    frame();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(modelviewAtCall[i], harp[i], 1e-3) << i;
}

// An instrument right before the eye, as in a close-up view: a blue wall covering the whole view.
void standBeforeTheEye() {
    glPushMatrix();
    glLoadIdentity();
    // The quad lies at z = -10, so it ends up 11 units away, where half the view is about 4.6 high
    // and 6.1 wide: its 20 units to each side cover that.
    glTranslatef(0, 0, -1);
    models->stage.screenGradient.draw();
    glPopMatrix();
}

// The fill bar and the HUD text are drawn over the stage: an instrument nearer the eye than the
// bar hides none of them.
TEST_F(FrameTest, TheHudIsWholeWhenAnInstrumentStandsBeforeTheEye) {
    songName = "song.mid";
    songProgress.store(1);
    const Picture open = frame();
    hookOf("koto")->draw = standBeforeTheEye;
    makeInstance(KindKoto);
    // The wall at 11 units is far nearer than the bar at 300, so a depth test against it would
    // remove the bar.
    const Picture covered = frame();
    EXPECT_EQ(count(covered, isGrey), 0) << "the wall covers the stage";
    EXPECT_GT(count(open, isGreen), 500);
    EXPECT_EQ(count(covered, isGreen), count(open, isGreen));
    EXPECT_EQ(columnSpan(covered, isGreen), columnSpan(open, isGreen));
    EXPECT_EQ(count(covered, isWhite), count(open, isWhite)) << "the HUD text";
}

// Families standing at a given distance in front of the eye (each draws the red shadow quad
// there), and whether the stage floor (grey) was already in the picture when each was drawn.
GlTestContext* drawingContext = nullptr;
std::vector<bool> floorDrawnBefore;
void standAt(const char* family, float distance) {
    calls.push_back(family);
    // Reads the picture in the middle of the frame: grey there means that the floor came before
    // this family.
    floorDrawnBefore.push_back(count(readPicture(*drawingContext), isGrey) > 0);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0, 0, -distance);
    models->shadows.piano.draw();
    glPopMatrix();
}
void harpFar() { standAt("harp", 300); }
void tromboneNear() { standAt("trombone", 40); }
void recorderBlending() { standAt("recorder", 100); }
void tubaNearest() { standAt("tuba", 20); }

// Opaque families are drawn nearest first (by the frame before) before the stage floor; the first
// family that blends without the depth test (the recorder's steam puffs) is drawn after the floor
// and keeps its place: the families after it are not drawn before it, however near they are.
TEST_F(FrameTest, OpaqueFamiliesGoNearestFirstBeforeTheFloorAndABlendingOneKeepsItsPlace) {
    drawingContext = &gl;
    hookOf("harp")->draw = harpFar;
    hookOf("trombone")->draw = tromboneNear;
    hookOf("recorder")->draw = recorderBlending;
    hookOf("tuba")->draw = tubaNearest;
    ASSERT_FALSE(hookOf("recorder")->opaque);
    for (int kind : {KindHarp, KindTrombone, KindRecorder, KindTuba}) makeInstance(kind);
    calls.clear();
    floorDrawnBefore.clear();
    frame();
    ASSERT_EQ(calls, (std::vector<std::string>{"harp", "trombone", "recorder", "tuba"})) << "first frame: the table's order";
    EXPECT_EQ(floorDrawnBefore, (std::vector<bool>{false, false, true, true}));
    calls.clear();
    floorDrawnBefore.clear();
    frame();
    // The trombone at 40 now goes before the harp at 300. The tuba at 20 is nearer than both but
    // follows the recorder in the table, so it stays behind it.
    EXPECT_EQ(calls, (std::vector<std::string>{"trombone", "harp", "recorder", "tuba"}));
    EXPECT_EQ(floorDrawnBefore, (std::vector<bool>{false, false, true, true}));
    // Without a blending family the floor comes after every family.
    hookOf("recorder")->draw = nullptr;
    calls.clear();
    floorDrawnBefore.clear();
    frame();
    // With nothing blending, the three sort freely by distance: 20, 40, 300.
    EXPECT_EQ(calls, (std::vector<std::string>{"tuba", "trombone", "harp"}));
    EXPECT_EQ(floorDrawnBefore, (std::vector<bool>{false, false, false}));
    drawingContext = nullptr;
}

void recordHarpPublishingItsCount() {
    calls.push_back("harp");
    // Differs from the 0 the test sets, so a warm-up that does not put the count back is noticed.
    harpDrawnCount = 5;
}

TEST_F(FrameTest, WarmingUpDrawsTheSongsFamiliesAndLeavesTheNextFrameAsItWas) {
    hookOf("harp")->draw = recordHarpPublishingItsCount;
    hookOf("piano")->draw = recordPiano;
    makeInstance(KindHarp);
    pianoDrawnCount = 1;
    songProgress.store(0.5f);
    fadeLevel.store(0.25f);
    songName = "warm.mid";
    const Picture before = frame();
    // The frame above ran the hook too and left 5; starting from 0 makes the check after the
    // warm-up mean something.
    harpDrawnCount = 0;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    calls.clear();
    warmUpFrameDrawing();
    EXPECT_EQ(calls, std::vector<std::string>{"harp"});
    EXPECT_EQ(harpDrawnCount, 0) << "the counts the next frame's shadows use are kept";
    EXPECT_EQ(pianoDrawnCount, 1);
    GLint after[4];
    glGetIntegerv(GL_VIEWPORT, after);
    EXPECT_TRUE(std::equal(viewport, viewport + 4, after));
    const Picture next = frame();
    EXPECT_TRUE(next.rgb == before.rgb) << "the frame after a warm-up differs from the one before it";
}

}  // namespace

TEST(RowBands, RunsOfEqualRowsBecomeBandsAndARowOfTwoColoursRefusesThemAll) {
    struct Case {
        const char* what;
        int width, height;
        std::vector<uint8_t> rgb;   // rows bottom first
        bool banded;
        std::vector<std::pair<int, int>> runs;   // first row, rows
    };
    const std::vector<Case> cases = {
        {"two rows alike, then one other", 2, 3, {1, 2, 3, 1, 2, 3, /**/ 1, 2, 3, 1, 2, 3, /**/ 9, 9, 9, 9, 9, 9}, true, {{0, 2}, {2, 1}}},
        {"a colour coming back is a new run", 1, 3, {5, 5, 5, /**/ 6, 6, 6, /**/ 5, 5, 5}, true, {{0, 1}, {1, 1}, {2, 1}}},
        {"one pixel of another colour", 3, 2, {1, 1, 1, 1, 1, 1, 1, 1, 1, /**/ 1, 1, 1, 1, 1, 2, 1, 1, 1}, false, {}},
        {"nothing to cut", 0, 0, {}, false, {}},
    };
    for (const Case& c : cases) {
        // Starts with one band left over, so a refused picture passes only if findRowBands empties
        // the list.
        std::vector<RowBand> bands = {RowBand{}};
        EXPECT_EQ(findRowBands(c.rgb.data(), c.width, c.height, bands), c.banded) << c.what;
        ASSERT_EQ(bands.size(), c.runs.size()) << c.what;
        for (size_t i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(bands[i].firstRow, c.runs[i].first) << c.what;
            EXPECT_EQ(bands[i].rows, c.runs[i].second) << c.what;
            // The offset is row * width * 3 bytes: in the first case the second run starts at 2 *
            // 2 * 3 = 12, the first 9.
            EXPECT_EQ(0, std::memcmp(bands[i].rgb, &c.rgb[size_t(c.runs[i].first) * c.width * 3], 3)) << c.what;
        }
    }
}

namespace {
// A quad over the whole viewport, unlit and untextured, with a colour at each corner: bottom left,
// bottom right, top right, top left.
void drawCornerColouredQuad(const float (&colours)[4][3]) {
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // With the depth test off OpenGL writes no depth either, so the quad leaves the depth buffer
    // as it was.
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Identity for both matrices makes -1 to 1 the edges of the viewport.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        glColor3fv(colours[i]);
        glVertex2fv(corners[i]);
    }
    glEnd();
    // The modelview stack is still the current one here; the projection has its own and needs the
    // mode changed before its pop.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
}  // namespace

TEST_F(FrameTest, ABackdropDrawnAsBandsIsThePictureItWasDrawnAsAndOneThatIsNotOneColourARowIsNotBanded) {
    // The two bottom corners share one colour and the two top corners another, so the colour
    // changes with height alone and a row has one colour.
    const float upward[4][3] = {{0.1f, 0, 0.2f}, {0.1f, 0, 0.2f}, {0.9f, 0.3f, 0.6f}, {0.9f, 0.3f, 0.6f}};
    int draws = 0;
    BackdropBands bands;
    ASSERT_TRUE(bands.prepare([&] { ++draws; drawCornerColouredQuad(upward); }));
    glClear(GL_COLOR_BUFFER_BIT);
    drawCornerColouredQuad(upward);
    const std::vector<uint8_t> drawn = gl.pixels();
    glClearColor(1, 0, 0, 1);
    // The red and the depth of 0.25 mark what the bands leave untouched: a gap would show red, and
    // a depth write would change the 0.25.
    glClearDepth(0.25);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The clear depth is GL state that later clears would use, so it goes back to 1.
    glClearDepth(1);
    bands.draw();
    EXPECT_TRUE(drawn == gl.pixels()) << "the bands are the drawn backdrop, pixel for pixel";
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING) && glIsEnabled(GL_DEPTH_TEST)) << "the state is left as it was";
    GLfloat depth = 0;
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 0.01f) << "the bands leave the depth buffer alone";

    // This function draws nothing; the true result comes from the rows already kept.
    EXPECT_TRUE(bands.prepare([&] { ++draws; }));
    EXPECT_EQ(draws, 1) << "the same viewport and projection keep the rows read back";
    glViewport(0, 0, kWidth / 2, kHeight);
    EXPECT_TRUE(bands.prepare([&] { ++draws; drawCornerColouredQuad(upward); }));
    EXPECT_EQ(draws, 2) << "another viewport reads the backdrop again";
    glViewport(0, 0, kWidth, kHeight);

    // Left and right corners differ, so the colour runs along the row and no row can be a single
    // band.
    const float sideways[4][3] = {{0.1f, 0, 0.2f}, {0.9f, 0.3f, 0.6f}, {0.9f, 0.3f, 0.6f}, {0.1f, 0, 0.2f}};
    BackdropBands across;
    EXPECT_FALSE(across.prepare([&] { drawCornerColouredQuad(sideways); }));
    // The drawing function here is a tripwire: calling it at all fails the test.
    EXPECT_FALSE(across.prepare([&] { ADD_FAILURE() << "a refusal is kept for the same viewport"; }));
}
