// The asset generator: every catalogue file is made, parses, has sane sizes where the drawing
// code needs them, every named texture exists and decodes, the fonts have their cell layout, and
// two runs give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "player/assets/bmp_format.h"
#include "player/assets/detail_levels.h"
#include "player/assets/ms3d_format.h"
#include "tools/assetgen/asset_set.h"
#include "tools/assetgen/font_pictures.h"
#include "tools/assetgen/mesh_builder.h"

namespace {

// The catalogue's files, written out from the load order (ranges expanded).
std::vector<std::string> catalogueModelFiles() {
    std::vector<std::string> n = {
        "DrumSet_Stick.ms3d", "CowBell.ms3d", "hand_right.ms3d", "hand_left.ms3d", "hand_tamborine.ms3d", "clave.ms3d",
        "maraca.ms3d", "cabasa.ms3d", "Agogo.ms3d", "WoodBlockHigh.ms3d", "WoodBlockLow.ms3d", "DrumSet_Timbale.ms3d",
        "DrumSet_Bongo.ms3d", "DrumSet_Conga.ms3d", "DrumSet_BassDrum.ms3d", "DrumSet_SnareDrum.ms3d", "DrumSet_Tom.ms3d",
        "DrumSet_Cymbal.ms3d", "DrumSet_ChinaCymbal.ms3d", "DrumSet_BassDrumBeaterArm.ms3d",
        "DrumSet_BassDrumBeaterHolder.ms3d", "DrumSet_BassDrumPedal.ms3d", "Harp.ms3d", "HarpString.ms3d",
        "TimpaniBody.ms3d", "TimpaniHead.ms3d", "SynthDrum.ms3d", "SteelDrum.ms3d", "SteelDrumMallet.ms3d",
        "MelodicTom.ms3d", "Taiko.ms3d", "TaikoStick.ms3d", "MusicBoxSpindle.ms3d", "MusicBoxPoint.ms3d",
        "MusicBoxKey.ms3d", "MusicBoxTopBlade.ms3d", "MusicBoxCase.ms3d", "StageStringHolder.ms3d",
        "PizzicatoStringHolder.ms3d", "StageStringBow.ms3d", "StageString.ms3d", "StageHorn.ms3d", "Whistle.ms3d",
        "PanPipe.ms3d", "Harmonica.ms3d", "PopBottle.ms3d", "PopBottleMiddle.ms3d", "PopBottlePop.ms3d",
        "PopBottleLabel.ms3d", "SteamCloud.ms3d", "Violin.ms3d", "Cello.ms3d", "DoubleBass.ms3d", "ViolinString.ms3d",
        "ViolinFinger.ms3d", "ViolinBow.ms3d", "TubularBell.ms3d", "TubularBellDark.ms3d", "TubularBellMallet.ms3d",
        "StageChoir.ms3d", "AccordianKeyWhiteBack.ms3d", "AccordianKeyWhiteFront.ms3d", "AccordianKeyBlack.ms3d",
        "AccordianFold.ms3d", "AccordianLeftHand.ms3d", "AccordianRightHand.ms3d", "ScreenGradient.ms3d",
        "SongFillbarBox.ms3d", "SongFillbar.ms3d", "AgogoSingle.ms3d", "WoodBlockSingle.ms3d",
        "XylophoneMalletWhite.ms3d", "MalletHitShadow.ms3d", "XylophoneLegs.ms3d", "XylophoneCase.ms3d",
        "XylophoneWhiteBar.ms3d", "XylophoneWhiteBarDown.ms3d", "XylophoneBlackBar.ms3d", "XylophoneBlackBarDown.ms3d",
        "BaritoneSaxBody.ms3d", "BaritoneSaxHorn.ms3d", "TenorSaxBody.ms3d", "TenorSaxHorn.ms3d", "SapranoSaxBody.ms3d",
        "SapranoSaxHorn.ms3d", "AltoSaxBody.ms3d", "AltoSaxHorn.ms3d", "Recorder.ms3d", "Ocarina.ms3d",
        "FrenchHornBody.ms3d", "FrenchHornHorn.ms3d", "FrenchHornKey1.ms3d", "FrenchHornKey2.ms3d",
        "FrenchHornKey3.ms3d", "FrenchHornTrigger.ms3d", "TubaBody.ms3d", "TubaHorn.ms3d", "TrumpetBody.ms3d",
        "TrumpetHorn.ms3d", "TrumpetMute.ms3d", "Trombone.ms3d", "TromboneSlide.ms3d", "PianoShadow.ms3d",
        "XylophoneShadow.ms3d", "BassShadow.ms3d", "GuitarShadow.ms3d", "DrumShadow.ms3d", "HarpShadow.ms3d",
        "PianoStand.ms3d", "Stage.ms3d", "Bass.ms3d", "BassString.ms3d", "BassNoteFinger.ms3d", "Guitar.ms3d",
        "GuitarStringHigh.ms3d", "GuitarStringLow.ms3d", "GuitarNoteFinger.ms3d", "PianoCase.ms3d",
        "PianoKeyBlack.ms3d", "PianoKeyBlackDown.ms3d", "PianoKeyWhiteFront.ms3d", "PianoKeyWhiteBack.ms3d",
        "PianoKeyWhiteFrontDown.ms3d", "PianoKeyWhiteBackDown.ms3d",
        // The sound-effect props, the world strings, the koto and the kalimba.
        "EffectPlinth.ms3d", "EffectShelf.ms3d", "ReverseCymbal.ms3d", "ReverseCymbalStand.ms3d", "FretNoiseNeck.ms3d",
        "FretNoiseHand.ms3d", "BreathPipe.ms3d", "SeaFlat.ms3d", "SeaWave.ms3d", "Bird.ms3d", "BirdBeak.ms3d",
        "BirdPerch.ms3d", "Telephone.ms3d", "TelephoneBell.ms3d", "TelephoneReceiver.ms3d", "Helicopter.ms3d",
        "HelicopterRotor.ms3d", "ClapHandLeft.ms3d", "ClapHandRight.ms3d", "StarterPistol.ms3d", "PistolFlash.ms3d",
        "Sitar.ms3d", "Banjo.ms3d", "Shamisen.ms3d", "ShamisenPlectrum.ms3d", "Koto.ms3d", "KotoBridge.ms3d",
        "KotoHand.ms3d", "KalimbaBox.ms3d", "KalimbaTine.ms3d", "KalimbaThumbLeft.ms3d", "KalimbaThumbRight.ms3d",
        // The woodwinds and reeds.
        "FluteBody.ms3d", "PiccoloBody.ms3d", "ClarinetBody.ms3d", "ClarinetBell.ms3d", "ClarinetHands.ms3d",
        "OboeBody.ms3d", "OboeBell.ms3d", "OboeHands.ms3d", "EnglishHornBody.ms3d", "EnglishHornBell.ms3d",
        "EnglishHornHands.ms3d", "BassoonBody.ms3d", "BassoonBell.ms3d",
        "ShakuhachiBody.ms3d", "ShakuhachiHands.ms3d", "ShanaiBody.ms3d", "ShanaiBell.ms3d", "ShanaiHands.ms3d",
        "BagpipeBag.ms3d", "BagpipeBlowpipe.ms3d", "BagpipeChanter.ms3d", "BagpipeHands.ms3d"};
    auto range = [&](const std::string& stem, int from, int to) {
        for (int i = from; i <= to; ++i) n.push_back(stem + std::to_string(i) + ".ms3d");
    };
    range("HarpStringPlaying", 0, 4);
    range("StageStringBottom", 0, 4);
    range("ViolinStringPlayed", 0, 4);
    range("RecorderHandLeft", 0, 12);
    range("RecorderHandRight", 0, 10);
    range("AltoSaxKeyUp", 0, 19);
    range("AltoSaxKeyDown", 0, 19);
    range("OcarinaHand", 0, 11);
    range("TubaKey", 1, 4);
    range("TrumpetKey", 1, 3);
    range("BassStringBottom", 0, 4);
    range("GuitarLowStringBottom", 0, 4);
    range("GuitarHighStringBottom", 0, 4);
    for (const char* keys : {"FluteKey", "ClarinetKey", "OboeKey", "BassoonKey", "ShakuhachiFinger", "ShanaiFinger",
                             "BagpipeFinger"}) {
        const int count = std::string(keys) == "FluteKey" ? 11 : std::string(keys) == "ClarinetKey" ? 13
                          : std::string(keys) == "OboeKey" ? 12 : std::string(keys) == "BassoonKey" ? 16
                          : std::string(keys) == "ShakuhachiFinger" ? 5 : std::string(keys) == "ShanaiFinger" ? 7 : 8;
        range(std::string(keys) + "Up", 0, count - 1);
        range(std::string(keys) + "Down", 0, count - 1);
    }
    range("BagpipeDrone", 0, 2);
    return n;
}

// Textures that the catalogue swaps in by name, beyond those the model files name.
const char* const kReplacementTextures[] = {
    "HarpStringRed.bmp", "HarpStringBlue.bmp", "HarpStringWhitePlaying.bmp", "HarpStringRedPlaying.bmp",
    "HarpStringBluePlaying.bmp", "HornSkin.bmp", "SteamPuff_Whistle.bmp", "SteamPuff_Pop.bmp",
    "SteamPuff_Harmonica.bmp", "ViolaSkin.bmp", "AccordianKeyDown.bmp", "AccordianKeyBlackDown.bmp",
    "GlockenspielBar.bmp", "VibesBar.bmp", "MarimbaBar.bmp"};

struct Bounds {
    float lo[3] = {1e30f, 1e30f, 1e30f};
    float hi[3] = {-1e30f, -1e30f, -1e30f};
};

class AssetSet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        files_ = new std::map<std::string, std::vector<uint8_t>>;
        std::vector<ArchiveFile> list;
        std::string error;
        ok_ = assetgen::buildAssetSet(assetgen::defaultFontPath(), list, error);
        error_ = new std::string(error);
        for (ArchiveFile& f : list) (*files_)[f.name] = std::move(f.data);
        count_ = list.size();
    }
    static void TearDownTestSuite() {
        delete files_;
        delete error_;
    }
    static ms3d::File model(const std::string& name) {
        ms3d::File f;
        std::string error;
        const auto& bytes = files_->at(name);
        EXPECT_TRUE(ms3d::parseMs3dFile(bytes.data(), bytes.size(), f, error)) << name << ": " << error;
        return f;
    }
    static Bounds bounds(const ms3d::File& f) {
        Bounds b;
        for (const ms3d::Vertex& v : f.vertices)
            for (int i = 0; i < 3; ++i) {
                b.lo[i] = std::min(b.lo[i], v.position[i]);
                b.hi[i] = std::max(b.hi[i], v.position[i]);
            }
        return b;
    }
    static std::map<std::string, std::vector<uint8_t>>* files_;
    static std::string* error_;
    static bool ok_;
    static size_t count_;
};
std::map<std::string, std::vector<uint8_t>>* AssetSet::files_ = nullptr;
std::string* AssetSet::error_ = nullptr;
bool AssetSet::ok_ = false;
size_t AssetSet::count_ = 0;

TEST_F(AssetSet, MakesEveryCatalogueModelOnceAndEachParses) {
    ASSERT_TRUE(ok_) << *error_;
    std::vector<std::string> expected = catalogueModelFiles();
    std::set<std::string> expectedSet(expected.begin(), expected.end());
    EXPECT_EQ(expectedSet.size(), expected.size());
    std::vector<std::string> made = assetgen::modelNames();
    EXPECT_EQ(std::set<std::string>(made.begin(), made.end()), expectedSet);
    EXPECT_EQ(made.size(), expectedSet.size()) << "a model file is made twice";
    EXPECT_EQ(count_, files_->size()) << "two files share a name";
    for (const std::string& name : expected) {
        ASSERT_TRUE(files_->count(name)) << name;
        ms3d::File f = model(name);
        EXPECT_FALSE(f.triangles.empty()) << name;
        // Every material slot's triangles fit the player's 16-bit slot count; normals are unit.
        std::map<int, size_t> perSlot;
        for (const ms3d::Group& g : f.groups) perSlot[g.material] += g.triangles.size();
        for (const auto& [m, n] : perSlot) EXPECT_LE(n, 32767u) << name;
        for (const ms3d::Triangle& t : f.triangles)
            for (const auto& n : t.normals)
                EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-3f) << name;
        Bounds b = bounds(f);
        float size = 0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(b.lo[i]) && std::isfinite(b.hi[i])) << name;
            EXPECT_GE(b.hi[i], b.lo[i]) << name;
            EXPECT_LT(std::fabs(b.lo[i]) + std::fabs(b.hi[i]), 6000.0f) << name;
            size = std::max(size, b.hi[i] - b.lo[i]);
        }
        EXPECT_GT(size, 0.1f) << name;
    }
}

// Every coarser level belongs to a catalogue model of more than a few hundred triangles, has its
// materials in the same order, clearly fewer triangles than the level above, and lies inside the
// model's box; the figures sections repeat most (singers, stage horns) have a coarser level.
TEST_F(AssetSet, CoarserLevelsFitTheirModelsWithClearlyFewerTriangles) {
    ASSERT_TRUE(ok_) << *error_;
    size_t levels = 0;
    for (const std::string& name : catalogueModelFiles()) {
        const ms3d::File full = model(name);
        size_t above = full.triangles.size();
        const Bounds box = bounds(full);
        for (int level = 1; level <= kDetailLevels; ++level) {
            const std::string levelName = detailLevelName(name, level);
            if (!files_->count(levelName)) continue;
            ++levels;
            SCOPED_TRACE(levelName);
            EXPECT_GT(full.triangles.size(), size_t(kDetailLevelMinTriangles));
            const ms3d::File coarse = model(levelName);
            ASSERT_EQ(coarse.materials.size(), full.materials.size());
            for (size_t m = 0; m < full.materials.size(); ++m) {
                EXPECT_EQ(coarse.materials[m].name, full.materials[m].name);
                EXPECT_EQ(coarse.materials[m].texture, full.materials[m].texture);
            }
            EXPECT_LE(coarse.triangles.size(), above * 9 / 10);
            EXPECT_FALSE(coarse.triangles.empty());
            above = coarse.triangles.size();
            // A polygon of fewer sides may reach a little further than its finer one along an axis.
            const Bounds inner = bounds(coarse);
            float extent = 0;
            for (int i = 0; i < 3; ++i) extent = std::max(extent, box.hi[i] - box.lo[i]);
            for (int i = 0; i < 3; ++i) {
                const float margin = 0.03f * extent;
                EXPECT_GE(inner.lo[i], box.lo[i] - margin);
                EXPECT_LE(inner.hi[i], box.hi[i] + margin);
            }
        }
    }
    EXPECT_GT(levels, 0u);
    for (const char* shown : {"StageChoir.ms3d", "StageHorn.ms3d"})
        EXPECT_TRUE(files_->count(detailLevelName(shown, kDetailLevels))) << shown;
}

// At a coarse screen scale round solids take as many segments as keep their outline within a
// fraction of a pixel, deliberate polygons of six sides or fewer keep theirs, and solids smaller
// than a pixel are left out; at full detail nothing changes.
TEST(MeshBuilderDetail, RoundSolidsTakeTheSegmentsTheirSizeOnScreenNeeds) {
    struct Case {
        const char* name;
        float pixelsPerUnit;   // 0 = full detail
        int sides;             // asked for
        float radius;
        int expectSides;       // sides of the cylinder made; 0 = left out
    };
    const Case cases[] = {
        {"full detail", 0, 32, 1, 32},
        {"large on screen", 200, 32, 1, 32},        // a 200-pixel radius needs all 32
        {"small on screen", 4, 32, 1, 9},           // pi sqrt(4 / (2 x 0.25)) = 8.9 -> 9
        {"a hexagon stays", 4, 6, 1, 6},
        {"tiny: coarsened to the fewest", 0.5f, 32, 1, 4},
        {"a hexagon under 1.5 pixels is coarsened too", 0.5f, 6, 1, 4},
        {"below a pixel: left out", 0.1f, 32, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        assetgen::ScreenScale scale(c.pixelsPerUnit);
        assetgen::MeshBuilder b;
        b.cylinder(c.radius, 0, 1, c.sides, false);   // no caps: two triangles a side
        EXPECT_EQ(b.mesh().triangles.size(), size_t(2 * c.expectSides));
    }
    assetgen::MeshBuilder plain;   // the scale ended with its scope
    plain.cylinder(1, 0, 1, 32, false);
    EXPECT_EQ(plain.mesh().triangles.size(), 64u);
}

TEST_F(AssetSet, EveryNamedAndReplacementTextureIsADecodable24BitPicture) {
    ASSERT_TRUE(ok_) << *error_;
    std::set<std::string> wanted(std::begin(kReplacementTextures), std::end(kReplacementTextures));
    for (const std::string& name : catalogueModelFiles()) {
        for (const ms3d::Material& m : model(name).materials) {
            if (!m.texture.empty()) wanted.insert(m.texture);
            if (!m.alphaMap.empty()) wanted.insert(m.alphaMap);
        }
    }
    wanted.insert("Font0.bmp");
    wanted.insert("Font1.bmp");
    for (const std::string& name : wanted) {
        ASSERT_TRUE(files_->count(name)) << name << " is named but not made";
        const auto& bytes = files_->at(name);
        BmpImage img;
        std::string error;
        ASSERT_TRUE(decodeBmp(bytes.data(), bytes.size(), img, error)) << name << ": " << error;
        EXPECT_EQ(img.bitsPerPixel, 24) << name;
        EXPECT_EQ(img.width * 3 % 4, 0) << name << ": rows would need padding";
    }
}

// Sizes that the drawing code relies on: (file, axis, expected low, expected high).
struct Extent {
    const char* file;
    int axis;
    float lo, hi;
};
const Extent kExtents[] = {
    {"GuitarStringHigh.ms3d", 1, -34.7f, 0},     {"GuitarLowStringBottom2.ms3d", 1, 0, 34.7f},
    {"BassString.ms3d", 1, -46.081f, 0},         {"BassStringBottom4.ms3d", 1, 0, 46.081f},
    {"ViolinString.ms3d", 1, -15, 0},            {"ViolinStringPlayed1.ms3d", 1, 0, 15},
    {"HarpString.ms3d", 1, 0, 72},               {"PianoKeyWhiteBack.ms3d", 2, 0, 4.1f},
    {"PianoKeyBlack.ms3d", 2, 0, 3.7f},          {"SongFillbar.ms3d", 0, 0, 244.174f},
    {"XylophoneLegs.ms3d", 1, -35.0f, -2.0f},
};

TEST_F(AssetSet, PiecesHaveTheLengthsAndPivotsTheDrawingExpects) {
    ASSERT_TRUE(ok_) << *error_;
    for (const Extent& e : kExtents) {
        Bounds b = bounds(model(e.file));
        float tolerance = 0.35f;  // string radius, key rounding, leg feet
        EXPECT_NEAR(b.lo[e.axis], e.lo, tolerance) << e.file;
        EXPECT_NEAR(b.hi[e.axis], e.hi, tolerance) << e.file;
    }
    // The stick's tip reaches 11 units forward of its pivot, where the drums' heads are met.
    Bounds stick = bounds(model("DrumSet_Stick.ms3d"));
    EXPECT_NEAR(stick.lo[2], -10.95f, 0.1f);
}

// The ring drums hang where the draw holds them (tilted about x, high above the stage floor at
// y = -32); their stands reach down to the floor. Lowest point of each model once tilted, below
// the drum's centre: taiko at y 60 tilted 55 degrees, melodic tom at y 30 tilted 35, synth drum at
// y 55 tilted 45.
TEST_F(AssetSet, RingDrumsStandOnTheFloor) {
    ASSERT_TRUE(ok_) << *error_;
    struct Drum {
        const char* file;
        float tilt, centreHeight;
    };
    for (const Drum& d : {Drum{"Taiko.ms3d", 55, 60}, Drum{"MelodicTom.ms3d", 35, 30}, Drum{"SynthDrum.ms3d", 45, 55}}) {
        const float c = std::cos(d.tilt * 3.14159265f / 180), s = std::sin(d.tilt * 3.14159265f / 180);
        float lowest = 1e30f;
        for (const ms3d::Vertex& v : model(d.file).vertices)
            lowest = std::min(lowest, v.position[1] * c - v.position[2] * s);
        EXPECT_NEAR(d.centreHeight + lowest, -32.0f, 0.5f) << d.file;
    }
}

// Pan pipe j is drawn 6 units below its row's height, stretched in height by 1 + 0.5 (1 - j/12);
// its top is where the row's puffs start, 3.5 (1 - j/12) + 0.25 above the row's height: 3.75 for
// row 0, about 0.54 for row 11.
TEST_F(AssetSet, PanPipeTopsMeetTheirPuffs) {
    ASSERT_TRUE(ok_) << *error_;
    const Bounds pipe = bounds(model("PanPipe.ms3d"));
    EXPECT_NEAR(pipe.lo[1], 0.0f, 0.05f);
    for (const auto& [row, puffStart] : {std::pair{0, 3.75f}, std::pair{6, 2.0f}, std::pair{11, 0.5417f}})
        EXPECT_NEAR(-6 + pipe.hi[1] * (1 + 0.5f * (1 - row / 12.0f)), puffStart, 0.3f) << "row " << row;
}

// The banjo's fingers stop its long strings as high as fret 22 (a neck 36 units long from the nut
// at y 18): the model has a fret at every one of those places, the last ones over the drum head,
// so that no finger stops a string where the neck has no fret.
TEST_F(AssetSet, BanjoHasAFretWhereverItsStringsAreStopped) {
    ASSERT_TRUE(ok_) << *error_;
    const ms3d::File banjo = model("Banjo.ms3d");
    constexpr int kHighestStop = 22;
    for (int n = 1; n <= kHighestStop; ++n) {
        const float y = 18.0f - 36.0f * (1.0f - std::pow(2.0f, -n / 12.0f));
        bool fret = false;   // the top face of a fret bar across the board
        for (const ms3d::Vertex& v : banjo.vertices)
            fret = fret || (std::fabs(std::fabs(v.position[0]) - 1.4f) < 0.02f && std::fabs(v.position[1] - y) < 0.08f &&
                            std::fabs(v.position[2] + 0.22f) < 0.02f);
        EXPECT_TRUE(fret) << "fret " << n;
    }
}

TEST_F(AssetSet, VibrationFramesAndHandPosesAllDiffer) {
    ASSERT_TRUE(ok_) << *error_;
    auto distinct = [&](const std::string& stem, int from, int to) {
        std::set<std::vector<uint8_t>> seen;
        for (int i = from; i <= to; ++i) seen.insert(files_->at(stem + std::to_string(i) + ".ms3d"));
        EXPECT_EQ(seen.size(), size_t(to - from + 1)) << stem;
    };
    for (const char* stem : {"HarpStringPlaying", "StageStringBottom", "ViolinStringPlayed", "BassStringBottom",
                             "GuitarLowStringBottom", "GuitarHighStringBottom"})
        distinct(stem, 0, 4);
    distinct("RecorderHandLeft", 0, 12);
    distinct("RecorderHandRight", 0, 10);
    distinct("OcarinaHand", 0, 11);
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(files_->at("AltoSaxKeyUp" + std::to_string(i) + ".ms3d"), files_->at("AltoSaxKeyDown" + std::to_string(i) + ".ms3d"));
}

TEST_F(AssetSet, FontsHoldBothGlyphSetsInThirtyTwoPixelCells) {
    ASSERT_TRUE(ok_) << *error_;
    BmpImage mask, colour;
    std::string error;
    ASSERT_TRUE(decodeBmp(files_->at("Font0.bmp").data(), files_->at("Font0.bmp").size(), mask, error)) << error;
    ASSERT_TRUE(decodeBmp(files_->at("Font1.bmp").data(), files_->at("Font1.bmp").size(), colour, error)) << error;
    ASSERT_EQ(mask.width, 512);
    ASSERT_EQ(mask.height, 512);
    ASSERT_EQ(colour.width, 512);
    // Pixel of cell k at (x, y) from the cell's top left; decoded rows run from the bottom up.
    auto px = [](const BmpImage& img, int cell, int x, int y, int c) {
        int col = (cell % 16) * 32 + x, row = (cell / 16) * 32 + y;
        return img.rgb[(size_t(img.height - 1 - row) * size_t(img.width) + size_t(col)) * 3 + size_t(c)];
    };
    // The ink width as the player measures it: the last column with red below 255.
    auto inkWidth = [&](int cell) {
        int w = -1;
        for (int x = 0; x < 32; ++x)
            for (int y = 0; y < 32; ++y)
                if (px(mask, cell, x, y, 0) != 255) w = x;
        return w;
    };
    EXPECT_EQ(inkWidth(0), -1) << "the space cell must be blank";
    int wA = inkWidth('A' - 32), wi = inkWidth('i' - 32), wW = inkWidth('W' - 32);
    EXPECT_GT(wA, 8);
    EXPECT_LT(wA, 32);
    EXPECT_LT(wi, wA);
    EXPECT_GT(wW, wA);
    // Set 1 (shadow) holds the same characters 128 cells later; the colour font is bright glyphs
    // on black, and its space cell is black.
    EXPECT_GT(inkWidth(128 + 'A' - 32), 8);
    int bright = 0;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) {
            bright += px(colour, 'A' - 32, x, y, 0) > 128;
            EXPECT_EQ(px(colour, 0, x, y, 0), 0);
        }
    EXPECT_GT(bright, 20);
    EXPECT_EQ(px(mask, 'A' - 32, 0, 0, 0), 255) << "a cell's corner is white paper in the mask";
}

TEST_F(AssetSet, TwoRunsGiveTheSameBytes) {
    ASSERT_TRUE(ok_) << *error_;
    std::vector<ArchiveFile> again;
    std::string error;
    ASSERT_TRUE(assetgen::buildAssetSet(assetgen::defaultFontPath(), again, error)) << error;
    ASSERT_EQ(again.size(), count_);
    for (const ArchiveFile& f : again) EXPECT_EQ(f.data, files_->at(f.name)) << f.name;
}

TEST(AssetGenerator, AMissingFontIsAClearError) {
    std::vector<ArchiveFile> files;
    std::string error;
    EXPECT_FALSE(assetgen::buildAssetSet("/nonexistent/font.ttf", files, error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
}

}  // namespace

// The command line: --dir writes every file and their archive order; no output named is a usage error.
TEST(AssetGeneratorCommand, WritesEveryFileAndItsOrderIntoAFolder) {
    const std::string tool = std::string(KORVANE_BIN_DIR) + "/korvane-assetgen";
    char pattern[] = "/tmp/assetgen-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ASSERT_EQ(std::system(("'" + tool + "' --dir '" + dir + "'").c_str()), 0);
    std::vector<uint8_t> list;
    std::string error;
    ASSERT_TRUE(readWholeFile(dir + "/files.txt", list, error)) << error;
    std::string text(list.begin(), list.end());
    size_t lines = 0, models = 0;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string name = text.substr(start, end - start);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(readWholeFile(dir + "/" + name, bytes, error)) << error;
        ++lines;
        const bool coarserLevel = name.find(".lod") != std::string::npos;
        models += !coarserLevel && name.size() > 5 && name.compare(name.size() - 5, 5, ".ms3d") == 0;
    }
    EXPECT_EQ(models, assetgen::modelNames().size());
    EXPECT_GT(lines, models + 40) << "textures and fonts follow the models";
    EXPECT_NE(std::system(("'" + tool + "' >/dev/null 2>&1").c_str()), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}
