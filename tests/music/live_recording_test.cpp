// The recording of a live show: what was played, read back by the song loader.
#include "player/music/live_recording.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "player/music/midi_file.h"
#include "player/music/segment.h"

namespace {
TimedMessage message(double seconds, std::initializer_list<uint8_t> bytes) {
    TimedMessage m;
    m.seconds = seconds;
    m.size = int(bytes.size());
    int i = 0;
    for (uint8_t b : bytes) m.bytes[i++] = b;
    return m;
}

Segment parse(const std::vector<TimedMessage>& messages) {
    const std::vector<uint8_t> bytes = serialiseMidi(recordingOf(messages));
    Segment segment;
    std::string error;
    EXPECT_TRUE(parseMidiFile(bytes.data(), bytes.size(), segment, error)) << error;
    return segment;
}

constexpr double kUnitsPerSecond = 768 * 2.0;   // music time at 120 beats per minute

// Format 1 with a tempo track and one track per channel used, 480 ticks per quarter note; the
// notes, programs and controllers come back at their times (the first message at 0), whatever
// order two ports' messages arrived in.
TEST(LiveRecording, PlaysBackWithTheNotesProgramsAndTimesPlayed) {
    const std::vector<TimedMessage> played = {
        message(10.0, {0xC1, 40}),          message(10.25, {0x91, 67, 90}), message(10.5, {0x81, 67, 0}),
        message(10.75, {0x99, 36, 120}),    message(10.70, {0x90, 60, 80}), message(11.0, {0x90, 60, 0}),
        message(11.0, {0xE0, 0x00, 0x50}),  message(11.5, {0xB0, 7, 100}),
    };
    const std::vector<uint8_t> bytes = serialiseMidi(recordingOf(played));
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(bytes[9], 1);                         // format 1
    EXPECT_EQ((bytes[10] << 8) | bytes[11], 4);     // tempo track, channels 1, 2 and 10
    EXPECT_EQ((bytes[12] << 8) | bytes[13], 480);   // ticks per quarter note
    const Segment segment = parse(played);
    struct Note {
        int channel, key;
        double start, end;
    };
    std::vector<Note> notes;
    bool patched = false, bent = false, volume = false;
    for (const SegmentEvent& e : segment.events) {
        if (e.type == SegmentEvent::Note)
            notes.push_back({e.channel, e.key, e.time / kUnitsPerSecond, (e.time + e.duration) / kUnitsPerSecond});
        if (e.type == SegmentEvent::Patch) patched = e.channel == 1 && e.key == 40 && e.time == 0;
        if (e.type == SegmentEvent::Midi && (e.status & 0xF0) == 0xE0) bent = e.key == 0 && e.velocity == 0x50;
        if (e.type == SegmentEvent::Midi && (e.status & 0xF0) == 0xB0) volume = e.key == 7 && e.velocity == 100;
    }
    EXPECT_TRUE(patched && bent && volume);
    ASSERT_EQ(notes.size(), 3u);
    std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
    EXPECT_EQ(notes[0].key, 67);
    EXPECT_NEAR(notes[0].start, 0.25, 0.0011);
    EXPECT_NEAR(notes[0].end, 0.5, 0.0011);
    EXPECT_EQ(notes[1].key, 60);
    EXPECT_NEAR(notes[1].start, 0.70, 0.0011);
    EXPECT_NEAR(notes[1].end, 1.0, 0.0011);   // a note-on of velocity 0 ends it
    EXPECT_EQ(notes[2].channel, 9);
    EXPECT_NEAR(notes[2].start, 0.75, 0.0011);
}

// Notes still down and a pedal still pressed when the show ends end at the last message, so that
// nothing hangs when the recording plays.
TEST(LiveRecording, NotesAndThePedalStillDownAtTheEndAreEnded) {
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

// A note ended within the tick it began (a drum pad's instant note-off, or messages that arrived
// in one burst after a stall) still ends there, and does not sound on to the end of its track.
TEST(LiveRecording, ANoteEndedInTheTickItBeganEndsThere) {
    const Segment segment = parse({message(1.0, {0x90, 72, 100}), message(1.0002, {0x90, 72, 0}),
                                   message(1.0004, {0x90, 72, 100}), message(1.0006, {0x80, 72, 0}),
                                   message(3.0, {0x90, 60, 80}), message(3.5, {0x80, 60, 0}),
                                   message(4.0, {0x99, 38, 110}), message(4.0, {0x89, 38, 0})});
    int short72 = 0, drum = 0;
    for (const SegmentEvent& e : segment.events) {
        if (e.type != SegmentEvent::Note) continue;
        const double start = e.time / kUnitsPerSecond, end = (e.time + e.duration) / kUnitsPerSecond;
        if (e.key == 72) {
            ++short72;
            EXPECT_NEAR(start, 0, 0.0011);
            EXPECT_GT(end, start);
            EXPECT_LT(end, 0.0025) << "the note sounds on";
        }
        if (e.key == 38) {
            ++drum;
            EXPECT_NEAR(start, 3.0, 0.0011);
            EXPECT_GT(end, start) << "the last note of the recording keeps a length";
        }
    }
    EXPECT_EQ(short72, 2);
    EXPECT_EQ(drum, 1);
}

// Written through OUT.part and a rename; a folder that cannot be written leaves nothing behind.
TEST(LiveRecording, WritesThroughAPartFileAndLeavesNothingOnAFailure) {
    const std::string dir = ::testing::TempDir() + "/live_recording_test";
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(writeRecording(dir + "/played.mid", {message(0, {0x90, 60, 90})}, error)) << error;
    EXPECT_TRUE(std::filesystem::exists(dir + "/played.mid"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/played.mid.part"));
    EXPECT_FALSE(writeRecording(dir + "/no such folder/played.mid", {message(0, {0x90, 60, 90})}, error));
    EXPECT_NE(error.find("no such folder/played.mid"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir + "/no such folder/played.mid.part"));
    std::filesystem::remove_all(dir);
}
}  // namespace
