// The woodwinds and reeds: the fingering of each voice at its range ends and for a note folded in
// from outside the range; the shakuhachi's, shanai's and bagpipe's fingers; a puff at every
// attack of the voices that blow them; the bagpipe's bag filling and emptying and its drones.
#include <gtest/gtest.h>

#include <string>

#include "player/core/countdown.h"
#include "player/core/tick_state.h"
#include "tests/instruments/held_families.h"
#include "tests/instruments/instrument_songs.h"
#include "tests/instruments/made_records.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// The keys a voice has, as digits for a row, key 0 first.
std::string keysOf(WoodwindVoice voice, int row) {
    std::string keys;
    for (int k = 0; k < woodwindShapes[voice].keysDrawn; ++k) keys += woodwindKeyDown(voice, row, k) ? '1' : '0';
    return keys;
}

// The lowest and highest note of every voice, and a note an octave and a tone under the range,
// which takes the fingering of the tone above the lowest note.
TEST(WoodwindFingering, RangeEndsAndAFoldedNote) {
    struct Case {
        WoodwindVoice voice;
        int kind, lowest;
        const char* low;    // keys of the lowest note
        const char* high;   // keys of the highest note
    };
    const Case cases[] = {
        {WoodFlute, KindFlute, 60, "11110111011", "01011100000"},            // C4: foot C; C7
        {WoodPiccolo, KindPiccolo, 74, "111101110", "010111000"},            // D5 as the flute's D4; C8
        {WoodClarinet, KindClarinet, 50, "1011111100100", "1101011000010"},  // written E3 and C7
        {WoodOboe, KindOboe, 58, "011101111100", "001011100010"},            // B flat 3; A6
        {WoodEnglishHorn, KindEnglishHorn, 52, "011101111000", "010010010010"},   // written B3; G6
        {WoodBassoon, KindBassoon, 34, "1001111010111100", "0000100100010101"},   // B flat 1; E5
        {WoodShakuhachi, KindShakuhachi, 62, "11111", "11111"},              // D4 and D6: every hole closed
        {WoodShanai, KindShanai, 60, "1111111", "1111111"},                  // C4 and C6
    };
    for (const Case& c : cases) {
        const int rows = kWoodwindRows[c.voice];
        ASSERT_EQ(rows, kKindShapes[c.kind].rows) << c.voice;
        std::string low = c.low, high = c.high;
        EXPECT_EQ(keysOf(c.voice, 0), low) << c.voice;
        EXPECT_EQ(keysOf(c.voice, rows - 1), high) << c.voice;
        EXPECT_EQ(keyRowOf(c.kind, c.lowest - 10), 2) << c.voice;
        EXPECT_EQ(keyRowOf(c.kind, c.lowest + rows - 1 + 12), rows - 1) << c.voice;
    }
    // The piccolo fingers the flute's chart an octave lower, the English horn the oboe's a fifth up.
    for (int row = 0; row < kWoodwindRows[WoodPiccolo]; ++row)
        EXPECT_EQ(keysOf(WoodPiccolo, row), keysOf(WoodFlute, row + 2).substr(0, 9)) << row;
    for (int row = 0; row < kWoodwindRows[WoodEnglishHorn]; ++row)
        EXPECT_EQ(keysOf(WoodEnglishHorn, row), keysOf(WoodOboe, row + 1)) << row;
    // The clarinet's clarion register is its chalumeau a twelfth lower with the register key.
    for (int row = 19; row < 33; ++row) {
        std::string chalumeau = keysOf(WoodClarinet, row - 19);
        chalumeau[1] = '1';
        EXPECT_EQ(keysOf(WoodClarinet, row), chalumeau) << row;
    }
    EXPECT_FALSE(woodwindKeyDown(WoodFlute, 37, 0));
    EXPECT_FALSE(woodwindKeyDown(WoodFlute, 0, 11));
}

// Interior notes as the standard fingering charts of each instrument give them, over the keys
// the fingers close (the prefix of the voice's key string): thumb or thumb key, then the left
// hand's fingers, then the right's. Rows count from the lowest fingered note (the clarinet's
// written E3, the flute's C4, the oboe's B flat 3).
TEST(WoodwindFingering, InteriorNotesFollowTheStandardCharts) {
    struct Known {
        WoodwindVoice voice;
        int row;
        const char* note;
        const char* keys;
    };
    const Known known[] = {
        // Clarinet, written: thumb, register key, left 1-3, right 1-3. The chalumeau closes the left
        // second finger from D down, the left third from C down, the right first from B flat down.
        {WoodClarinet, 5, "A3", "10111110"},   {WoodClarinet, 6, "Bb3", "10111100"},
        {WoodClarinet, 8, "C4", "10111000"},   {WoodClarinet, 10, "D4", "10110000"},
        {WoodClarinet, 12, "E4", "10100000"},  {WoodClarinet, 13, "F4", "10000000"},
        {WoodClarinet, 14, "F#4", "00100000"},
        // The clarion: the chalumeau a twelfth lower with the register key.
        {WoodClarinet, 24, "E5", "11111110"},  {WoodClarinet, 27, "G5", "11111000"},
        {WoodClarinet, 29, "A5", "11110000"},  {WoodClarinet, 31, "B5", "11100000"},
        // Flute: thumb, left 1-3, G sharp lever, right 1-3, D sharp key.
        {WoodFlute, 2, "D4", "111101110"},     {WoodFlute, 4, "E4", "111101101"},
        {WoodFlute, 5, "F4", "111101001"},     {WoodFlute, 6, "F#4", "111100011"},
        {WoodFlute, 9, "A4", "111000001"},     {WoodFlute, 12, "C5", "010000001"},
        {WoodFlute, 14, "D5", "101101110"},    {WoodFlute, 17, "F5", "111101001"},
        // Oboe: thumb octave key, left 1-3, side octave key, right 1-3.
        {WoodOboe, 4, "D4", "01110111"},       {WoodOboe, 9, "G4", "01110000"},
        {WoodOboe, 11, "A4", "01100000"},      {WoodOboe, 16, "D5", "11110111"},
        {WoodOboe, 23, "A5", "01101000"},
    };
    for (const Known& k : known) {
        const std::string keys = keysOf(k.voice, k.row).substr(0, std::string(k.keys).size());
        EXPECT_EQ(keys, k.keys) << k.voice << " " << k.note;
    }
    // The clarinet's altissimo from C sharp 6 to F sharp 6 lifts the left first finger, its hole a
    // vent, with the thumb and the register key down.
    for (int row = 33; row <= 38; ++row) {
        EXPECT_TRUE(woodwindKeyDown(WoodClarinet, row, 0)) << row;
        EXPECT_TRUE(woodwindKeyDown(WoodClarinet, row, 1)) << row;
        EXPECT_FALSE(woodwindKeyDown(WoodClarinet, row, 2)) << row;
    }
}

// The fingers of the hole-fingered voices: the scale opens the holes from the foot up.
TEST(WoodwindFingering, ShakuhachiShanaiAndBagpipePoses) {
    struct Pose {
        WoodwindVoice voice;
        int row;
        const char* fingers;
    };
    const Pose poses[] = {
        {WoodShakuhachi, 0, "11111"},  {WoodShakuhachi, 3, "11110"},  {WoodShakuhachi, 5, "11100"},   // D, F, G
        {WoodShakuhachi, 7, "11000"},  {WoodShakuhachi, 10, "10000"}, {WoodShakuhachi, 12, "11111"},  // A, C, D5
        {WoodShanai, 0, "1111111"},    {WoodShanai, 2, "1111110"},    {WoodShanai, 7, "1110000"},     // C, D, G
        {WoodShanai, 11, "1000000"},   {WoodShanai, 23, "1000000"},                                   // B4, B5
    };
    for (const Pose& p : poses) EXPECT_EQ(keysOf(p.voice, p.row), p.fingers) << p.voice << " row " << p.row;
    struct Chanter {
        int row;
        const char* fingers;
    };
    for (const Chanter& c : {Chanter{0, "11111111"}, Chanter{2, "11111110"}, Chanter{7, "11110001"},
                             Chanter{12, "10000001"}, Chanter{14, "00000001"}}) {
        std::string fingers;
        for (int k = 0; k < kBagpipeFingers; ++k) fingers += bagpipeFingerDown(c.row, k) ? '1' : '0';
        EXPECT_EQ(fingers, c.fingers) << c.row;
    }
    EXPECT_FALSE(bagpipeFingerDown(15, 0));
}

// Direct ticks of one record with lastTickTime set by hand.
class WoodwindTicks : public ::testing::Test {
protected:
    // Records are made with makeRecord: the hooks make each one's puff rings as it is made.
    void SetUp() override { resetAll(); }
    void TearDown() override {
        resetAll();
        bandHooks = BandHooks{};
    }
    static void resetAll() {
        resetBandStateForTests();
        resetHeldFamilies();
        lastTickTime.store(0);
    }
    template <class Record>
    static void queue(InstanceArray<Record>& instances, int row, int slot, int16_t countdown, int32_t length) {
        instances[0].noteLength[row][slot].store(length);
        instances[0].storeCountdown(row, slot, countdown);
    }
    // One tick of `elapsed` music time; the clock moves on.
    template <class Update>
    bool tick(Update update, int32_t elapsed = 8) {
        lastTickTime.store(now_);
        now_ += elapsed;
        return update(now_);
    }
    int32_t now_ = 1000;
};

// The live puffs of one ring.
int livePuffs(const PuffRing& ring) {
    int live = 0;
    for (const SteamPuff& p : ring.puffs) live += p.distance.load(relaxed) > 0.0f ? 1 : 0;
    return live;
}

// A flute blows one puff at each attack, from the row of the note; a long note blows no more,
// and its puff drifts away and is gone while the note still sounds. A clarinet blows none.
TEST_F(WoodwindTicks, FluteBlowsOnePuffAtEachAttack) {
    ASSERT_TRUE(makeRecord(fluteInstances));
    queue(fluteInstances, 4, 0, 8, 2000);
    queue(fluteInstances, 9, 0, 8, 2000);
    EXPECT_TRUE(tick(updateWoodwinds<WoodFlute>));
    const PuffRing* rings = woodwindPuffs<WoodFlute>.ringsOf(0);
    ASSERT_NE(rings, nullptr);
    EXPECT_EQ(livePuffs(rings[4]), 1);
    EXPECT_EQ(livePuffs(rings[9]), 1);
    EXPECT_EQ(livePuffs(rings[5]), 0);
    for (int t = 0; t < 100; ++t) tick(updateWoodwinds<WoodFlute>);
    EXPECT_TRUE(woodwindHeld<WoodFlute>[0].sounding(4));
    EXPECT_EQ(livePuffs(rings[4]), 0);
    queue(fluteInstances, 4, 1, 8, 100);   // a new attack on the same row
    tick(updateWoodwinds<WoodFlute>);
    EXPECT_EQ(livePuffs(rings[4]), 1);

    ASSERT_TRUE(makeRecord(clarinetInstances));
    queue(clarinetInstances, 4, 0, 8, 2000);
    EXPECT_TRUE(tick(updateWoodwinds<WoodClarinet>));
    EXPECT_EQ(woodwindPuffs<WoodClarinet>.ringsOf(0), nullptr);
}

// The bag fills while the chanter sounds (full after 50 ticks) and sinks in the rest (empty 250
// ticks after the note ended); the drones quiver only while it sounds, as far as the bag is full,
// and blow puffs from their tops every third tick.
TEST_F(WoodwindTicks, BagFillsWhileTheChanterSoundsAndSinksInTheRest) {
    ASSERT_TRUE(makeRecord(bagpipeInstances));
    const BagpipeAir& air = bagpipeAir[0];
    queue(bagpipeInstances, 2, 0, 8, 8 * 120);   // sounds for 120 ticks
    EXPECT_TRUE(tick(updateBagpipes));
    EXPECT_NEAR(air.fill.load(), kBagFillStep, 1e-6f);
    float angle = droneQuiverAngle(air, 0);
    for (int t = 1; t < 50; ++t) {
        tick(updateBagpipes);
        EXPECT_NE(droneQuiverAngle(air, 0), angle) << t;
        angle = droneQuiverAngle(air, 0);
    }
    EXPECT_NEAR(air.fill.load(), 1.0f, 1e-5f);
    const PuffRing* rings = bagpipePuffs.ringsOf(0);
    ASSERT_NE(rings, nullptr);
    for (int d = 0; d < kBagpipeDrones; ++d) EXPECT_EQ(livePuffs(rings[d]), 17) << d;   // ticks 1, 4, .. 49
    while (bagpipeHeld[0].sounding(2)) tick(updateBagpipes);
    EXPECT_EQ(bagpipeHeld[0].lastRow.load(), 2);
    const float full = air.fill.load();
    EXPECT_GT(full, 0.99f);
    const float quiver = air.quiver.load();
    int ticks = 0;
    while (air.fill.load() > 0.0f && ticks < 1000) {
        EXPECT_FALSE(tick(updateBagpipes));   // sinking is no activity
        EXPECT_EQ(air.quiver.load(), quiver);
        ++ticks;
    }
    EXPECT_NEAR(ticks, 250, 1);
    EXPECT_EQ(droneQuiverAngle(air, 1), 0.0f);
    EXPECT_EQ(bagpipeInstances[0].visible.load(), 1);   // shown until its idle countdown runs out
}

// Each of the nine programs, alone, brings its instrument on stage and plays its notes, the
// second note's row becoming the last one.
class WoodwindSong : public InstrumentRun, public ::testing::WithParamInterface<HeldFamily> {};

TEST_P(WoodwindSong, ProgramAloneComesOnStageAndPlays) {
    const HeldFamily& f = GetParam();
    play(songOf({{0, f.program}}, {{480, 480, 0, f.firstNote + 5, 100}, {960, 480, 0, f.firstNote + 7, 100}}));
    ASSERT_GE(harness->tickUntil([&] { return f.hold(0, 5) > 0; }, 2000), 0);
    EXPECT_EQ(f.instances->queue(0).head->visible.load(), 1);
    ASSERT_GE(harness->tickUntil([&] { return f.hold(0, 7) > 0; }, 2000), 0);
    EXPECT_EQ(f.lastRow(0), 7);
}

INSTANTIATE_TEST_SUITE_P(Woodwinds, WoodwindSong, ::testing::ValuesIn(woodwindFamilies()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
