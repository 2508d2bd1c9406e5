#include "player/core/transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "player/core/camera.h"
#include "player/core/player_flags.h"
#include "player/core/song_jump.h"
#include "player/core/tick.h"
#include "player/music/music_engine.h"
#include "tests/core/band_harness.h"
#include "tests/core/test_songs.h"

namespace {

// Reads the tempo back from the performance, so the tests see that a step arrived there and not
// just in masterTempo. A read that leaves the 0 untouched matches none of the tempos expected
// below (1, 2 and 10).
float performanceTempo() {
    float tempo = 0;
    musicPerformance->GetGlobalParam(GUID_PerfMasterTempo, &tempo, sizeof tempo);
    return tempo;
}

TEST(TransportTest, OpeningFadeTakesAboutEightyTicksThenTheSongPlays) {
    BandHarness harness;
    ASSERT_TRUE(harness.loadSong(quarterNoteSong(4))) << harness.error();
    EXPECT_EQ(fadeLevel.load(), 1.0f);
    EXPECT_EQ(fadingIn.load(), 1);
    harness.ticks(40);
    // The level falls from 1 to 0 in even steps of about 1/80: 40 ticks bring it to 0.5, and
    // playFromStart reports the ticks that were still needed.
    EXPECT_NEAR(fadeLevel.load(), 0.5f, 0.001f);
    EXPECT_FALSE(BandHarness::songPlaying());
    int ticks = harness.playFromStart();
    EXPECT_NEAR(40 + ticks, 80, 1);
    EXPECT_EQ(fadeLevel.load(), 0.0f);
    EXPECT_TRUE(BandHarness::songPlaying());
}

// A device whose SoundFont is still loading until the test says it is loaded; nothing is rendered.
class SoundFontLoadingLate : public AudioDriver {
public:
    bool open(Performance&, std::string&) override { return true; }
    void close() override {}
    void waitUntilReady() override {
        if (!loaded.load()) waitedBeforeLoaded = true;   // a real device would block the tick here
    }
    bool ready() const override { return loaded.load(); }
    std::atomic<bool> loaded{false};
    std::atomic<bool> waitedBeforeLoaded{false};
};

TEST(TransportTest, ASoundFontStillLoadingHoldsTheSongAfterTheFadeWithoutHoldingUpTheTick) {
    auto device = std::make_unique<SoundFontLoadingLate>();
    // Taken before the move, which leaves device empty. The harness holds the object from then on,
    // so the reference is good while the harness lives.
    SoundFontLoadingLate& font = *device;
    BandHarness harness(std::move(device));
    ASSERT_TRUE(harness.loadSong(quarterNoteSong(4))) << harness.error();
    harness.ticks(200);   // well past the fade's 80 ticks
    EXPECT_EQ(fadeLevel.load(), 0.0f) << "the stage is faded in";
    EXPECT_FALSE(BandHarness::songPlaying());
    EXPECT_FALSE(font.waitedBeforeLoaded.load());
    font.loaded = true;
    harness.tick();
    EXPECT_TRUE(BandHarness::songPlaying()) << "the song starts on the first tick after the load";
    EXPECT_EQ(fadingIn.load(), 0);
    EXPECT_FALSE(font.waitedBeforeLoaded.load());
}

// A jump before the song could start (its SoundFont still loading) is not lost: the song starts
// where it went once it can be heard, and a jump past the end ends the show without playing it.
TEST(TransportTest, AJumpWhileTheSoundFontLoadsMovesWhereTheSongStarts) {
    for (bool pastTheEnd : {false, true}) {
        SCOPED_TRACE(pastTheEnd ? "past the end" : "10 s in");
        auto device = std::make_unique<SoundFontLoadingLate>();
        SoundFontLoadingLate& font = *device;
        BandHarness harness(std::move(device));
        ASSERT_TRUE(harness.loadSong(quarterNoteSong(60, 240, true))) << harness.error();   // 30 s
        harness.ticks(100);
        // Shift has to be down in the same tick as Page Down: together they jump past the end of
        // the 30 s song, while Page Down alone goes 10 s on.
        if (pastTheEnd) BandHarness::press(VK_SHIFT);
        BandHarness::press(VK_NEXT);
        harness.tick();
        BandHarness::release(VK_SHIFT);
        BandHarness::release(VK_NEXT);
        EXPECT_FALSE(BandHarness::songPlaying());
        font.loaded = true;
        harness.tick();
        if (pastTheEnd) {
            EXPECT_FALSE(BandHarness::songPlaying());
            // At least 70 ticks until the quit shows that the closing fade ran, rather than the
            // show ending at once.
            EXPECT_GE(harness.runToQuit(200), 70) << "the closing fade, then the end";
        } else {
            EXPECT_TRUE(BandHarness::songPlaying());
            // 60 quarters in 30 s are 2 a second, and at 768 units of music time to a quarter that
            // makes 1536 units a second; 10 s in is 15360.
            EXPECT_NEAR(songTimeNow(), 10 * 1536, 10);
        }
    }
}

TEST(TransportTest, EscapeDuringTheOpeningFadeIsOverriddenWhenTheFadeEnds) {
    BandHarness harness;
    ASSERT_TRUE(harness.loadSong(quarterNoteSong(16))) << harness.error();
    harness.ticks(10);
    BandHarness::press(VK_ESCAPE);
    harness.ticks(10);
    EXPECT_EQ(songEnding.load(), 1);
    BandHarness::release(VK_ESCAPE);
    harness.playFromStart();
    EXPECT_EQ(songEnding.load(), 0);
    EXPECT_TRUE(BandHarness::songPlaying());
    // Longer than the closing fade of about 80 ticks, so an Escape still in force would have set
    // quitFlag by now.
    harness.ticks(100);
    EXPECT_EQ(quitFlag.load(), 0);
    EXPECT_EQ(fadeLevel.load(), 0.0f);
}

TEST(TransportTest, EscapeWhilePlayingFadesOutAndQuitsEvenWithTheBandBusy) {
    BandHarness harness;
    bandHooks.update[kUpdateAccordion] = nullptr;
    ASSERT_TRUE(harness.loadSong(quarterNoteSong(16))) << harness.error();
    harness.playFromStart();
    harness.ticks(100);
    BandHarness::press(VK_ESCAPE);
    harness.tick();
    BandHarness::release(VK_ESCAPE);
    EXPECT_EQ(songEnding.load(), 1);
    // The tick that took the Escape is not in this count; the closing fade lasts as long as the
    // opening one.
    int ticks = harness.runToQuit(200);
    EXPECT_NEAR(ticks, 80, 1);
}

TEST(TransportTest, HeldArrowStepsTheTempoAtOnceThenEveryFiftyTicksWithinOneToTen) {
    BandHarness harness;
    BandHarness::press(VK_RIGHT);
    harness.tick();
    EXPECT_EQ(masterTempo.load(), 2.0f);
    EXPECT_EQ(performanceTempo(), 2.0f);
    // The press stepped 1 to 2 in its first tick. These 49 ticks change nothing, and the 50th
    // after that first one makes it 3.
    harness.ticks(49);
    EXPECT_EQ(masterTempo.load(), 2.0f);
    harness.tick();
    EXPECT_EQ(masterTempo.load(), 3.0f);
    // Ten more steps would lead from 3 to 13; the tempo stops at 10.
    harness.ticks(50 * 10);
    EXPECT_EQ(masterTempo.load(), 10.0f);
    EXPECT_EQ(performanceTempo(), 10.0f);
    BandHarness::release(VK_RIGHT);
    harness.tick();
    EXPECT_EQ(tempoUpRepeat.load(), 0);

    // A new press acts at once; two presses in two ticks step twice.
    BandHarness::press(VK_LEFT);
    harness.tick();
    BandHarness::release(VK_LEFT);
    // A tick with the key up is needed between the presses: it ends the first one, so the next
    // counts as new and steps at once, 10 to 9 and then 8.
    harness.tick();
    BandHarness::press(VK_LEFT);
    harness.tick();
    EXPECT_EQ(masterTempo.load(), 8.0f);
    harness.ticks(50 * 10);
    EXPECT_EQ(masterTempo.load(), 1.0f);
    EXPECT_EQ(performanceTempo(), 1.0f);
    BandHarness::release(VK_LEFT);
    harness.tick();
    BandHarness::press(VK_LEFT);  // at 1 already: sent as 1 again
    harness.tick();
    EXPECT_EQ(masterTempo.load(), 1.0f);
    // The count moved on from the 0 of a released key, so the press was taken although the tempo
    // stayed at 1.
    EXPECT_EQ(tempoDownRepeat.load(), 2);
}

TEST(TransportTest, SpaceStopsAtTheNextBeatAndRestartsFromTheBeginning) {
    BandHarness harness;
    ASSERT_TRUE(harness.loadSong(quarterNoteSong(40))) << harness.error();
    harness.playFromStart();
    harness.ticks(450);
    int32_t firstStart = playStartTime.load();
    float progressAtStop = songProgress.load();
    EXPECT_GT(progressAtStop, 0.0f);

    BandHarness::press(VK_SPACE);
    harness.tick();
    // Held: acts once only.
    int stopTicks = harness.tickUntil([] { return !BandHarness::songPlaying(); }, 150);
    // tickUntil gives a negative number if the song is still playing after 150 ticks.
    ASSERT_GE(stopTicks, 0);
    harness.ticks(150);
    EXPECT_FALSE(BandHarness::songPlaying()) << "holding space must not restart the song";
    EXPECT_NEAR(songProgress.load(), progressAtStop, 0.02f);
    BandHarness::release(VK_SPACE);
    // The tick sees the key up, which makes the next press a new one.
    harness.tick();

    BandHarness::press(VK_SPACE);
    harness.tick();
    BandHarness::release(VK_SPACE);
    EXPECT_TRUE(BandHarness::songPlaying());
    // Music time runs on while the song is stopped, so a restart gets a later start time than the
    // first.
    EXPECT_GT(playStartTime.load(), firstStart);
    harness.ticks(20);
    // Progress goes on from the new start: it was not recomputed back to zero, it grows from the
    // new start time.
    float expected = static_cast<float>(BandHarness::musicTime() - playStartTime.load()) / songLength.load();
    EXPECT_NEAR(songProgress.load(), expected, 0.01f);
}

TEST(TransportTest, ViewKeysAreHandledByTheTick) {
    BandHarness harness;
    BandHarness::press('6');
    harness.tick();
    EXPECT_EQ(currentView.load(), 10);
    // The tick clears the key itself, although the test never releases it.
    EXPECT_EQ(keyDown['6'].load(), 0);
}

}  // namespace
