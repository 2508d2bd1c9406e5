// Pictures of the world strings, the koto, the kalimba and the sound-effect props drawn alone with
// the generated models: each is in view, and a string, a tine and a prop change the picture
// while their note plays.
#include <gtest/gtest.h>

#include <functional>

#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/effects/effect_props.h"
#include "player/instruments/world/koto_kalimba.h"
#include "player/instruments/world/world_strings.h"
#include "player/music/band_state.h"
#include "tests/instruments/built_catalogue.h"
#include "tests/instruments/picture_compare.h"

namespace {
constexpr int kWidth = 320, kHeight = 240;

// Cameras look from and at points in the family's own place (after its placement).
using Camera = PictureCamera;

class WorldPictures : public BuiltStageTest<WorldPictures> {
protected:
    static void SetUpTestSuite() { stage.open(kWidth, kHeight); }

public:
    static void resetAll() {
        resetBandStateForTests();
        resetWorldStrings();
        resetKotosAndKalimbas();
        resetEffectProps();
        lastTickTime.store(0);
    }

protected:
    static Picture picture(const std::function<void()>& draw, const Camera& camera) {
        return drawnPicture(*stage.gl, kWidth, kHeight, camera, draw);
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

// One family: its instance made visible with a note queued on `row`, starting on the next tick.
struct PictureCase {
    const char* name;
    int kind;
    int row;
    InstrumentUpdate update;
    std::function<void()> draw;
    Camera camera;
    int ticksIntoNote;
};

void queueNote(int kind, int row) {
    InstanceArrayBase* array = instanceArrayOf(kind);
    ASSERT_TRUE(array->prepareNext());
    array->publishNext();
    NoteQueueView q = array->queue(array->count() - 1);
    q.head->visible.store(1);
    q.noteLength[row * kSlotsPerRow].store(400);
    if (q.slotVelocity) q.slotVelocity[row * kSlotsPerRow].store(120);
    q.storeCountdown(row, 0, 60);
}

TEST_F(WorldPictures, AStringATineAndAPropChangeThePictureWithTheirNote) {
    const PictureCase cases[] = {
        {"sitar string", KindSitar, 17, updateSitars, drawSitars, {{0, 8, 62}, {0, 4, 0}}, 10},
        {"banjo string", KindBanjo, 20, updateBanjos, drawBanjos, {{0, 0, 40}, {0, 0, 0}}, 10},
        {"shamisen string", KindShamisen, 15, updateShamisens, drawShamisens, {{0, 2, 45}, {0, 2, 0}}, 10},
        {"koto string", KindKoto, 6, updateKotos, drawKotos, {{0, 28, 30}, {0, 0, 0}}, 10},
        {"kalimba tine", KindKalimba, 7, updateKalimbas, drawKalimbas, {{0, 2, 24}, {0, 1, 0}}, 9},
        {"telephone", KindTelephone, 0, [](int32_t now) { return updateEffect(5, now); }, drawEffectProp<5>,
         {{13, 8, 24}, {13, 4, 0}}, 12},
        {"helicopter", KindHelicopter, 0, [](int32_t now) { return updateEffect(6, now); }, drawEffectProp<6>,
         {{26, 8, 24}, {26, 4, 0}}, 20},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        now_ = 0;
        queueNote(c.kind, c.row);
        const Picture before = picture(c.draw, c.camera);
        keepPicture(before, (std::string(c.name) + "-before").c_str());
        EXPECT_GT(before.countBright(100), kWidth * kHeight / 100) << "the instrument is in view";
        run(c.update, c.ticksIntoNote);
        const Picture playing = picture(c.draw, c.camera);
        keepPicture(playing, (std::string(c.name) + "-playing").c_str());
        EXPECT_GT(differingPixels(before, playing), 40) << "the note moves the picture";
    }
}

}  // namespace
