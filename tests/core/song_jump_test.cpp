// Jumps, the start point and the pause, on the manual clock with the tick run by hand: after a
// jump to T the band's instances are those of a straight play at T and no countdown from before
// is left; the keys jump by 10 and 60 s and to the start; a jump past the end ends the show and
// one back from the end brings it back; the pause holds music time, countdowns and pose.
#include "player/core/song_jump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "player/core/camera.h"
#include "player/core/player_flags.h"
#include "player/core/tick_state.h"
#include "player/core/transport.h"
#include "player/music/band_state.h"
#include "player/music/midi_file.h"
#include "player/music/music_engine.h"
#include "tests/core/band_harness.h"
#include "tests/core/test_songs.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// What the note tool set up for the band: each kind's instances, their channels and extras.
struct BandSnapshot {
    std::vector<int> values;
    bool operator==(const BandSnapshot& o) const { return values == o.values; }
};

BandSnapshot snapshotBand() {
    BandSnapshot s;
    for (int c = 0; c < 16; ++c) s.values.push_back(channelKindTable[c].load(relaxed));
    for (int kind = 1; kind < kKindCount; ++kind) {
        const InstanceArrayBase* array = instanceArrayOf(kind);
        if (!array) continue;
        s.values.push_back(array->count());
        for (int c = 0; c < 16; ++c) s.values.push_back(array->channelMap[c].load(relaxed));
    }
    for (int i = 0; i < doubleBassInstances.count(); ++i) s.values.push_back(doubleBassInstances[i].bowed.load(relaxed));
    for (int i = 0; i < malletsInstances.count(); ++i) s.values.push_back(malletsInstances[i].subType.load(relaxed));
    return s;
}

::testing::AssertionResult sameBand(const BandSnapshot& a, const BandSnapshot& b) {
    if (a == b) return ::testing::AssertionSuccess();
    auto r = ::testing::AssertionFailure() << "bands differ:";
    for (size_t i = 0; i < std::max(a.values.size(), b.values.size()); ++i)
        if (i >= a.values.size() || i >= b.values.size() || a.values[i] != b.values[i])
            r << " [" << i << "]";
    return r;
}

// The drum queue's pending countdowns, sorted.
std::vector<int> pendingDrums() {
    std::vector<int> out;
    for (int r = 0; r < kDrumRows; ++r)
        for (int s = 0; s < kSlotsPerRow; ++s)
            if (int v = drumQueue.startCountdown[r][s].load(relaxed); v > 0) out.push_back(v);
    std::sort(out.begin(), out.end());
    return out;
}

// 120 bpm, 24 beats. Channel 1: piano, then guitar at beat 4 (two instances); channel 2: string
// ensemble twice (two instances); channel 3: contrabass (bowed) at beat 6; channel 4: a marimba
// only from beat 12 on. Each plays a note every beat; the kit plays on every half beat after one.
MidiSong patchSong() {
    MidiSong song;
    song.ticksPerQuarter = 480;
    MidiTrack conductor;
    conductor.tempo(0, 120.0);
    MidiTrack t;
    t.programChange(0, 0, 0);
    t.programChange(4 * 480, 0, 24);
    t.programChange(0, 1, 48);
    t.programChange(3 * 480, 1, 49);
    t.programChange(6 * 480, 2, 43);
    t.programChange(12 * 480, 3, 12);
    for (uint32_t beat = 0; beat < 24; ++beat) {
        for (int c = 0; c < 4; ++c)
            if (c != 3 || beat >= 12) t.note(beat * 480 + 10, 200, c, 50 + 5 * c, 90);
        t.note(beat * 480 + 240, 100, 9, 38, 100);
    }
    t.programChange(0, 9, 0);
    song.tracks = {conductor, t};
    return song;
}

constexpr int kLimit = 40000;

// Plays the song straight from its start until its music time reaches at; the band then.
void playStraightTo(BandHarness& h, int32_t at) {
    h.playFromStart();
    ASSERT_GE(h.tickUntil([&] { return songTimeNow() >= at; }, kLimit), 0);
}

TEST(SongJump, AJumpBuildsTheBandOfAStraightPlayAtThatMomentForwardAndBack) {
    constexpr int32_t kT = 8 * 768 + 100;
    BandSnapshot straight;
    std::vector<int> straightDrums;
    int32_t reached = 0;
    {
        BandHarness h;
        ASSERT_TRUE(h.loadSong(patchSong())) << h.error();
        playStraightTo(h, kT);
        reached = songTimeNow();
        straight = snapshotBand();
        straightDrums = pendingDrums();
    }
    ASSERT_FALSE(straightDrums.empty());
    for (int32_t from : {768, 16 * 768}) {   // a jump forward, and one back past the marimba's patch
        SCOPED_TRACE(from);
        BandHarness h;
        ASSERT_TRUE(h.loadSong(patchSong())) << h.error();
        playStraightTo(h, from);
        ASSERT_FALSE(pendingDrums().empty());
        jumpSongTo(reached);
        EXPECT_NEAR(songTimeNow(), reached, 1);
        EXPECT_NEAR(songProgress.load(), float(reached) / float(songLength.load()), 1e-6);
        EXPECT_TRUE(sameBand(snapshotBand(), straight));
        // Only the drum notes from T on are pending, each counting to its own time.
        const std::vector<int> drums = pendingDrums();
        ASSERT_EQ(drums.size(), straightDrums.size());
        for (size_t i = 0; i < drums.size(); ++i) EXPECT_NEAR(drums[i], straightDrums[i], 16) << i;
        h.ticks(400);   // two seconds
        EXPECT_TRUE(BandHarness::songPlaying());
        EXPECT_NEAR(songTimeNow(), reached + 2 * 1536, 2);
    }
}

TEST(SongJump, StartingAMinuteIntoTheDemoSongShowsTheBandOfThatMinuteFromTheFirstFrame) {
    BandSnapshot straight;
    int32_t minute = 0;
    {
        BandHarness h;
        ASSERT_TRUE(h.loadBuiltSong("rocky_1.mid")) << h.error();
        minute = songTimeAtSeconds(60);
        playStraightTo(h, minute);
        straight = snapshotBand();
    }
    BandHarness h;
    ASSERT_TRUE(h.loadBuiltSong("rocky_1.mid")) << h.error();
    cueSongStart(60);
    EXPECT_EQ(songStartPoint.load(), minute);
    EXPECT_TRUE(sameBand(snapshotBand(), straight)) << "before the opening fade";
    h.playFromStart();
    EXPECT_TRUE(BandHarness::songPlaying());
    EXPECT_TRUE(sameBand(snapshotBand(), straight)) << "when the song starts";
    EXPECT_NEAR(songTimeNow(), minute, 16);
    EXPECT_EQ(songStartPoint.load(), 0) << "space plays it again from the start";
}

TEST(SongJump, TheKeysJumpByTenAndSixtySecondsAndToTheStart) {
    BandHarness h;
    ASSERT_TRUE(h.loadSong(quarterNoteSong(200, 240, true))) << h.error();   // 100 s at 120 bpm
    h.playFromStart();
    constexpr int32_t kSecond = 1536;   // music time of a second at 120 bpm
    struct Case { int32_t from; uint8_t key; bool shift; int32_t to; };
    const Case cases[] = {
        {30 * kSecond, VK_NEXT, false, 40 * kSecond}, {30 * kSecond, VK_PRIOR, false, 20 * kSecond},
        {30 * kSecond, VK_NEXT, true, 90 * kSecond},  {70 * kSecond, VK_PRIOR, true, 10 * kSecond},
        {30 * kSecond, VK_PRIOR, true, 0},            {30 * kSecond, VK_HOME, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << int(c.key) << (c.shift ? " with Shift" : "") << " from " << c.from);
        jumpSongTo(c.from);
        if (c.shift) BandHarness::press(VK_SHIFT);
        BandHarness::press(c.key);
        h.tick();   // the clock moves a tick (about 8 units), then the key jumps from there
        BandHarness::release(VK_SHIFT);
        EXPECT_EQ(keyPressed[c.key].load(), 0) << "one jump per press";
        BandHarness::release(c.key);
        EXPECT_NEAR(songTimeNow(), c.to, c.to == 0 ? 0 : 10);
        EXPECT_NEAR(songProgress.load(), float(songTimeNow()) / float(songLength.load()), 1e-3);
        EXPECT_TRUE(BandHarness::songPlaying());
    }
}

// Several presses within one tick each count, as a quick run of key presses at a low frame rate
// gives them: the jumps add up, the pause toggles once per press.
TEST(SongJump, EveryPressWithinOneTickCounts) {
    BandHarness h;
    ASSERT_TRUE(h.loadSong(quarterNoteSong(200, 240, true))) << h.error();   // 100 s at 120 bpm
    h.playFromStart();
    constexpr int32_t kSecond = 1536;
    struct Case { int pageDowns, pageUps, pauses; int32_t to; int16_t paused; };
    const Case cases[] = {
        {4, 0, 0, 70 * kSecond, 0}, {0, 2, 0, 10 * kSecond, 0}, {3, 1, 0, 50 * kSecond, 0},
        {0, 0, 2, 30 * kSecond, 0}, {0, 0, 3, 30 * kSecond, 1}, {2, 0, 1, 50 * kSecond, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pageDowns << " Page Down, " << c.pageUps << " Page Up, " << c.pauses
                                        << " P");
        setSongPaused(false);
        jumpSongTo(30 * kSecond);
        for (int i = 0; i < c.pageDowns; ++i) BandHarness::press(VK_NEXT);
        for (int i = 0; i < c.pageUps; ++i) BandHarness::press(VK_PRIOR);
        for (int i = 0; i < c.pauses; ++i) BandHarness::press(VK_P);
        h.tick();
        for (uint8_t key : {VK_NEXT, VK_PRIOR, VK_P}) {
            BandHarness::release(key);
            EXPECT_EQ(keyPressed[key].load(), 0);
        }
        EXPECT_NEAR(songTimeNow(), c.to, 10);
        EXPECT_EQ(songPaused.load(), c.paused);
    }
    setSongPaused(false);
}

// Jumps in quick succession add up although the clock heard lags each jump a little.
TEST(SongJump, JumpsInQuickSuccessionAddUp) {
    BandHarness h;
    ASSERT_TRUE(h.loadSong(quarterNoteSong(200, 240, true))) << h.error();
    h.playFromStart();
    constexpr int32_t kSecond = 1536;
    for (int i = 0; i < 4; ++i) {
        BandHarness::press(VK_NEXT);
        h.tick();
        BandHarness::release(VK_NEXT);
    }
    EXPECT_NEAR(songTimeNow(), 40 * kSecond, 4 * 10);
}

// The opening fade, the song's end and a jump in every order: a start or jump at the end keeps
// the opening fade, never plays the song again from its start, and ends the show; a jump to the
// end during the closing fade lets it go on.
TEST(SongJump, TheOpeningFadeTheEndAndAJumpAgreeInEveryOrder) {
    struct Case {
        const char* name;
        int ticksBefore;          // ticks run before the jump (-1: --start before the first tick)
        bool duringClosingFade;   // the jump comes during the closing fade of a song that ended
    };
    const Case cases[] = {
        {"--start past the end", -1, false},
        {"Page Down past the end during the opening fade", 20, false},
        {"a jump past the end late in the opening fade", 78, false},
        {"a jump to the end during the closing fade", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BandHarness h;
        ASSERT_TRUE(h.loadSong(quarterNoteSong(8, 240, true))) << h.error();   // 4 s
        if (c.ticksBefore < 0) cueSongStart(150);
        if (c.duringClosingFade) {
            h.playFromStart();
            ASSERT_GE(h.tickUntil([] { return songEnding.load() == 1; }, kLimit), 0);
            h.ticks(20);
        } else if (c.ticksBefore > 0) {
            h.ticks(c.ticksBefore);
        }
        const float fadeBefore = fadeLevel.load();
        if (c.ticksBefore >= 0) {
            BandHarness::press(VK_SHIFT);
            BandHarness::press(VK_NEXT);
            h.tick();
            BandHarness::release(VK_SHIFT);
            BandHarness::release(VK_NEXT);
        }
        float lowest = fadeLevel.load(), afterJump = fadeLevel.load();
        bool playedAgain = false, faded = false;
        const int ticks = h.tickUntil([&] {
            playedAgain = playedAgain || songTimeNow() < songLength.load();
            lowest = std::min(lowest, fadeLevel.load());
            faded = faded || (!c.duringClosingFade && fadeLevel.load() > 0.5f && lowest == 0.0f);
            return quitFlag.load() != 0;
        }, 2000);
        ASSERT_GE(ticks, 0) << "the show ends";
        EXPECT_FALSE(playedAgain) << "the song is not played again";
        EXPECT_EQ(songProgress.load(), 1.0f);
        if (c.duringClosingFade) {
            EXPECT_GE(afterJump, fadeBefore) << "the closing fade goes on";
            EXPECT_LT(ticks, 80);
        } else {
            EXPECT_EQ(lowest, 0.0f) << "the opening fade ran its course";
            EXPECT_TRUE(faded) << "then the closing fade";
            EXPECT_GE(c.ticksBefore + ticks, 150);
        }
    }
}

TEST(SongJump, AJumpPastTheEndEndsTheShowAndAJumpBackFromTheEndBringsItBack) {
    BandHarness h;
    ASSERT_TRUE(h.loadSong(quarterNoteSong(8, 240, true))) << h.error();
    h.playFromStart();
    ASSERT_GE(h.tickUntil([] { return songEnding.load() == 1; }, kLimit), 0);
    h.ticks(20);   // into the closing fade
    ASSERT_GT(fadeLevel.load(), 0.1f);
    BandHarness::press(VK_HOME);
    h.tick();
    EXPECT_EQ(songEnding.load(), 0);
    EXPECT_TRUE(BandHarness::songPlaying());
    EXPECT_LT(songProgress.load(), 0.01f);
    h.ticks(100);
    EXPECT_EQ(fadeLevel.load(), 0.0f) << "the picture came back";
    EXPECT_EQ(quitFlag.load(), 0);
    EXPECT_GT(pendingDrums().size(), 0u) << "and the song plays again";

    // Forward past the end: the band comes to rest, the picture fades out, the show ends.
    BandHarness::press(VK_SHIFT);
    BandHarness::press(VK_NEXT);
    h.tick();
    BandHarness::release(VK_SHIFT);
    EXPECT_EQ(songProgress.load(), 1.0f);
    EXPECT_TRUE(pendingDrums().empty());
    const int ticks = h.runToQuit(1000);
    EXPECT_GT(ticks, 70);
    EXPECT_LT(ticks, 200);
}

TEST(SongJump, ThePauseHoldsMusicTimeCountdownsAndPoseThenResumesThemUnchanged) {
    BandHarness h;
    ASSERT_TRUE(h.loadSong(quarterNoteSong(16, 240, true))) << h.error();
    playStraightTo(h, 3 * 768 + 300);
    BandHarness::press(VK_P);
    h.tick();
    EXPECT_EQ(songPaused.load(), 1);
    EXPECT_TRUE(musicPerformance->paused());
    const int32_t time = BandHarness::musicTime();
    const std::vector<int> drums = pendingDrums();
    const int16_t phase = vibrationPhase.load();
    const float progress = songProgress.load();
    ASSERT_FALSE(drums.empty());
    h.ticks(300);
    EXPECT_EQ(BandHarness::musicTime(), time);
    EXPECT_EQ(pendingDrums(), drums);
    EXPECT_EQ(vibrationPhase.load(), phase);
    EXPECT_EQ(songProgress.load(), progress);
    // The Pause key resumes: every countdown goes on from where it stood.
    BandHarness::press(VK_PAUSE);
    h.tick();
    EXPECT_EQ(songPaused.load(), 0);
    const int32_t elapsed = BandHarness::musicTime() - time;
    EXPECT_LE(elapsed, 8);
    const std::vector<int> after = pendingDrums();
    ASSERT_EQ(after.size(), drums.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], drums[i] - elapsed, 1);

    // The tempo keys still work while paused.
    BandHarness::press(VK_P);
    h.tick();
    const int32_t pausedAgain = BandHarness::musicTime();
    BandHarness::press(VK_RIGHT);
    h.tick();
    BandHarness::release(VK_RIGHT);
    EXPECT_EQ(masterTempo.load(), 2.0f);
    float tempo = 0;
    musicPerformance->GetGlobalParam(GUID_PerfMasterTempo, &tempo, sizeof tempo);
    EXPECT_EQ(tempo, 2.0f);
    EXPECT_EQ(BandHarness::musicTime(), pausedAgain);
}

// Paused, the picture stands still: the camera neither glides nor cuts, and the closing fade holds.
TEST(SongJump, ThePauseHoldsTheCameraAndTheClosingFade) {
    BandHarness h;
    ASSERT_TRUE(h.loadSong(quarterNoteSong(8, 240, true))) << h.error();
    playStraightTo(h, 768);
    // A glide from view 0 to view 4 under way, in automatic mode.
    for (int i = 0; i < kPoseComponents; ++i) {
        cameraPose[i].store(viewTable[0][i]);
        glideStep[i].store((viewTable[4][i] - viewTable[0][i]) / kGlideTicks);
    }
    currentView.store(4);
    autoCamera.store(1);
    cameraArrived.store(0);
    h.ticks(10);
    BandHarness::press(VK_P);
    h.tick();
    float pose[kPoseComponents];
    for (int i = 0; i < kPoseComponents; ++i) pose[i] = cameraPose[i].load();
    const int32_t autoTicks = autoCameraTicks.load();
    h.ticks(1200);   // past the automatic camera's 1000 ticks
    for (int i = 0; i < kPoseComponents; ++i) EXPECT_EQ(cameraPose[i].load(), pose[i]) << i;
    EXPECT_EQ(currentView.load(), 4);
    EXPECT_EQ(autoCameraTicks.load(), autoTicks);
    BandHarness::press(VK_P);
    h.tick();
    EXPECT_NE(cameraPose[1].load(), pose[1]) << "the glide goes on after the pause";

    // P during the closing fade holds it; P again lets it end the show.
    ASSERT_GE(h.tickUntil([] { return songEnding.load() == 1; }, kLimit), 0);
    h.ticks(20);
    BandHarness::press(VK_P);
    h.tick();
    const float fade = fadeLevel.load();
    h.ticks(400);
    EXPECT_EQ(fadeLevel.load(), fade);
    EXPECT_EQ(quitFlag.load(), 0);
    BandHarness::press(VK_P);
    const int ticks = h.runToQuit(200);
    EXPECT_GT(ticks, 40);
    EXPECT_LT(ticks, 80);
}

TEST(SongJump, SpaceAndEscapeStillActWhilePaused) {
    BandHarness h;
    ASSERT_TRUE(h.loadSong(quarterNoteSong(16))) << h.error();
    playStraightTo(h, 768);
    setSongPaused(true);
    BandHarness::press(VK_SPACE);
    h.tick();
    BandHarness::release(VK_SPACE);
    EXPECT_FALSE(BandHarness::songPlaying()) << "stopped at once, not at a beat that never comes";
    EXPECT_EQ(songPaused.load(), 0);
    h.tick();
    BandHarness::press(VK_SPACE);
    h.tick();
    BandHarness::release(VK_SPACE);
    EXPECT_TRUE(BandHarness::songPlaying());
    setSongPaused(true);
    BandHarness::press(VK_ESCAPE);
    EXPECT_GE(h.runToQuit(200), 70);
}

}  // namespace

namespace {
// Every call that reaches the synthesizer, with the sample it came at.
class EventLog : public SynthSink {
public:
    struct Event {
        int kind, channel, a, b;
        int64_t sample;
        bool operator==(const Event& o) const {
            return kind == o.kind && channel == o.channel && a == o.a && b == o.b && sample == o.sample;
        }
    };
    std::vector<Event> events;
    int64_t frames = 0;
    void noteOn(int c, int k, int v) override { events.push_back({1, c, k, v, frames}); }
    void noteOff(int c, int k) override { events.push_back({2, c, k, 0, frames}); }
    void programChange(int c, int p) override { events.push_back({3, c, p, 0, frames}); }
    void channelMessage(int s, int d1, int d2) override { events.push_back({4, s, d1, d2, frames}); }
    void allNotesOff() override { events.push_back({5, 0, 0, 0, frames}); }
    void reset() override { events.push_back({6, 0, 0, 0, frames}); }
    void render(float*, int n) override { frames += n; }
    // The events after the last reset, timed from the first of them (the start), up to `seconds` later.
    std::vector<Event> fromReset(double seconds) const {
        std::vector<Event> out;
        auto it = std::find_if(events.rbegin(), events.rend(), [](const Event& e) { return e.kind == 6; });
        if (it == events.rend() || it == events.rbegin()) return out;
        const int64_t zero = it.base()->sample;
        for (auto e = it.base(); e != events.end() && e->sample - zero <= seconds * Performance::kSampleRate; ++e)
            out.push_back({e->kind, e->channel, e->a, e->b, e->sample - zero});
        return out;
    }
};
}  // namespace

// `korvane --start 60` and the sound of `--export-video --from 60` start the song the same way: the
// synthesizer gets the same chased state and the same events from 60 s on.
TEST(SongJump, TheLiveStartAndTheOfflineSoundFromAMinuteSendTheSameEvents) {
    EventLog live;
    {
        BandHarness h;
        ASSERT_TRUE(h.loadBuiltSong("rocky_1.mid")) << h.error();
        musicPerformance->setSynth(&live);
        cueSongStart(60);   // as the player's start-up does for --start 60
        h.playFromStart();
        h.ticks(20 * 200);
        musicPerformance->setSynth(nullptr);
    }
    // What the video's sound renders (renderSongSound with fromSeconds 60) on a performance of its own.
    EventLog offline;
    auto segment = std::make_shared<Segment>();
    std::string error;
    ASSERT_TRUE(loadMidiFile(std::string(KORVANE_BIN_DIR) + "/rocky_1.mid", *segment, error)) << error;
    Performance performance;
    performance.setSynth(&offline);
    performance.PlaySegmentFrom(segment, segment->timeAtSeconds(60));
    performance.advanceSamples(21 * Performance::kSampleRate);

    // Up to 19.5 s, and the same events up to a moment that no chord straddles by a sample.
    const auto a = live.fromReset(19.5), b = offline.fromReset(19.5);
    ASSERT_GT(a.size(), 500u);
    ASSERT_NEAR(double(a.size()), double(b.size()), 16);
    size_t compared = std::min(a.size(), b.size());
    while (compared > 0 && a[compared - 1].sample > 19.4 * Performance::kSampleRate) --compared;
    int programs = 0, controllers = 0;
    for (size_t i = 0; i < compared; ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind) << i;
        EXPECT_EQ(a[i].channel, b[i].channel) << i;
        EXPECT_EQ(a[i].a, b[i].a) << i;
        EXPECT_EQ(a[i].b, b[i].b) << i;
        EXPECT_NEAR(double(a[i].sample), double(b[i].sample), 1.0) << i;
        programs += a[i].kind == 3;
        controllers += a[i].kind == 4;
    }
    EXPECT_GT(programs, 3) << "the chased programs";
    EXPECT_GT(controllers, 3) << "the chased controllers";
}
