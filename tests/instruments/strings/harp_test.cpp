// The harp: which string each note sounds (sharps on the string below, notes 24 to 103 only),
// the red C and blue F strings, a string sounding from its note's start until its hold runs out,
// and the harp hiding after its silence.
#include <gtest/gtest.h>

#include <vector>

#include "player/core/countdown.h"
#include "player/core/harp_strings.h"
#include "player/core/tick_state.h"
#include "player/instruments/models.h"
#include "player/instruments/strings/harp.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"

namespace {
std::vector<int> soundingStrings(int harp) {
    std::vector<int> strings;
    for (int r = 0; r < kHarpStrings; ++r)
        if (harpStrings[harp].hold[r].load() > 0) strings.push_back(r);
    return strings;
}

// Notes 23 and 104 never reach the harp; 24 and 103 sound its lowest and highest strings; C4 and
// C sharp 4 share the red string 21; F4 sounds the blue string 24. When the notes end the harp
// hides on the 1000th quiet tick.
TEST_F(InstrumentRun, HarpSoundsEachNoteOnItsStringThenHides) {
    std::vector<SongNote> notes;
    for (int note : {23, 24, 60, 61, 65, 103, 104}) notes.push_back({480, 240, 0, note, 100});
    play(songOf({{0, 46}}, notes));
    ASSERT_GE(harness->tickUntil([] { return !soundingStrings(0).empty(); }, 2000), 0);
    EXPECT_EQ(soundingStrings(0), (std::vector<int>{0, 21, 24, 46}));
    EXPECT_EQ(harpStringColour[0], HarpRed);
    EXPECT_EQ(harpStringColour[21], HarpRed);
    EXPECT_EQ(harpStringColour[24], HarpBlue);
    EXPECT_EQ(harpStringColour[46], HarpWhite);
    EXPECT_EQ(harpInstances[0].visible.load(), 1);

    ASSERT_GE(harness->tickUntil([] { return soundingStrings(0).empty(); }, 200), 0);
    harness->ticks(kIdleTicks - 2);
    EXPECT_EQ(harpInstances[0].visible.load(), 1);
    harness->tick();
    EXPECT_EQ(harpInstances[0].visible.load(), 0);
}

// A string sounds from the tick its countdown runs out, its hold running from that tick; on the
// tick the hold reaches 0 it is silent again and that tick is no longer activity.
TEST(HarpUpdate, StringSoundsUntilItsHoldRunsOut) {
    resetBandStateForTests();
    resetHarpStrings();
    ASSERT_TRUE(harpInstances.prepareNext());
    harpInstances.publishNext();
    HarpInstance& harp = harpInstances[0];
    harp.storeCountdown(21, 3, 10);
    harp.noteLength[21][3].store(25);

    lastTickTime.store(0);
    EXPECT_TRUE(updateHarps(10));
    EXPECT_EQ(harp.startCountdown[21][3].load(), 0);
    EXPECT_EQ(harp.noteLength[21][3].load(), 0);
    EXPECT_EQ(harpStrings[0].hold[21].load(), 15);
    lastTickTime.store(10);
    EXPECT_TRUE(updateHarps(20));
    EXPECT_EQ(harpStrings[0].hold[21].load(), 5);
    lastTickTime.store(20);
    EXPECT_FALSE(updateHarps(30));
    EXPECT_EQ(harpStrings[0].hold[21].load(), 0);
    EXPECT_EQ(harp.idleCountdown.load(), kIdleTicks - 1);

    resetBandStateForTests();
    resetHarpStrings();
    lastTickTime.store(0);
}

}  // namespace
