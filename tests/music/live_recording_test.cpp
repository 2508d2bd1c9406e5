// The recording of a live show, written as it goes: what was played, read back by the song loader,
// whole or as a crash leaves it.
#include "player/music/live_recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "player/music/midi_file.h"
#include "player/music/segment.h"

namespace fs = std::filesystem;

namespace {
TimedMessage message(double seconds, std::initializer_list<uint8_t> bytes) {
    TimedMessage m;
    m.seconds = seconds;
    m.size = int(bytes.size());
    int i = 0;
    for (uint8_t b : bytes) m.bytes[i++] = b;
    return m;
}

constexpr double kUnitsPerSecond = 768 * 2.0;   // music time at 120 beats per minute

class LiveRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of this process's own: the same tests may run at once for other worktrees.
        dir = (fs::path(::testing::TempDir()) / ("live_recording_test-" + std::to_string(getpid()))).string();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    // The file's bytes after recording messages (finished, or only flushed as a crash leaves it).
    std::vector<uint8_t> record(const std::vector<TimedMessage>& messages, bool finished = true,
                                const RecordingTimeline& timeline = {}) {
        const std::string path = dir + "/played.mid";
        std::string error;
        {
            RecordingWriter writer;
            EXPECT_TRUE(writer.open(path, error, timeline)) << error;
            for (const TimedMessage& m : messages) writer.add(m);
            if (finished)
                EXPECT_TRUE(writer.finish(error)) << error;
            else
                EXPECT_TRUE(writer.flush(error)) << error;
        }
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(readWholeFile(finished ? path : path + ".part", bytes, error)) << error;
        EXPECT_EQ(fs::exists(path + ".part"), !finished);
        return bytes;
    }
    Segment parse(const std::vector<uint8_t>& bytes) {
        Segment segment;
        std::string error;
        EXPECT_TRUE(parseMidiFile(bytes.data(), bytes.size(), segment, error)) << error;
        return segment;
    }
    Segment parse(const std::vector<TimedMessage>& messages) { return parse(record(messages)); }
    std::string dir;
};

struct Note {
    int channel, key;
    double start, end;
};
std::vector<Note> notesOf(const Segment& segment) {
    std::vector<Note> notes;
    for (const SegmentEvent& e : segment.events)
        if (e.type == SegmentEvent::Note)
            notes.push_back({e.channel, e.key, e.time / kUnitsPerSecond, (e.time + e.duration) / kUnitsPerSecond});
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
    return notes;
}

// Format 1 with a tempo track and one track of every channel, 480 ticks per quarter note; the
// notes, programs and controllers come back at their times (the first message at 0).
TEST_F(LiveRecordingTest, PlaysBackWithTheNotesProgramsAndTimesPlayed) {
    const std::vector<TimedMessage> played = {
        message(10.0, {0xC1, 40}),          message(10.25, {0x91, 67, 90}), message(10.5, {0x81, 67, 0}),
        message(10.70, {0x90, 60, 80}),     message(10.75, {0x99, 36, 120}), message(11.0, {0x90, 60, 0}),
        message(11.0, {0xE0, 0x00, 0x50}),  message(11.5, {0xB0, 7, 100}), message(11.6, {0xF8}),
    };
    const std::vector<uint8_t> bytes = record(played);
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(bytes[9], 1);                         // format 1
    EXPECT_EQ((bytes[10] << 8) | bytes[11], 2);     // tempo track, channels
    EXPECT_EQ((bytes[12] << 8) | bytes[13], 480);   // ticks per quarter note
    const Segment segment = parse(bytes);
    bool patched = false, bent = false, volume = false;
    for (const SegmentEvent& e : segment.events) {
        if (e.type == SegmentEvent::Patch) patched = e.channel == 1 && e.key == 40 && e.time == 0;
        if (e.type == SegmentEvent::Midi && (e.status & 0xF0) == 0xE0) bent = e.key == 0 && e.velocity == 0x50;
        if (e.type == SegmentEvent::Midi && (e.status & 0xF0) == 0xB0) volume = e.key == 7 && e.velocity == 100;
    }
    EXPECT_TRUE(patched && bent && volume);
    const std::vector<Note> notes = notesOf(segment);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].key, 67);
    EXPECT_NEAR(notes[0].start, 0.25, 0.0011);
    EXPECT_NEAR(notes[0].end, 0.5, 0.0011);
    EXPECT_EQ(notes[1].key, 60);
    EXPECT_NEAR(notes[1].start, 0.70, 0.0011);
    EXPECT_NEAR(notes[1].end, 1.0, 0.0011);   // a note-on of velocity 0 ends it
    EXPECT_EQ(notes[2].channel, 9);
    EXPECT_NEAR(notes[2].start, 0.75, 0.0011);
}

// A part played along with a song: at the song's times, in its ticks per quarter note and with its
// tempo map; a jump back begins a take of its own (the pedal held goes on in it), and the file a
// crash leaves plays every take so far.
TEST_F(LiveRecordingTest, AtTheSongsTimesInItsTicksAndTempoMapOneTakeAJumpBack) {
    RecordingTimeline song;
    song.songTimes = true;
    song.ticksPerQuarter = 96;
    song.tempoMap = {{0, 100.0}, {4 * 768, 150.0}};   // 4 beats of 0.6 s, then 0.4 s beats
    const std::vector<TimedMessage> played = {
        message(1.0, {0xB1, 64, 127}), message(1.0, {0x91, 60, 90}), message(1.5, {0x81, 60, 0}),
        message(3.0, {0x91, 62, 90}),  message(3.4, {0x81, 62, 0}),
        message(0.5, {0x91, 64, 90}),   // the song jumped back
        message(0.8, {0x81, 64, 0}),   message(0.9, {0xB1, 64, 0}),
    };
    for (bool finished : {true, false}) {
        SCOPED_TRACE(finished);
        const std::vector<uint8_t> bytes = record(played, finished, song);
        ASSERT_GE(bytes.size(), 14u);
        EXPECT_EQ((bytes[10] << 8) | bytes[11], 3);    // tempo track and two takes
        EXPECT_EQ((bytes[12] << 8) | bytes[13], 96);
        const Segment segment = parse(bytes);
        ASSERT_EQ(segment.tempoMap.size(), 2u);
        EXPECT_EQ(segment.tempoMap[1].time, 4 * 768);
        EXPECT_NEAR(segment.tempoMap[1].bpm, 150.0, 1e-6);
        std::vector<std::tuple<int, double, double>> notes;   // key, start and end in seconds
        std::vector<std::pair<double, int>> pedal;            // time in seconds, value
        for (const SegmentEvent& e : segment.events) {
            if (e.type == SegmentEvent::Note) {
                EXPECT_EQ(e.channel, 1);
                notes.emplace_back(e.key, segment.secondsAt(e.time), segment.secondsAt(e.time + e.duration));
            }
            if (e.type == SegmentEvent::Midi && e.key == 64) pedal.emplace_back(segment.secondsAt(e.time), e.velocity);
        }
        std::sort(notes.begin(), notes.end());
        ASSERT_EQ(notes.size(), 3u);
        const double tick = 0.6 / 96;   // the coarsest tick, at 100 beats per minute
        const double expected[3][2] = {{1.0, 1.5}, {3.0, 3.4}, {0.5, 0.8}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(std::get<1>(notes[i]), expected[i][0], tick) << i;
            EXPECT_NEAR(std::get<2>(notes[i]), expected[i][1], tick) << i;
        }
        // The first take lets the pedal go at its end; the second has it down from its first
        // message until it is let go.
        std::sort(pedal.begin(), pedal.end());
        ASSERT_EQ(pedal.size(), 4u);
        EXPECT_NEAR(pedal[0].first, 0.5, tick);
        EXPECT_EQ(pedal[0].second, 127);
        EXPECT_NEAR(pedal[1].first, 0.9, tick);
        EXPECT_EQ(pedal[1].second, 0);
        EXPECT_NEAR(pedal[2].first, 1.0, tick);
        EXPECT_EQ(pedal[2].second, 127);
        EXPECT_NEAR(pedal[3].first, 3.4, tick);
        EXPECT_EQ(pedal[3].second, 0);
    }
}

// Notes still down and a pedal still pressed when the show ends end at the last message, so that
// nothing hangs when the recording plays.
TEST_F(LiveRecordingTest, NotesAndThePedalStillDownAtTheEndAreEnded) {
    const Segment segment =
        parse({message(0, {0xB0, 64, 127}), message(0.5, {0x90, 62, 70}), message(2.0, {0x90, 65, 70})});
    int notes = 0;
    bool pedalUp = false;
    for (const SegmentEvent& e : segment.events) {
        if (e.type == SegmentEvent::Note) {
            ++notes;
            EXPECT_NEAR((e.time + e.duration) / kUnitsPerSecond, 2.0, 0.0011);
        }
        if (e.type == SegmentEvent::Midi && (e.status & 0xF0) == 0xB0 && e.key == 64 && e.velocity == 0)
            pedalUp = std::abs(e.time / kUnitsPerSecond - 2.0) < 0.0011;
    }
    EXPECT_EQ(notes, 2);
    EXPECT_TRUE(pedalUp);
}

// A note ended within the tick it began (a drum pad's instant note-off, or a key pressed, let go
// and pressed again within a millisecond) still ends there, and does not sound on to the end of
// its track; the notes come back in the order they were played.
TEST_F(LiveRecordingTest, ANoteEndedInTheTickItBeganEndsThere) {
    const Segment segment = parse({message(1.0, {0x90, 72, 100}), message(1.0002, {0x90, 72, 0}),
                                   message(1.0004, {0x90, 72, 100}), message(1.0006, {0x80, 72, 0}),
                                   message(1.0007, {0x90, 72, 90}), message(2.0, {0x80, 72, 0}),
                                   message(3.0, {0x90, 60, 80}), message(3.5, {0x80, 60, 0}),
                                   message(4.0, {0x99, 38, 110}), message(4.0, {0x89, 38, 0})});
    std::vector<Note> short72;
    int drum = 0;
    for (const Note& n : notesOf(segment)) {
        if (n.key == 72) short72.push_back(n);
        if (n.key == 38) {
            ++drum;
            EXPECT_NEAR(n.start, 3.0, 0.0011);
            EXPECT_GT(n.end, n.start) << "the last note of the recording keeps a length";
        }
    }
    ASSERT_EQ(short72.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(short72[size_t(i)].start, 0, 0.0011);
        EXPECT_GT(short72[size_t(i)].end, short72[size_t(i)].start);
        EXPECT_LT(short72[size_t(i)].end, 0.0025) << "the note sounds on";
    }
    EXPECT_NEAR(short72[2].end, 1.0, 0.0011) << "the third press is held to its own note-off";
    EXPECT_EQ(drum, 1);
}

// Messages of one tick keep the order they came in: a pedal pressed just before a note-off holds
// the note when the recording plays, as it did live; a note-off just before the pedal does not.
TEST_F(LiveRecordingTest, MessagesOfOneTickKeepTheirOrder) {
    const std::vector<uint8_t> bytes =
        record({message(0, {0x90, 60, 90}), message(0, {0x90, 64, 90}), message(0.5, {0xB0, 64, 127}),
                message(0.5, {0x80, 60, 0}), message(0.7, {0x80, 64, 0}), message(0.7, {0xB0, 64, 0})});
    // The channel track's events after the tempo track, in the file's order: status and first
    // data byte of each.
    std::vector<std::pair<int, int>> order;
    for (size_t i = 14 + 8 + 11 + 8; i + 2 < bytes.size();) {
        while (bytes[i] & 0x80) ++i;   // the delta time
        ++i;
        if (bytes[i] == 0xFF) break;
        order.push_back({bytes[i], bytes[i + 1]});
        i += 3;
    }
    const std::vector<std::pair<int, int>> played = {{0x90, 60}, {0x90, 64}, {0xB0, 64}, {0x80, 60}, {0x80, 64}, {0xB0, 64}};
    EXPECT_EQ(order, played);
}

// A crash leaves OUT.part with what was flushed: it plays (its track's length runs past the end;
// the loader reads what is there), notes still on ending with the track; a last event cut in
// half is left out.
TEST_F(LiveRecordingTest, APartFileLeftByACrashPlays) {
    std::vector<TimedMessage> played;
    for (int k = 0; k < 40; ++k) {
        played.push_back(message(0.25 * k, {0x90, uint8_t(48 + k), 80}));
        played.push_back(message(0.25 * k + 0.2, {0x80, uint8_t(48 + k), 0}));
    }
    played.push_back(message(10.0, {0x90, 90, 80}));   // still down at the crash
    std::vector<uint8_t> bytes = record(played, false);
    for (int cut : {0, 1, 2}) {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> part(bytes.begin(), bytes.end() - cut);
        const std::vector<Note> notes = notesOf(parse(part));
        ASSERT_EQ(notes.size(), cut == 0 ? 41u : 40u);
        EXPECT_NEAR(notes[39].start, 9.75, 0.0011);
        EXPECT_NEAR(notes[39].end, 9.95, 0.0011);
    }
}

// The file is made when the recording opens, so that a path that cannot be written is found
// before the show: the reason names the file, and nothing is left behind.
TEST_F(LiveRecordingTest, APathThatCannotBeWrittenIsRefusedAtOnce) {
    std::string error;
    ASSERT_TRUE(writeWholeFile(dir + "/a file", "x", 1, error)) << error;
    fs::create_directories(dir + "/locked");
    fs::permissions(dir + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        std::string path, reason;
    } cases[] = {
        {dir + "/no such folder/played.mid", "No such file or directory"},
        {dir + "/a file/played.mid", "Not a directory"},
        {dir + "/locked/played.mid", "Permission denied"},
        {dir + "/" + std::string(300, 'x') + ".mid", "File name too long"},
    };
    for (const Case& c : cases) {
        if (c.reason == "Permission denied" && geteuid() == 0) continue;   // root writes anywhere
        SCOPED_TRACE(c.path);
        RecordingWriter writer;
        error.clear();
        EXPECT_FALSE(writer.open(c.path, error));
        EXPECT_NE(error.find(c.path + ".part: " + c.reason), std::string::npos) << error;
        EXPECT_FALSE(writer.finish(error));
        std::error_code none;
        EXPECT_FALSE(fs::exists(c.path + ".part", none));
        EXPECT_FALSE(fs::exists(c.path, none));
    }
}
}  // namespace
