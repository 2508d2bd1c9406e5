/*
 * Turns tunings, fret distances and cymbal places into tables the instruments look up. The key
 * classes, key advances and stage products are constants, ready before any code runs; the other
 * arrays hold zeros until fillStartupTables writes them. No block of that function reads another's
 * result, so their order is free. The arrays are written without a lock, so it must finish before
 * another thread reads them.
 */
#include "player/core/startup_tables.h"

#include "player/core/tick_state.h"

#include <cmath>

int16_t guitarStringOrder[6][6];
int16_t guitarFretKeyRow[23][6];
int16_t bassFretKeyRow[23][4];
float guitarFretPosition[23];
float bassFretPosition[23];
int16_t violinPositionKeyRow[18][4];
int16_t violaPositionKeyRow[18][4];
int16_t celloPositionKeyRow[28][4];
int16_t doubleBassPositionKeyRow[49][4];
float doubleBassFingerOffset[49];
float cymbalYaw[7];
float cymbalBaseTilt[7];
float keyboardHalfWidth;
float keyOffsetAndBackScale[13][2];

// A0 is key 0. The three keys below C1 take the shapes of C, G# and E: A0 has a black key on its
// right only (as a C has), B0 on its left only (as an E has). Then C..B by octave, and the top C.
const int16_t keyClassOfKey[88] = {
    1, 12, 3,
    1, 9, 2, 10, 3, 4, 11, 5, 12, 6, 13, 7,
    1, 9, 2, 10, 3, 4, 11, 5, 12, 6, 13, 7,
    1, 9, 2, 10, 3, 4, 11, 5, 12, 6, 13, 7,
    1, 9, 2, 10, 3, 4, 11, 5, 12, 6, 13, 7,
    1, 9, 2, 10, 3, 4, 11, 5, 12, 6, 13, 7,
    1, 9, 2, 10, 3, 4, 11, 5, 12, 6, 13, 7,
    1, 9, 2, 10, 3, 4, 11, 5, 12, 6, 13, 7,
    8,
};
// A white key with a black one on its right advances half a unit and the black key the other half;
// E, B and the top C advance a whole one, so an octave adds up to 7.
const float keyClassAdvance[14] = {0.0f, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};

const float choirStage4_2 = stageScale * 4.2f;
const float choirStage8 = stageScale * 8.0f;
const float steelDrumStageM12_5 = stageScale * -12.5f;
const float steelDrumStageM30 = stageScale * -30.0f;
const float brassStage12 = stageScale * 12.0f;
const float brassStageM1_125 = stageScale * -1.125f;
const float stringsStage0_6 = stageScale * 0.6f;
const float stringsStage7_8 = stageScale * 7.8f;
const float stringsStage33 = stageScale * 33.0f;
const float tromboneStage23_75 = stageScale * 23.75f;
const float tromboneStage3 = stageScale * 3.0f;
const float taikoStageM20 = stageScale * -20.0f;
const float taikoStageM8_5 = stageScale * -8.5f;
const float drumsStageM20 = stageScale * -20.0f;
const float drumsStageM12 = stageScale * -12.0f;

namespace {
const float guitarFretDistance[23] = {0.0f, -1.3f, -3.32f, -5.0f, -6.702f, -8.25f, -9.702f, -11.091f,
                                      -12.403f, -13.667f, -14.848f, -15.952f, -16.98f, -17.993f, -18.938f,
                                      -19.834f, -20.702f, -21.459f, -22.209f, -22.952f, -23.632f, -24.25f,
                                      -24.855f};
const float bassFretDistance[23] = {0.0f, -1.47f, -3.97f, -6.443f, -8.582f, -10.734f, -12.693f, -14.609f,
                                    -16.415f, -18.054f, -19.623f, -21.151f, -22.498f, -23.845f, -25.137f,
                                    -26.29f, -27.457f, -28.498f, -29.512f, -30.443f, -31.29f, -32.179f,
                                    -32.943f};
// Strings 3 and 4 lie 4 keys apart and the other neighbours 5, so no single step per string would
// do, as it does for the bass.
const int16_t guitarOpenString[6] = {19, 24, 29, 34, 38, 43};
const int16_t violaOpenString[4] = {27, 34, 41, 48};
const float cymbalZ[7] = {-13.86f, -12.672f, -14.533f, -3.6f, 0.086f, 9.12f, 9.12f};
const float cymbalX[7] = {-2.1f, -19.63f, 13.0f, 24.36f, -26.35f, 31.754f, 31.754f};
// The nearest floats to the fractions -5/24, 7/12, 1/12 ...
const float keyOffsets[13][2] = {
    {-5.0f / 24.0f, 7.0f / 12.0f}, {0.0f, 0.5f}, {5.0f / 24.0f, 7.0f / 12.0f}, {-0.25f, 0.5f},
    {-1.0f / 12.0f, 0.5f}, {1.0f / 12.0f, 0.5f}, {0.25f, 0.5f}, {0.0f, 1.0f}, {-0.125f, 1.0f},
    {0.125f, 1.0f}, {-0.25f, 1.0f}, {0.0f, 1.0f}, {0.25f, 1.0f},
};
}  // namespace

void fillStartupTables() {
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) guitarStringOrder[r][c] = static_cast<int16_t>((r + c) % 6);
    for (int f = 0; f < 23; ++f) {
        // Fret 3 of string 1 gives 3 + 24 = 27, the same key row as fret 8 of string 0: one note
        // can have several places.
        for (int s = 0; s < 6; ++s) guitarFretKeyRow[f][s] = static_cast<int16_t>(f + guitarOpenString[s]);
        for (int s = 0; s < 4; ++s) bassFretKeyRow[f][s] = static_cast<int16_t>(f + 5 * s + 7);
        // Distance and length are both negative, so the fraction is positive: fret 12 gives -16.98
        // / -34.7, about 0.489.
        guitarFretPosition[f] = guitarFretDistance[f] / -34.7f;
        bassFretPosition[f] = bassFretDistance[f] / -46.081f;
    }
    for (int p = 0; p < 18; ++p)
        for (int s = 0; s < 4; ++s) {
            violinPositionKeyRow[p][s] = static_cast<int16_t>(p + 7 * s + 34);
            violaPositionKeyRow[p][s] = static_cast<int16_t>(p + violaOpenString[s]);
        }
    for (int p = 0; p < 28; ++p)
        for (int s = 0; s < 4; ++s) celloPositionKeyRow[p][s] = static_cast<int16_t>(p + 7 * s + 15);
    for (int p = 0; p < 49; ++p)
        for (int s = 0; s < 4; ++s) doubleBassPositionKeyRow[p][s] = static_cast<int16_t>(p + 5 * s + 7);

    float along = 0.0f;
    float step = 0.0525f;
    for (float& offset : doubleBassFingerOffset) {
        // Stored before the advance, so position 0 stays at 0; then come 0.042 and 0.0819, each
        // step 5% shorter than the last.
        offset = along * 0.8f;
        along += step;
        step *= 0.95f;
    }

    for (int i = 0; i < 7; ++i) {
        // Every cymbalZ is below 24, so the divisor is negative and never zero, and a cymbal at
        // negative x gets a positive yaw: the first is atan(-2.1 / -37.86), about 3.2 degrees.
        cymbalYaw[i] = static_cast<float>(std::atan(static_cast<double>(cymbalX[i]) / (cymbalZ[i] - 24.0f)) * 57.29578);
        cymbalBaseTilt[i] = 20.0f;
    }

    float width = 0.0f;
    for (int16_t keyClass : keyClassOfKey) width += keyClassAdvance[keyClass];
    keyboardHalfWidth = width / 2.0f;
    for (int c = 0; c < 13; ++c) {
        // Row c belongs to key class c + 1, while keyClassAdvance is indexed by the class itself.
        keyOffsetAndBackScale[c][0] = keyOffsets[c][0];
        keyOffsetAndBackScale[c][1] = keyOffsets[c][1];
    }

    // vibrationTickStep stores a phase only when the step moves, on every second tick, so the
    // phase of step 0 has to be set here.
    vibrationPhase.store(kVibrationSequence[0], std::memory_order_relaxed);
    vibrationStep.store(0, std::memory_order_relaxed);
    vibrationHalfTick.store(0, std::memory_order_relaxed);
}
