// What the finder's reader finds beside the programs: each song's parts and its playing time, the
// time checked against known answers and against the player's own song loader.
#include "finder/midi_program_reader.h"
#include "finder/song_table.h"
#include "player/music/midi_file.h"
#include "tests/finder/midi_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace midibytes;

namespace {

// Checks the playing time and the parts that the finder's reader reports for a song. Times are
// compared with hand-computed answers and with the player's own loader, so an error common to both
// still shows. Other tests cover which channels count as parts, the demo songs on disk, damaged
// input and the text form of a time. Facts accumulate in an object the caller passes in, so each
// song gets a fresh or reset one.
struct TimingCase {
    const char* name;
    Bytes song;
    double seconds;
};

std::vector<TimingCase> timingCases() {
    // A negative high byte marks SMPTE time: -25 is stored as 0xE7 for 25 frames a second, and 25
    // times 40 gives the 1000 ticks.
    const uint16_t kSmpte25x40 = uint16_t((uint8_t(-25) << 8) | 40);   // 1000 ticks a second
    // Without a tempo a quarter lasts half a second, so 1920 ticks at 480 a quarter take 4 x 0.5 =
    // 2 seconds. In the second row the first 960 ticks take 1 second and the other 960, at 250000
    // microseconds a quarter, take 0.5. In format 2 the second track's slow tempo must not stretch
    // the first: 2 x 0.5 plus 2 x 1.
    return {
        {"no tempo: 120 bpm, four quarters", songOf(1, 480, {noteTrack(1920)}), 2.0},
        {"tempo changes in the first track",
         songOf(1, 480, {events({at(0, tempo(500000)), at(960, tempo(250000)), at(0, kEndOfTrack)}), noteTrack(1920)}),
         1.0 + 0.5},
        {"the tempo in a later track", songOf(1, 480, {noteTrack(960), events({at(0, tempo(1000000)), at(0, kEndOfTrack)})}),
         2.0},
        {"the track's end after its last note",
         songOf(1, 480, {events({at(0, noteOn(0, 60)), at(960, noteOff(0, 60)), at(960, kEndOfTrack)})}), 2.0},
        {"format 0", songOf(0, 96, {events({at(0, tempo(1000000)), at(0, noteOn(0, 60)), at(192, noteOff(0, 60)),
                                            at(0, kEndOfTrack)})}),
         2.0},
        {"format 2: tracks one after another, each with its tempo",
         songOf(2, 480, {noteTrack(960), events({at(0, tempo(1000000)), at(0, noteOn(0, 62)), at(960, noteOff(0, 62)),
                                                 at(0, kEndOfTrack)})}),
         1.0 + 2.0},
        {"SMPTE time: real time, tempo changes ignored",
         songOf(1, kSmpte25x40, {events({at(0, tempo(1000000)), at(0, noteOn(0, 60)), at(2500, noteOff(0, 60)),
                                         at(0, kEndOfTrack)})}),
         2.5},
    };
}

// Uses EXPECT because a function that returns a value can't contain a fatal assertion. If parsing
// fails, the failure is recorded and the caller still gets a number.
double playerSeconds(const Bytes& song) {
    Segment segment;
    std::string error;
    EXPECT_TRUE(parseMidiFile(song.data(), song.size(), segment, error)) << error;
    return segment.seconds();
}

TEST(SongFacts, ThePlayingTimeIsThePlayersByTheTempoMap) {
    for (const TimingCase& c : timingCases()) {
        SCOPED_TRACE(c.name);
        ProgramFlags flags{};
        SongFacts facts;
        ASSERT_TRUE(readSongProgramsFromBytes(c.song.data(), c.song.size(), flags, &facts));
        EXPECT_NEAR(facts.seconds, c.seconds, 1e-9);
        EXPECT_NEAR(playerSeconds(c.song), c.seconds, 1e-9);
    }
}

TEST(SongFacts, PartsAreTheChannelsThatPlayNotesWithTheirProgramAtTheFirstNote) {
    // Channel 4 plays before any program change and so counts as program 0, the piano. Channels 6
    // and 8 play no real note and drop out, and channel 10 is a drum kit whatever its program,
    // which leaves three parts.
    const Bytes song = songOf(1, 480, {
        events({at(0, {0xC0, 56}), at(0, noteOn(0, 60)), at(10, noteOff(0, 60)), at(0, kEndOfTrack)}),
        // Channel 4's program changes after its first note: the part is named by the program it began with.
        events({at(0, noteOn(3, 60)), at(10, {0xC3, 40}), at(0, noteOff(3, 60)), at(0, kEndOfTrack)}),
        // A note-on of velocity 0 is a note-off; a program without notes is no part.
        events({at(0, {0x95, 60, 0}), at(0, {0xC7, 20}), at(0, kEndOfTrack)}),
        events({at(0, {0xC9, 5}), at(0, noteOn(9, 36)), at(10, noteOff(9, 36)), at(0, kEndOfTrack)}),
    });
    ProgramFlags flags{};
    SongFacts facts;
    ASSERT_TRUE(readSongProgramsFromBytes(song.data(), song.size(), flags, &facts));
    EXPECT_EQ(facts.partCount(), 3);
    EXPECT_EQ(partLines(facts), (std::vector<std::string>{"Channel 1: Trumpet", "Channel 4: Acoustic Grand Piano",
                                                          "Channel 10: Drum kit"}));
    SongRecord record{"a.mid", flags, true, facts};
    // The longest track lasts 10 ticks, about 0.01 seconds, which shows as 0:00.
    EXPECT_EQ(songDetailsText(record), "0:00  3 parts");
}

TEST(SongFacts, EveryDemoSongHasThePlayersLengthAndParts) {
    int songs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KORVANE_BIN_DIR)) {
        if (entry.path().extension() != ".mid") continue;
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        ProgramFlags flags{};
        SongFacts facts;
        ASSERT_TRUE(readSong(path, flags, &facts));
        Segment segment;
        std::string error;
        ASSERT_TRUE(loadMidiFile(path, segment, error)) << error;
        EXPECT_NEAR(facts.seconds, segment.seconds(), 1e-9);
        // The player's distinct note channels are the reference. Equal counts, together with every
        // one of these channels being a part, make the two sets the same.
        std::set<int> channels;
        for (const SegmentEvent& e : segment.events)
            if (e.type == SegmentEvent::Note) channels.insert(e.channel);
        EXPECT_EQ(facts.partCount(), int(channels.size()));
        for (int c : channels) EXPECT_TRUE(facts.plays(c)) << "channel index " << c;
        ++songs;
    }
    // Without a lower bound the test would pass on a folder with no songs in it.
    EXPECT_GE(songs, 10);
}

TEST(SongFacts, ADamagedSongKeepsWhatWasReadAndNoTimeForABadDivision) {
    // With no ticks to a quarter no time can be computed, so it stays 0, while the program and the
    // part are still reported.
    Bytes zeroDivision = songOf(1, 0, {events({at(0, {0xC0, 56}), at(0, noteOn(0, 60)), at(0, kEndOfTrack)})});
    ProgramFlags flags{};
    SongFacts facts;
    ASSERT_TRUE(readSongProgramsFromBytes(zeroDivision.data(), zeroDivision.size(), flags, &facts));
    EXPECT_EQ(flags[56], 1);
    EXPECT_EQ(facts.partCount(), 1);
    EXPECT_EQ(facts.seconds, 0);

    // Cut inside its note: the time runs to the last event read.
    Bytes cut = songOf(1, 480, {noteTrack(1920)});
    cut.resize(cut.size() - 6);
    // Clears the part and time of the previous song before the object is used again.
    facts = SongFacts();
    ASSERT_TRUE(readSongProgramsFromBytes(cut.data(), cut.size(), flags, &facts));
    EXPECT_NEAR(facts.seconds, playerSeconds(cut), 1e-9);
}

TEST(SongFacts, TimesReadAsMinutesAndSeconds) {
    // Rounding comes before the split into minutes, so 59.5 becomes 1:00, and hours appear from
    // 3600 on. Negative times show as zero. Huge ones stop at 1000000000 seconds, which is
    // 277777:46:40.
    struct Case { double seconds; const char* text; } cases[] = {
        {0, "0:00"}, {0.49, "0:00"}, {59.5, "1:00"}, {151, "2:31"}, {3599.4, "59:59"}, {3600, "1:00:00"},
        {-3, "0:00"}, {1e300, "277777:46:40"},
    };
    for (const Case& c : cases) EXPECT_EQ(minutesAndSeconds(c.seconds), c.text) << c.seconds;
}

}  // namespace
