/*
 * Fills the startup tables once and spot-checks them against values worked out by hand. The tests
 * only read the tables, so their order does not matter. They pick mostly first and last entries,
 * where a wrong offset or loop bound would show, and add a few relations between neighbouring
 * entries.
 */
#include "player/core/startup_tables.h"

#include <gtest/gtest.h>

class StartupTables : public ::testing::Test {
protected:
    // GoogleTest runs this once before the suite's first test, not before each one.
    static void SetUpTestSuite() { fillStartupTables(); }
};

TEST_F(StartupTables, StringSearchOrderAndFretKeyRows) {
    EXPECT_EQ(guitarStringOrder[0][0], 0);
    EXPECT_EQ(guitarStringOrder[4][3], 1);
    EXPECT_EQ(guitarStringOrder[5][5], 4);
    // Open strings E2 A2 D3 G3 B3 E4 are MIDI 40 45 50 55 59 64, key rows 19..43.
    EXPECT_EQ(guitarFretKeyRow[0][0], 19);
    // A key row is the MIDI note minus 21, plus one per fret: B3 is 59 - 21 = 38, and fret 22 on
    // E4 is 64 + 22 - 21 = 65.
    EXPECT_EQ(guitarFretKeyRow[0][4], 38);
    EXPECT_EQ(guitarFretKeyRow[22][5], 65);
    EXPECT_EQ(bassFretKeyRow[0][0], 7);
    EXPECT_EQ(bassFretKeyRow[22][3], 44);
    EXPECT_EQ(violinPositionKeyRow[0][0], 34);
    EXPECT_EQ(violinPositionKeyRow[17][3], 72);
    EXPECT_EQ(violaPositionKeyRow[0][0], 27);
    EXPECT_EQ(violaPositionKeyRow[17][3], 65);
    EXPECT_EQ(celloPositionKeyRow[27][3], 63);
    EXPECT_EQ(doubleBassPositionKeyRow[48][3], 70);
}

TEST_F(StartupTables, FretPositionsAreFractionsOfTheStringLength) {
    EXPECT_EQ(guitarFretPosition[0], 0.0f);
    EXPECT_FLOAT_EQ(guitarFretPosition[11], 15.952f / 34.7f);
    EXPECT_FLOAT_EQ(guitarFretPosition[22], 24.855f / 34.7f);
    EXPECT_FLOAT_EQ(bassFretPosition[1], 1.47f / 46.081f);
    EXPECT_FLOAT_EQ(bassFretPosition[22], 32.943f / 46.081f);
    // Starts at 1 because each fret is compared with the one before it; equal neighbours fail too.
    for (int f = 1; f < 23; ++f) {
        EXPECT_GT(guitarFretPosition[f], guitarFretPosition[f - 1]);
        EXPECT_GT(bassFretPosition[f], bassFretPosition[f - 1]);
    }
}

TEST_F(StartupTables, DoubleBassFingerOffsetsRunningSum) {
    EXPECT_EQ(doubleBassFingerOffset[0], 0.0f);
    EXPECT_FLOAT_EQ(doubleBassFingerOffset[1], 0.0525f * 0.8f);
    EXPECT_FLOAT_EQ(doubleBassFingerOffset[2], (0.0525f + 0.0525f * 0.95f) * 0.8f);
    // Each step is 0.95 of the last, so the sum is 0.84 * (1 - 0.95^48), about 0.768.
    EXPECT_NEAR(doubleBassFingerOffset[48], 0.768f, 0.001f);
}

TEST_F(StartupTables, CymbalsAndKeyboard) {
    // atan(-2.1 / -37.86) and atan(31.754 / -14.88) in degrees.
    EXPECT_NEAR(cymbalYaw[0], 3.1748, 1e-3);
    // The quotient's sign decides the angle, so yaws stay between -90 and 90: two negative inputs
    // give cymbal 0 a small positive yaw.
    EXPECT_NEAR(cymbalYaw[5], -64.8921, 1e-3);
    EXPECT_NEAR(cymbalYaw[4], 47.7746, 1e-3);
    EXPECT_EQ(cymbalYaw[5], cymbalYaw[6]);
    for (float tilt : cymbalBaseTilt) EXPECT_EQ(tilt, 20.0f);
    EXPECT_EQ(keyboardHalfWidth, 26.0f);
    EXPECT_EQ(keyClassOfKey[0], 1);   // A0: shaped as a C (black key on its right only)
    EXPECT_EQ(keyClassOfKey[1], 12);  // A#0
    EXPECT_EQ(keyClassOfKey[2], 3);   // B0: shaped as an E
    EXPECT_EQ(keyClassOfKey[3], 1);   // C1
    // The top key has no black key after it, so it does not share class 1 with C1.
    EXPECT_EQ(keyClassOfKey[87], 8);  // C8
    // The offset is minus half the width taken off: (1 - 0.5833333) / 2 = 0.2083333.
    EXPECT_FLOAT_EQ(keyOffsetAndBackScale[0][0], -0.2083333f);
    EXPECT_FLOAT_EQ(keyOffsetAndBackScale[0][1], 0.5833333f);
    EXPECT_EQ(keyOffsetAndBackScale[12][0], 0.25f);
    EXPECT_EQ(keyOffsetAndBackScale[12][1], 1.0f);
}

TEST_F(StartupTables, StageScaleProducts) {
    EXPECT_FLOAT_EQ(stageScale, 1.35f);
    EXPECT_FLOAT_EQ(brassStage12, 16.2f);
    // The names carry the unscaled factor, with M for minus and an underscore for the decimal
    // point: -1.125 * 1.35 = -1.51875.
    EXPECT_FLOAT_EQ(brassStageM1_125, -1.51875f);
    EXPECT_FLOAT_EQ(tromboneStage23_75, 32.0625f);
    EXPECT_FLOAT_EQ(tromboneStage3, 4.05f);
    EXPECT_FLOAT_EQ(stringsStage33, 44.55f);
    EXPECT_FLOAT_EQ(taikoStageM8_5, -11.475f);
    EXPECT_FLOAT_EQ(choirStage4_2, 5.67f);
}
