// A jump with the whole band's updates: the instruments on stage after a jump to T are those a
// straight play shows at T, each hiding when it would have hidden.
#include <gtest/gtest.h>

#include <vector>

#include "player/core/song_jump.h"
#include "player/instruments/instrument_hooks.h"
#include "player/music/band_state.h"
#include "player/music/music_engine.h"
#include "tests/core/band_harness.h"
#include "tools/compose/midi_writer.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// What is on stage: for each kind's instance of each channel, whether it shows and its idle
// countdown; and whether the drum kit shows.
struct Shown {
    int kind, channel, visible, idle;
};
std::vector<Shown> shownBand() {
    std::vector<Shown> out;
    for (int kind = 1; kind < kKindCount; ++kind) {
        if (kind == KindMutedTrumpet) continue;   // shares the trumpets' array
        InstanceArrayBase* array = instanceArrayOf(kind);
        if (!array) continue;
        for (int c = 0; c < 16; ++c) {
            const int i = array->channelMap[c].load(relaxed);
            if (i < 0 || i >= array->count()) continue;
            const InstanceHead* head = array->queue(i).head;
            out.push_back({kind, c, head->visible.load(relaxed), head->idleCountdown.load(relaxed)});
        }
    }
    out.push_back({KindDrumKit, -1, drumKitShown.load(relaxed), 0});
    return out;
}

// The same instruments show, with idle countdowns within a few ticks (a hold ends a little before
// its note's end).
void expectSameShown(const std::vector<Shown>& jumped, const std::vector<Shown>& straight) {
    ASSERT_EQ(jumped.size(), straight.size());
    int shown = 0, hidden = 0;
    for (size_t i = 0; i < jumped.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "kind " << jumped[i].kind << " channel " << jumped[i].channel);
        EXPECT_EQ(jumped[i].visible, straight[i].visible);
        if (jumped[i].visible == 1 && straight[i].visible == 1 && jumped[i].channel >= 0)
            EXPECT_NEAR(jumped[i].idle, straight[i].idle, 40);
        (straight[i].visible == 1 ? shown : hidden)++;
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(hidden, 0) << "a case where some instrument is hidden";
}

constexpr int kLimit = 40000;

void playStraightTo(BandHarness& h, int32_t at) {
    h.playFromStart();
    ASSERT_GE(h.tickUntil([&] { return songTimeNow() >= at; }, kLimit), 0);
}

// 120 bpm, 24 beats. Channel 0: piano on beats 0 to 3; channel 1: strings on every beat; channel 2:
// a guitar patched at the start that plays only from beat 20 on; the kit on beats 0 to 9.
MidiSong quietSpellsSong() {
    MidiSong song;
    song.ticksPerQuarter = 480;
    MidiTrack conductor;
    conductor.tempo(0, 120.0);
    MidiTrack t;
    t.programChange(0, 0, 0);
    t.programChange(0, 1, 48);
    t.programChange(0, 2, 24);
    t.programChange(0, 9, 0);
    for (uint32_t beat = 0; beat < 24; ++beat) {
        if (beat < 4) t.note(beat * 480 + 10, 200, 0, 60, 90);
        t.note(beat * 480 + 10, 200, 1, 64, 90);
        if (beat >= 20) t.note(beat * 480 + 10, 200, 2, 52, 90);
        if (beat < 10) t.note(beat * 480 + 240, 100, 9, 38, 100);
    }
    song.tracks = {conductor, t};
    return song;
}

TEST(SongJumpBand, AJumpShowsTheInstrumentsAStraightPlayShowsThen) {
    installInstrumentHooks();
    // 3 s: the piano quiet for one second; 8 s: the piano long quiet, the kit for three seconds,
    // the guitar not played yet; 11 s: the kit long quiet, the guitar playing.
    for (int beat : {6, 16, 22}) {
        SCOPED_TRACE(testing::Message() << "beat " << beat);
        std::vector<Shown> straight;
        int32_t reached = 0;
        {
            BandHarness h;
            ASSERT_TRUE(h.loadSong(quietSpellsSong())) << h.error();
            playStraightTo(h, beat * 768);
            reached = songTimeNow();
            straight = shownBand();
        }
        BandHarness h;
        ASSERT_TRUE(h.loadSong(quietSpellsSong())) << h.error();
        playStraightTo(h, 768);
        jumpSongTo(reached);
        h.tick();   // the notes from T on are queued, as the straight play's were
        expectSameShown(shownBand(), straight);
    }
}

TEST(SongJumpBand, JumpsInTheDemoSongShowTheInstrumentsOfThatMoment) {
    installInstrumentHooks();
    for (double seconds : {30.0, 61.0, 92.0}) {
        SCOPED_TRACE(testing::Message() << seconds << " s");
        std::vector<Shown> straight;
        int32_t reached = 0;
        {
            BandHarness h;
            ASSERT_TRUE(h.loadBuiltSong("rocky_1.mid")) << h.error();
            playStraightTo(h, songTimeAtSeconds(seconds));
            reached = songTimeNow();
            straight = shownBand();
        }
        BandHarness h;
        ASSERT_TRUE(h.loadBuiltSong("rocky_1.mid")) << h.error();
        playStraightTo(h, songTimeAtSeconds(1));
        jumpSongTo(reached);
        h.tick();
        expectSameShown(shownBand(), straight);
    }
}
}  // namespace
