// The saxophones: every key row's fingering as the copy of a sounding note shows it, and the
// resting copy keeping the last note's fingering; the four voices' shapes.
#include <gtest/gtest.h>

#include <string>

#include "tests/instruments/held_families.h"
#include "tests/instruments/instrument_songs.h"

namespace {

// Keys 0..19 down ('1') for rows 0..32, the lowest note first.
const char* const kExpectedFingering[kSaxRows] = {
    "00010110001000110101",
    "00010110010000110101",
    "00010110000000110101",
    "00010110100000110101",
    "00010110000000110100",
    "00010110000000110110",
    "00010110000000110000",
    "00010110000000100000",
    "00010110000000010000",
    "00010110000000000000",
    "00010111000000000000",
    "00010100000000000000",
    "00010100000001000000",
    "00010000000000000000",
    "00000100000000000000",
    "00000000000000000000",
    "00010110000000110100",
    "00010110000000110110",
    "00010110000000110000",
    "00010110000000100000",
    "00010110000000010000",
    "00010110000000000000",
    "00010111000000000000",
    "00010100000000000000",
    "00010100000001000000",
    "00010000000000000000",
    "00000100000000000000",
    "00000000000000000000",
    "01000000000000000000",
    "11000000000000000000",
    "11000000000100000000",
    "11100000000100000000",
    "00000100000000000000",
};

std::string keysOf(int row) {
    std::string keys;
    for (int k = 0; k < 20; ++k) keys += saxKeyDown(row, k) ? '1' : '0';
    return keys;
}

// An alto plays its 33 notes from the lowest up, one after another: each sounding copy stands at
// its own row with that row's keys down; after the last note the resting copy keeps its keys.
TEST_F(InstrumentRun, SaxophoneShowsTheFingeringOfEveryRow) {
    std::vector<SongNote> notes;
    for (int row = 0; row < kSaxRows; ++row) notes.push_back({uint32_t(480 + 240 * row), 200, 0, 49 + row, 100});
    play(songOf({{0, 65}}, notes));
    auto copies = [] {
        std::vector<SoundingCopy> out;
        forEachSoundingCopy(altoSaxInstances, saxHeld[SaxAlto], [&](const SoundingCopy& c) { out.push_back(c); });
        return out;
    };
    for (int row = 0; row < kSaxRows; ++row) {
        ASSERT_GE(harness->tickUntil([&] {
            const auto now = copies();
            return now.size() == 1 && !now[0].resting && now[0].row == row;
        }, 2000), 0) << "row " << row;
        EXPECT_EQ(keysOf(copies()[0].row), kExpectedFingering[row]) << "row " << row;
    }
    ASSERT_GE(harness->tickUntil([&] { return copies()[0].resting; }, 2000), 0);
    EXPECT_EQ(keysOf(copies()[0].row), kExpectedFingering[kSaxRows - 1]);
}

// The baritone stands at one and a half times the alto's size with its bell 10 units below the
// body's origin instead of 22; the soprano leans forward, the others back.
TEST(SaxophoneShapes, BaritoneIsTheLargestWithTheHighestBell) {
    EXPECT_EQ(saxShapes[SaxBaritone].scale, 1.5f * saxShapes[SaxAlto].scale);
    EXPECT_EQ(saxShapes[SaxBaritone].bellDrop, -10.0f);
    for (SaxVoice v : {SaxAlto, SaxSoprano, SaxTenor}) EXPECT_EQ(saxShapes[v].bellDrop, -22.0f);
    EXPECT_LT(saxShapes[SaxSoprano].tilt, 0.0f);
}

}  // namespace
