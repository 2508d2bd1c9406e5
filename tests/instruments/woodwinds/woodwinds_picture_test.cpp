// Pictures of the woodwinds and the bagpipe drawn alone with the generated models: each is in
// view, and its keys, rings or fingers change the picture with the fingering of its note while
// the instrument itself stays where it is; a puff leaves the copy that blew it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/woodwinds/woodwinds.h"
#include "player/instruments/world/bagpipe.h"
#include "player/music/band_state.h"
#include "tests/instruments/built_catalogue.h"
#include "tests/instruments/made_records.h"
#include "tests/instruments/picture_compare.h"

namespace {
constexpr int kWidth = 320, kHeight = 240;

class WoodwindPictures : public BuiltStageTest<WoodwindPictures> {
protected:
    static void SetUpTestSuite() { stage.open(kWidth, kHeight); }

public:
    static void resetAll() {
        resetBandStateForTests();
        resetWoodwinds();
        resetBagpipes();
        lastTickTime.store(0);
    }
};

// Looks at a stage point from the audience's side (+z), a little above it and `aside` to its right.
PictureCamera frontCamera(float x, float y, float z, float distance, float aside = 0) {
    return {{x + aside, y + 0.2f * distance, z + distance}, {x, y, z}};
}

// A camera on a voice's resting copy of its first instance: where its body's origin stands on
// stage (the group's place, turn and scale applied to the copy's height and distance out), moved
// by (right, -below) in stage units.
template <WoodwindVoice Voice>
PictureCamera woodwindCamera(float right, float below, float distance, float aside) {
    const WoodwindShape& s = woodwindShapes[Voice];
    const StagePlace& at = kWoodwindPlaces[Voice];
    const float scale = kWoodwindScales[Voice];
    const float turn = s.turn * 3.14159265f / 180, facing = at.yaw * 3.14159265f / 180;
    const float x = scale * s.out * std::sin(turn), z = scale * s.out * std::cos(turn);
    return frontCamera(at.x + x * std::cos(facing) + z * std::sin(facing) + right, at.y + scale * s.height - below,
                       at.z - x * std::sin(facing) + z * std::cos(facing), distance, aside);
}

struct FingeringCase {
    const char* name;
    std::function<std::atomic<int16_t>*()> addVisible;   // makes one visible instance; its last row
    void (*draw)();
    PictureCamera camera;
    int rows, keys;
    std::function<bool(int row, int key)> down;
};

template <WoodwindVoice Voice>
FingeringCase woodwind(const char* name, float right, float below, float distance, float aside = 0) {
    return {name,
            [] {
                auto& instances = woodwindInstances<Voice>();
                EXPECT_TRUE(makeRecord(instances));
                instances[0].visible.store(1);
                return &woodwindHeld<Voice>[0].lastRow;
            },
            drawWoodwinds<Voice>,
            woodwindCamera<Voice>(right, below, distance, aside),
            kWoodwindRows[Voice],
            woodwindShapes[Voice].keysDrawn,
            [](int row, int key) { return woodwindKeyDown(Voice, row, key); }};
}

// The row whose fingering differs from the lowest row's in the most keys (or fingers).
int mostDifferentRow(const FingeringCase& c) {
    int best = 0, bestCount = 0;
    for (int row = 1; row < c.rows; ++row) {
        int count = 0;
        for (int k = 0; k < c.keys; ++k) count += c.down(row, k) != c.down(0, k);
        if (count > bestCount) best = row, bestCount = count;
    }
    return best;
}

// The resting copy keeps the fingering of the last note: the lowest note and the note fingered
// most differently from it give pictures that differ in the keys or fingers alone (a small part
// of the picture), and the instrument is in view in both.
TEST_F(WoodwindPictures, KeysRingsAndFingersChangeWithTheNote) {
    const FingeringCase cases[] = {
        woodwind<WoodFlute>("flute", -10, 0, 26),
        woodwind<WoodPiccolo>("piccolo", -4, 0, 14),
        woodwind<WoodClarinet>("clarinet", -3, 8, 30),
        woodwind<WoodOboe>("oboe", -3, 8, 30),
        woodwind<WoodEnglishHorn>("english_horn", -3, 8, 32),
        woodwind<WoodBassoon>("bassoon", 0, 8, 40, -20),
        woodwind<WoodShakuhachi>("shakuhachi", -2, 6, 30),
        woodwind<WoodShanai>("shanai", 2, 6, 26),
        {"bagpipe",
         [] {
             EXPECT_TRUE(makeRecord(bagpipeInstances));
             bagpipeInstances[0].visible.store(1);
             return &bagpipeHeld[0].lastRow;
         },
         drawBagpipes, frontCamera(kBagpipeStagePlace.x, kBagpipeStagePlace.y - 2, kBagpipeStagePlace.z, 42), kBagpipeRows,
         kBagpipeFingers, bagpipeFingerDown},
    };
    for (const FingeringCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        std::atomic<int16_t>* lastRow = c.addVisible();
        const int other = mostDifferentRow(c);
        ASSERT_GT(other, 0) << "two rows of the chart differ";
        lastRow->store(0);
        const Picture low = drawnPicture(*stage.gl, kWidth, kHeight, c.camera, c.draw);
        lastRow->store(int16_t(other));
        const Picture high = drawnPicture(*stage.gl, kWidth, kHeight, c.camera, c.draw);
        keepPicture(low, (std::string(c.name) + "_fingering_low").c_str());
        keepPicture(high, (std::string(c.name) + "_fingering_other").c_str());
        EXPECT_GT(low.countBright(60), kWidth * kHeight / 100) << "the instrument is in view";
        EXPECT_GT(differingPixels(low, high), 30);
        EXPECT_LT(differingPixels(low, high), kWidth * kHeight / 10);
    }
}

// The mean picture row of the pixels that differ between two pictures (row 0 at the bottom).
float meanDifferingRow(const Picture& a, const Picture& b, int& count) {
    double sum = 0;
    count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24) sum += y, ++count;
        }
    return count > 0 ? float(sum / count) : 0.0f;
}

// Two notes of a flute (and of a piccolo) start together: the higher one's copy stands a step
// higher in the fan, and the puff its attack blows leaves that copy's mouth, above the lower
// copy's puff.
TEST_F(WoodwindPictures, EachPuffLeavesTheCopyThatBlewIt) {
    struct PuffCase {
        const char* name;
        std::function<bool(int32_t)> update;
        void (*draw)();
        PictureCamera camera;
        InstanceArray<FluteInstance>* flutes;
        InstanceArray<PiccoloInstance>* piccolos;
        std::function<PuffRing*()> rings;
    };
    const PuffCase cases[] = {
        {"flute", updateWoodwinds<WoodFlute>, drawWoodwinds<WoodFlute>, woodwindCamera<WoodFlute>(-10, -2, 30, 0),
         &fluteInstances, nullptr, [] { return woodwindPuffs<WoodFlute>.ringsFor(0); }},
        {"piccolo", updateWoodwinds<WoodPiccolo>, drawWoodwinds<WoodPiccolo>, woodwindCamera<WoodPiccolo>(-4, -2, 18, 0),
         nullptr, &piccoloInstances, [] { return woodwindPuffs<WoodPiccolo>.ringsFor(0); }},
    };
    constexpr int kLow = 4, kHigh = 9;
    for (const PuffCase& c : cases) {
        SCOPED_TRACE(c.name);
        float rowOf[2] = {};
        for (int blower = 0; blower < 2; ++blower) {
            resetAll();
            auto queueBoth = [](auto& instances) {
                EXPECT_TRUE(makeRecord(instances));
                instances[0].visible.store(1);
                for (int row : {kLow, kHigh}) {
                    instances[0].noteLength[row][0].store(4000);
                    instances[0].storeCountdown(row, 0, 8);
                }
            };
            if (c.flutes) queueBoth(*c.flutes);
            if (c.piccolos) queueBoth(*c.piccolos);
            for (int32_t now = 10; now <= 60; now += 10) {
                c.update(now);
                lastTickTime.store(now);
            }
            PuffRing* rings = c.rings();
            ASSERT_NE(rings, nullptr);
            const Picture withPuff = drawnPicture(*stage.gl, kWidth, kHeight, c.camera, [&] {
                c.draw();   // draws both copies, and the puffs of both rows
            });
            rings[blower == 0 ? kHigh : kLow].clear();   // keep one row's puff
            const Picture onePuff = drawnPicture(*stage.gl, kWidth, kHeight, c.camera, c.draw);
            rings[blower == 0 ? kLow : kHigh].clear();
            const Picture noPuff = drawnPicture(*stage.gl, kWidth, kHeight, c.camera, c.draw);
            keepPicture(withPuff, (std::string(c.name) + "_two_puffs").c_str());
            int pixels = 0;
            rowOf[blower] = meanDifferingRow(onePuff, noPuff, pixels);
            EXPECT_GT(pixels, 20) << "the puff is in view";
        }
        EXPECT_GT(rowOf[1] - rowOf[0], 8.0f) << "the higher copy's puff leaves from higher up";
    }
}

}  // namespace
