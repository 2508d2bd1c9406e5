// The loop between two marks, on the manual clock with the tick run by hand: over 20 s of show the
// song stays between the marks, each wrap lands on A and leaves the synthesizer as a straight play
// leaves it at A, through the speed keys and the pause; the keys set the marks and end the loop; a
// loop up to the song's end wraps instead of ending the show. A recording's time runs on through
// the wraps.
#include "player/core/song_loop.h"

#include <gtest/gtest.h>

#include "player/core/player_flags.h"
#include "player/core/song_jump.h"
#include "player/music/music_engine.h"
#include "tests/core/band_harness.h"
#include "tests/music/model_synth.h"
#include "tools/compose/midi_writer.h"

namespace {
constexpr int32_t kSecond = 1536;                 // music time of a second at 120 bpm
constexpr int32_t kA = 2 * kSecond, kB = 4 * kSecond;
constexpr double kUnitsPerTick = kSecond * 0.005;   // at master tempo 1

// 120 bpm, 8 s. Channel 1 plays a short note on every beat, channel 2 another just after it; no
// note sounds across 2 s. Programs, controllers and bends change before 2 s and between 2 and 4 s,
// so that a wrap that kept anything of 4 s, or missed anything before 2 s, shows.
MidiSong stateSong() {
    MidiSong song;
    song.ticksPerQuarter = 480;   // 960 ticks a second
    MidiTrack conductor;
    conductor.tempo(0, 120.0);
    MidiTrack t;
    t.programChange(0, 1, 48);
    t.controlChange(0, 0, 7, 90);
    t.message(480, {0xE1, 0, 30}, 3);
    t.programChange(960, 0, 5);
    t.controlChange(1440, 0, 10, 20);
    t.message(2400, {0xE1, 0, 80}, 3);
    t.programChange(2880, 0, 24);
    t.controlChange(3360, 0, 10, 100);
    t.controlChange(3360, 1, 64, 127);
    for (uint32_t beat = 0; beat < 16; ++beat) {
        t.note(beat * 480 + 60, 120, 0, 60, 100);
        t.note(beat * 480 + 30, 200, 1, 67, 90);
    }
    song.tracks = {conductor, t};
    return song;
}

// The synthesizer's channels as a straight play leaves them at 2 s.
std::array<ModelSynth::Channel, 16> straightStateAtA() {
    ModelSynth synth;
    BandHarness h;
    EXPECT_TRUE(h.loadSong(stateSong())) << h.error();
    musicPerformance->setSynth(&synth);
    h.playFromStart();
    EXPECT_GE(h.tickUntil([] { return songTimeNow() >= kA; }, 4000), 0);
    return synth.channels;
}

bool sameChannels(const std::array<ModelSynth::Channel, 16>& a, const std::array<ModelSynth::Channel, 16>& b) {
    for (size_t c = 0; c < 16; ++c)
        if (!(a[c] == b[c])) return false;
    return true;
}

// The song's time as a recording played along takes it: each pass after the last.
double recordingSeconds() {
    const SongCourse course = songCourseNow();
    return course.seconds + course.passSeconds;
}

void tap(BandHarness& h, uint8_t key) {
    BandHarness::press(key);
    h.tick();
    BandHarness::release(key);
}

TEST(SongLoop, TwentySecondsOfALoopFromTwoToFourSecondsThroughTheSpeedKeysAndThePause) {
    const auto atA = straightStateAtA();
    ModelSynth synth;
    BandHarness h;
    ASSERT_TRUE(h.loadSong(stateSong())) << h.error();
    musicPerformance->setSynth(&synth);
    ASSERT_TRUE(cueSongLoop(2.0, 4.0));
    EXPECT_EQ(loopStartMark.load(), kA);
    EXPECT_EQ(loopEndMark.load(), kB);
    ASSERT_GE(h.playFromStart(), 0);
    ASSERT_TRUE(BandHarness::songPlaying());
    EXPECT_EQ(songTimeNow(), kA) << "the show starts at A";

    int wraps = 0, checkedStates = 0;
    int32_t before = songTimeNow();
    double recordedBefore = recordingSeconds();
    EXPECT_NEAR(recordedBefore, 2.0, 1e-3);
    bool checkStateNextTick = false;
    for (int tick = 0; tick < 4000; ++tick) {   // 20 s of show
        if (tick == 1000) BandHarness::press(VK_RIGHT);    // twice the speed from 5 s on
        if (tick == 1001) BandHarness::release(VK_RIGHT);
        if (tick == 2000 || tick == 2400) tap(h, VK_P);    // paused for 2 s from 10 s on
        h.tick();
        const int32_t now = songTimeNow();
        SCOPED_TRACE(testing::Message() << "tick " << tick << " song time " << now);
        ASSERT_GE(now, kA);
        ASSERT_LT(now, kB);
        const double tickUnits = kUnitsPerTick * masterTempo.load();
        if (checkStateNextTick) {
            // The wrap's reset and chase reached the synthesizer with this tick's sound: it holds
            // what a straight play holds at A, and nothing of before the wrap still sounds.
            EXPECT_TRUE(sameChannels(synth.channels, atA));
            EXPECT_TRUE(synth.sounding.empty());
            ++checkedStates;
            checkStateNextTick = false;
        }
        if (now < before) {
            ++wraps;
            EXPECT_NEAR(now, kA, tickUnits) << "the wrap lands at A";
            EXPECT_GE(before, kB - tickUnits - 1) << "the song played up to B";
            checkStateNextTick = true;
        }
        // A recording's time runs on through every wrap: each pass follows the last.
        const double recorded = recordingSeconds();
        EXPECT_GE(recorded, recordedBefore - 1e-9);
        EXPECT_LE(recorded - recordedBefore, 0.005 * masterTempo.load() + 1e-3);
        recordedBefore = recorded;
        if (tick > 2000 && tick < 2400) {
            EXPECT_EQ(now, before) << "paused, the song time stands still";
        }
        before = now;
    }
    // 5 s at speed 1 and 13 s at speed 2, a loop of 2 s of the song: 2 wraps, then 13.
    EXPECT_GE(wraps, 14);
    EXPECT_LE(wraps, 16);
    EXPECT_EQ(checkedStates, wraps);
    EXPECT_NEAR(recordingSeconds(), 2.0 + 5 + 2 * 13, 0.02) << "the passes, one after another";
    EXPECT_EQ(quitFlag.load(), 0);
    setSongPaused(false);
}

TEST(SongLoop, TheKeysSetTheMarksAndEndTheLoop) {
    BandHarness h;
    ASSERT_TRUE(h.loadSong(stateSong())) << h.error();
    h.playFromStart();
    h.tickUntil([] { return songTimeNow() >= kA; }, 4000);
    tap(h, VK_OEM_4);
    const int32_t a = loopStartMark.load();
    EXPECT_NEAR(a, kA, 2 * kUnitsPerTick);
    EXPECT_EQ(loopEndMark.load(), -1) << "A alone does not loop";
    h.tickUntil([] { return songTimeNow() >= kB; }, 4000);
    tap(h, VK_OEM_6);
    EXPECT_NEAR(loopEndMark.load(), kB, 2 * kUnitsPerTick);
    EXPECT_EQ(songTimeNow(), a) << "B sends the song back to A at once";
    const int32_t b = loopEndMark.load();
    int32_t highest = 0;
    for (int i = 0; i < 1000; ++i) {
        h.tick();
        highest = std::max(highest, songTimeNow());
    }
    EXPECT_LT(highest, b);
    EXPECT_GE(highest, b - 2 * kUnitsPerTick);

    // B before A is refused: the loop stays as it was.
    jumpSongTo(a - kSecond);
    tap(h, VK_OEM_6);
    EXPECT_EQ(loopEndMark.load(), b);
    EXPECT_EQ(loopStartMark.load(), a);

    // A jump past B leaves the song playing on there.
    jumpSongTo(b + kSecond / 2);
    h.ticks(100);
    EXPECT_GT(songTimeNow(), b + kSecond / 2);

    // Backslash ends the loop: the song plays through B.
    jumpSongTo(a);
    tap(h, VK_OEM_5);
    EXPECT_EQ(loopStartMark.load(), -1);
    EXPECT_EQ(loopEndMark.load(), -1);
    h.ticks(600);
    EXPECT_GT(songTimeNow(), b + kSecond);

    // With no A, B loops from the song's start; A set after B ends the loop.
    tap(h, VK_OEM_6);
    EXPECT_EQ(loopStartMark.load(), 0);
    EXPECT_EQ(songTimeNow(), 0);
    h.ticks(100);
    jumpSongTo(loopEndMark.load() - kSecond / 4);   // before B: plays into it and wraps
    h.ticks(100);
    EXPECT_LT(songTimeNow(), kSecond);
    jumpSongTo(loopEndMark.load() + kSecond / 4);
    tap(h, VK_OEM_4);
    EXPECT_EQ(loopEndMark.load(), -1);
}

TEST(SongLoop, ALoopToTheSongsEndWrapsInsteadOfEndingTheShow) {
    BandHarness h;
    ASSERT_TRUE(h.loadSong(stateSong())) << h.error();
    ASSERT_TRUE(cueSongLoop(6.0, 60.0));
    EXPECT_EQ(loopEndMark.load(), songLength.load()) << "B is at most the song's end";
    h.playFromStart();
    int wraps = 0;
    int32_t before = songTimeNow();
    for (int i = 0; i < 2000; ++i) {
        h.tick();
        if (songTimeNow() < before) ++wraps;
        before = songTimeNow();
        ASSERT_GE(before, 6 * kSecond);
    }
    EXPECT_GE(wraps, 3);
    EXPECT_EQ(songEnding.load(), 0);
    EXPECT_EQ(fadeLevel.load(), 0.0f) << "the picture stays";
    EXPECT_EQ(quitFlag.load(), 0);
    EXPECT_FALSE(cueSongLoop(60.0, 70.0)) << "a loop after the song's end";
}

}  // namespace
