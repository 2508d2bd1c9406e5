// Pictures of the sections on the stage ring and of the accordion drawn with the generated models
// on SDL's offscreen driver: a sounding pitch class changes its own figure; the bellows' picture
// changes as they open, and a played key shows. With KORVANE_PICTURE_DIR set, the pictures are
// kept there.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "player/instruments/keyboards/accordion.h"
#include "player/instruments/strings/stage_sections.h"
#include "player/music/band_state.h"
#include "tests/instruments/built_catalogue.h"
#include "tests/instruments/picture_compare.h"
#include "tests/shell/gl_test_context.h"

namespace {
constexpr int kWidth = 320, kHeight = 240;

class RingPictures : public BuiltStageTest<RingPictures> {
protected:
    static void SetUpTestSuite() { stage.open(kWidth, kHeight); }
public:
    // The band's state every test starts and ends with.
    static void resetAll() {
        resetBandStateForTests();
        resetSectionRows();
        resetAccordionMotion();
    }

protected:
    struct Camera {
        float eye[3], target[3];
    };
    // Looks from the camera with one light over the viewer, draws, reads the picture back.
    static Picture picture(const Camera& c, void (*draw)()) {
        beginPicture(kWidth, kHeight, c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2]);
        draw();
        glFinish();
        return readPicture(*stage.gl);
    }
    static void addVisible(InstanceArray<SectionInstance>& instances) {
        ASSERT_TRUE(instances.prepareNext());
        instances.publishNext();
        instances[instances.count() - 1].visible.store(1);
    }

};

struct SectionPicture {
    const char* name;
    InstanceArray<SectionInstance>* instances;
    HeldNotes<kSectionRows>* held;
    void (*draw)();
    float eye[3], target[3];
};
const SectionPicture kSectionPictures[] = {
    {"ensemble", &stringEnsembleInstances, ensembleHeld, drawStringEnsembles, {-45, 40, -45}, {-96, 15, -129}},
    {"pizzicato", &pizzicatoStringsInstances, pizzicatoHeld, drawPizzicatoStrings, {-55, 20, -60}, {-90, -12, -122}},
    {"choir", &choirInstances, choirHeld, drawChoirs, {10, 30, 40}, {35, -5, -150}},
};

// One section in view: sounding C (row 3) changes the picture, by more than a few pixels, and
// silencing it again brings back the picture at rest exactly.
TEST_F(RingPictures, ASoundingPitchClassChangesItsFigure) {
    for (const SectionPicture& s : kSectionPictures) {
        SCOPED_TRACE(s.name);
        resetBandStateForTests();
        resetSectionRows();
        addVisible(*s.instances);
        const Camera camera{{s.eye[0], s.eye[1], s.eye[2]}, {s.target[0], s.target[1], s.target[2]}};
        const Picture rest = picture(camera, s.draw);
        EXPECT_GT(rest.countBright(120), kWidth * kHeight / 40);   // the section is in view

        s.held[0].length[3].store(400);
        s.held[0].hold[3].store(300);
        pizzicatoPlucks[0].left[3].store(kPluckTicks - 4);
        const Picture sounding = picture(camera, s.draw);
        keepPicture(rest, (std::string(s.name) + "_rest").c_str());
        keepPicture(sounding, (std::string(s.name) + "_sounding").c_str());
        EXPECT_GT(differingPixels(sounding, rest), 40);

        s.held[0].hold[3].store(0);
        pizzicatoPlucks[0].left[3].store(0);
        EXPECT_EQ(differingPixels(picture(camera, s.draw), rest), 0);
    }
}

// An accordion seen from its keyboard side: the picture changes as the bellows open from 1 to 3
// degrees between folds, and again when a key turns in.
TEST_F(RingPictures, BellowsAndKeysChangeTheAccordionsPicture) {
    ASSERT_TRUE(accordionInstances.prepareNext());
    accordionInstances.publishNext();
    accordionInstances[0].visible.store(1);
    AccordionMotion& motion = accordionMotion[0];
    const Camera camera{{-104, 8, -28}, {-76, -8, -74}};
    motion.bellowsOpening.store(kBellowsClosed);
    const Picture closed = picture(camera, drawAccordions);
    EXPECT_GT(closed.countBright(120), kWidth * kHeight / 30);   // the accordion is in view
    motion.bellowsOpening.store(3.0f);
    const Picture open = picture(camera, drawAccordions);
    EXPECT_GT(differingPixels(open, closed), kWidth * kHeight / 50);
    motion.keyTurn[13].store(kAccordionKeyTurn);
    const Picture played = picture(camera, drawAccordions);
    keepPicture(closed, "accordion_closed");
    keepPicture(open, "accordion_open");
    keepPicture(played, "accordion_key");
    EXPECT_GT(differingPixels(played, open), 10);
}

}  // namespace
