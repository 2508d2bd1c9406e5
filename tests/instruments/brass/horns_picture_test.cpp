// Pictures of the brass and the saxophones drawn alone with the generated models: a valve, a key,
// the trombone's slide and a brass-section horn each change the picture when their note sounds;
// a chord fans out more copies; the muted trumpet shows its mute.
#include <gtest/gtest.h>

#include "player/music/band_state.h"
#include "tests/instruments/built_catalogue.h"
#include "tests/instruments/held_families.h"
#include "tests/instruments/picture_compare.h"

namespace {
constexpr int kWidth = 320, kHeight = 240;

class HornPictures : public BuiltStageTest<HornPictures> {
protected:
    static void SetUpTestSuite() {
        stage.open(kWidth, kHeight, [] {   // shiny parts are sphere-mapped as the player sets it up
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        });
    }
public:
    // The band's state every test starts and ends with.
    static void resetAll() {
        resetBandStateForTests();
        resetHeldFamilies();
    }
};

// A camera: eye and target.
struct View {
    float eye[3], at[3];
};

Picture drawnPicture(void (*draw)(), const View& v) {
    beginPicture(kWidth, kHeight, v.eye[0], v.eye[1], v.eye[2], v.at[0], v.at[1], v.at[2]);
    draw();
    glFinish();
    return readPicture(*HornPictures::stage.gl);
}

// One visible instance of a family, with the given rows sounding at the attack (r = 1).
template <class Record, int Rows>
void sound(InstanceArray<Record>& instances, HeldNotes<Rows>* held, std::initializer_list<int> rows) {
    if (instances.count() == 0) {
        ASSERT_TRUE(instances.prepareNext());
        instances.publishNext();
    }
    instances[0].visible.store(1);
    held[0].clear();
    for (int row : rows) {
        held[0].hold[row].store(1000);
        held[0].length[row].store(1000);
    }
}

// Two notes of one instrument whose fingerings (or slide positions) differ in one part only.
struct PartCase {
    const char* name;
    void (*draw)();
    View view;
    void (*soundA)();
    void (*soundB)();
};

void PrintTo(const PartCase& c, std::ostream* out) { *out << c.name; }

class PartPictures : public HornPictures, public ::testing::WithParamInterface<PartCase> {};

TEST_P(PartPictures, ThePartMovesWhenItsNoteSounds) {
    const PartCase& c = GetParam();
    c.soundA();
    const Picture a = drawnPicture(c.draw, c.view);
    EXPECT_GT(a.countBright(60), kWidth * kHeight / 50) << "the instrument is in view";
    c.soundB();
    const Picture b = drawnPicture(c.draw, c.view);
    keepPicture(a, (std::string(c.name) + "_a").c_str());
    keepPicture(b, (std::string(c.name) + "_b").c_str());
    EXPECT_GT(differingPixels(a, b), 15);
    c.soundA();
    EXPECT_EQ(differingPixels(a, drawnPicture(c.draw, c.view)), 0);
}

const PartCase kPartCases[] = {
    // C4 (no valve) and A#3 (valve 1).
    {"trumpet_valve", drawTrumpets, {{-21.5f, 32, 22}, {-21.5f, 27, -4.5f}},
     [] { sound(trumpetInstances, trumpetHeld, {6}); }, [] { sound(trumpetInstances, trumpetHeld, {4}); }},
    // A#0 (no valve) and F0 (valve 4).
    {"tuba_valve", drawTubas, {{-56, -4, -88}, {-58, -6, -110.5f}},
     [] { sound(tubaInstances, tubaHeld, {6}); }, [] { sound(tubaInstances, tubaHeld, {1}); }},
    // C4 (no key) and F4 (key 1).
    {"horn_key", drawFrenchHorns, {{-62.5f, 14, -52}, {-62.5f, 8, -75.5f}},
     [] { sound(frenchHornInstances, frenchHornHeld, {24}); }, [] { sound(frenchHornInstances, frenchHornHeld, {29}); }},
    // Rows 15 (every key up) and 14 (key 5 down).
    {"alto_key", drawSaxes<SaxAlto>, {{12, 6, -47}, {-13.6f, 4, -58.3f}},
     [] { sound(altoSaxInstances, saxHeld[SaxAlto], {15}); }, [] { sound(altoSaxInstances, saxHeld[SaxAlto], {14}); }},
    // Rows 0 (slide in) and 11 (slide out).
    {"trombone_slide", drawTrombones, {{-36, 45, -150}, {-74, 36, -133}},
     [] { sound(tromboneInstances, tromboneHeld, {0}); }, [] { sound(tromboneInstances, tromboneHeld, {11}); }},
    // Silent, and C sounding: horn 3 rises.
    {"brass_section_horn", drawBrassSections, {{-50, 15, -85}, {-62, -2, -150}},
     [] { sound(brassSectionInstances, brassSectionHeld, {}); }, [] { sound(brassSectionInstances, brassSectionHeld, {3}); }},
};
INSTANTIATE_TEST_SUITE_P(Horns, PartPictures, ::testing::ValuesIn(kPartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A chord of three notes fans out three trumpets where one note shows one; with the mute the
// trumpet's bell is filled.
TEST_F(HornPictures, ChordFansOutCopiesAndTheMuteShows) {
    const View wide{{-10, 45, 40}, {-22, 27, -4.5f}};
    sound(trumpetInstances, trumpetHeld, {6});
    const Picture one = drawnPicture(drawTrumpets, wide);
    sound(trumpetInstances, trumpetHeld, {6, 10, 13});
    const Picture three = drawnPicture(drawTrumpets, wide);
    keepPicture(three, "trumpet_chord");
    EXPECT_GT(differingPixels(one, three), kWidth * kHeight / 50);

    sound(trumpetInstances, trumpetHeld, {6});
    trumpetInstances[0].muted.store(1);
    const Picture muted = drawnPicture(drawTrumpets, wide);
    keepPicture(muted, "trumpet_muted");
    EXPECT_GT(differingPixels(one, muted), 15);
}

}  // namespace
