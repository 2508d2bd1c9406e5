// The demo songs: every file korvane-compose writes loads with the player's MIDI loader, and the
// demo song brings every instrument kind of the stage on during its course.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "player/music/band_state.h"
#include "player/music/midi_file.h"
#include "player/music/note_tool.h"
#include "tools/compose/composer.h"
#include "tools/compose/stress_songs.h"

namespace {

std::string songPath(const std::string& name) { return std::string(KORVANE_BIN_DIR) + "/" + name; }

// The program a channel had at time t (-1 before any program change).
int programAt(const Segment& song, int channel, MUSIC_TIME t) {
    int program = -1;
    for (const SegmentEvent& e : song.events) {
        if (e.time > t) break;
        if (e.type == SegmentEvent::Patch && e.channel == channel) program = e.key;
    }
    return program;
}

TEST(DemoSongs, EveryWrittenSongLoadsAndEachPlayingChannelHasAProgram) {
    for (const Song& s : allSongs()) {
        SCOPED_TRACE(s.fileName);
        Segment song;
        std::string error;
        ASSERT_TRUE(loadMidiFile(songPath(s.fileName), song, error)) << error;
        int notes = 0;
        for (const SegmentEvent& e : song.events) {
            if (e.type != SegmentEvent::Note) continue;
            ++notes;
            EXPECT_GT(e.duration, 0);
            // The stage shows nothing for a channel without a program change, the drum kit included.
            ASSERT_GE(programAt(song, e.channel, e.time), 0) << "channel " << int(e.channel) << " plays before its program";
        }
        EXPECT_GT(notes, 0);
    }
}

TEST(DemoSongs, RockyBringsEveryKindOnStageWithNotesItTakes) {
    Segment song;
    std::string error;
    ASSERT_TRUE(loadMidiFile(songPath("rocky_1.mid"), song, error)) << error;
    std::set<int> kindsPlayed;
    for (const SegmentEvent& e : song.events) {
        if (e.type != SegmentEvent::Note) continue;
        const int kind = e.channel == 9 ? int(KindDrumKit) : programToKind[programAt(song, e.channel, e.time)];
        if (kind != KindNone && keyRowOf(kind, e.key) >= 0) kindsPlayed.insert(kind);
    }
    for (int kind = 1; kind < kKindCount; ++kind) {
        if (kKindShapes[kind].rule == RowRule::None) continue;   // a kind not shown yet
        EXPECT_TRUE(kindsPlayed.count(kind)) << "kind " << kind << " never plays";
    }

    const double seconds = song.seconds();
    EXPECT_GE(seconds, 120.0);
    EXPECT_LE(seconds, 180.0);
}

TEST(DemoSongs, TempoSongChangesTempoAtLeastTwice) {
    Segment song;
    std::string error;
    ASSERT_TRUE(loadMidiFile(songPath("test_tempo_change.mid"), song, error)) << error;
    std::set<double> distinct;
    for (const TempoPoint& p : song.tempoMap) distinct.insert(p.bpm);
    EXPECT_GE(distinct.size(), 3u);
}

TEST(DemoSongs, MalformedSongDefinitionsAreRefusedWithTheirPlace) {
    struct Case { const char* chord; const char* melody; const char* expected; };
    const Case cases[] = {
        {"H", "A4:w", "bad chord 'H'"},
        {"Am", "A4:x", "bad melody token 'A4:x'"},
        {"Am", "A4:q", "does not fill whole bars"},
        {"Am", "Q4:w", "bad melody token 'Q4:w'"},
    };
    for (const Case& c : cases) {
        Song s;
        s.fileName = "bad.mid";
        Section section;
        section.name = "broken";
        section.chords = {c.chord};
        section.melody = c.melody;
        Part p;
        p.role = Role::Melody;
        section.parts = {p};
        s.sections = {section};
        MidiSong midi;
        std::string error;
        EXPECT_FALSE(arrangeSong(s, midi, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find("broken"), std::string::npos) << error;
    }
}

// The soak's stress songs load with the player's loader and push what they promise: every one of
// the 128 programs, 300 patch changes on one channel, and chords at 300 beats per minute.
TEST(StressSongs, LoadAndReachTheirLimits) {
    for (const StressSong& stress : stressSongs()) {
        SCOPED_TRACE(stress.fileName);
        const std::vector<uint8_t> bytes = serialiseMidi(stress.midi);
        Segment song;
        std::string error;
        ASSERT_TRUE(parseMidiFile(bytes.data(), bytes.size(), song, error)) << error;
        std::set<int> programs;
        int patches = 0, notes = 0;
        for (const SegmentEvent& e : song.events) {
            if (e.type == SegmentEvent::Patch) {
                ++patches;
                programs.insert(e.key);
            }
            if (e.type == SegmentEvent::Note) ++notes;
        }
        EXPECT_GT(notes, 0);
        if (stress.fileName == "stress_all_programs.mid") {
            EXPECT_EQ(programs.size(), 128u);
        }
        if (stress.fileName == "stress_300_patches.mid") {
            EXPECT_EQ(patches, 300);
        }
        if (stress.fileName == "stress_dense_300bpm.mid") {
            ASSERT_FALSE(song.tempoMap.empty());
            EXPECT_EQ(song.tempoMap.front().bpm, 300.0);
            EXPECT_GT(notes, 60000);
        }
    }
}

}  // namespace
