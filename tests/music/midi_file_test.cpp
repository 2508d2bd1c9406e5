// The Standard MIDI File loader and the segment dump.
#include <gtest/gtest.h>

#include <sstream>

#include "midi_bytes.h"
#include "platform/files.h"
#include "player/music/dump_segment.h"
#include "player/music/midi_file.h"

namespace {

Segment parseOk(const Bytes& bytes) {
    Segment s;
    std::string error;
    EXPECT_TRUE(parseMidiFile(bytes.data(), bytes.size(), s, error)) << error;
    return s;
}

std::string dumpOf(const Segment& s) {
    std::ostringstream out;
    dumpSegment(s, out);
    return out.str();
}

// Format 0 at 96 ticks per quarter (music time = ticks x 8), with running status, a note-on of
// velocity 0 as note-off, a controller, sysex and meta events in between.
Bytes format0Song() {
    TrackBytes t;
    t.tempo(0, 500000)
        .event(0, {0xC0, 5})                     // patch 5 on channel 0
        .event(0, {0x90, 60, 100})               // note on
        .event(0, {64, 90})                      // running status: second note on
        .event(48, {60, 0})                      // running status: velocity 0 ends key 60
        .event(0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7})  // sysex
        .event(0, {0xFF, 0x01, 0x02, 'h', 'i'})    // text
        .event(0, {64, 0})                       // running status survives the meta event
        .event(0, {0xB1, 7, 100})                // controller on channel 1
        .event(24, {0x99, 36, 127})              // drum
        .event(12, {0x89, 36, 64})               // note off
        .end(12);
    return midiFile(0, 96, {t});
}

TEST(MidiFile, Format0WithRunningStatus) {
    Segment s = parseOk(format0Song());
    EXPECT_EQ(dumpOf(s),
              "tempo 0 120.000\n"
              "patch 0 0 5\n"
              "note 0 0 60 100 384\n"
              "note 0 0 64 90 384\n"
              "note 576 9 36 127 96\n"
              "length 768\n");
    ASSERT_EQ(s.tempoMap.size(), 1u);
    // The controller is kept for the synthesizer.
    int controllers = 0;
    for (const SegmentEvent& e : s.events)
        if (e.type == SegmentEvent::Midi && e.status == 0xB1 && e.key == 7 && e.velocity == 100 && e.time == 384)
            ++controllers;
    EXPECT_EQ(controllers, 1);
}

TEST(MidiFile, RiffWrapperGivesTheSameSegment) {
    Bytes smf = format0Song();
    EXPECT_EQ(dumpOf(parseOk(riffWrap(smf))), dumpOf(parseOk(smf)));
    Bytes odd = smf;
    odd.push_back(0);   // an odd-sized data chunk with its pad byte
    EXPECT_EQ(dumpOf(parseOk(riffWrap(odd))), dumpOf(parseOk(smf)));
}

TEST(MidiFile, OverlappingNotesPairFirstInFirstOutAndOpenNotesEndWithTheTrack) {
    TrackBytes t;
    t.event(0, {0x90, 60, 10})
        .event(10, {0x90, 60, 20})
        .event(10, {0x80, 60, 0})     // ends the first (duration 20)
        .event(20, {0x80, 60, 0})     // ends the second (started at 10: duration 30)
        .event(0, {0x80, 61, 0})      // an off without an on is ignored
        .event(0, {0x90, 62, 30})     // never ended: runs to the end of the track
        .end(60);
    Segment s = parseOk(midiFile(0, 768, {t}));
    EXPECT_EQ(dumpOf(s),
              "note 0 0 60 10 20\n"
              "note 10 0 60 20 30\n"
              "note 40 0 62 30 60\n"
              "length 100\n");
}

TEST(MidiFile, Format1MergesTracksAndKeepsTheTempoMap) {
    TrackBytes conductor;
    conductor.tempo(0, 500000).tempo(480, 1000000).tempo(480, 400000).end();
    TrackBytes a, b;
    a.event(0, {0xC0, 0}).event(240, {0x90, 60, 80}).event(480, {0x80, 60, 0}).end();
    b.event(0, {0xC1, 40}).event(720, {0x91, 67, 70}).event(480, {0x91, 67, 0}).end(480);
    Segment s = parseOk(midiFile(1, 480, {conductor, a, b}));
    EXPECT_EQ(dumpOf(s),
              "tempo 0 120.000\n"
              "patch 0 0 0\n"
              "patch 0 1 40\n"
              "note 384 0 60 80 768\n"
              "tempo 768 60.000\n"
              "note 1152 1 67 70 768\n"
              "tempo 1536 150.000\n"
              "length 2688\n");
    ASSERT_EQ(s.tempoMap.size(), 3u);
    EXPECT_EQ(s.tempoMap[1].time, 768);
    EXPECT_DOUBLE_EQ(s.tempoMap[2].bpm, 150.0);
}

TEST(MidiFile, Format2PlaysTracksInTurn) {
    TrackBytes a, b;
    a.event(0, {0x90, 60, 80}).event(768, {0x80, 60, 0}).end();
    b.event(0, {0x90, 62, 80}).event(384, {0x80, 62, 0}).end();
    EXPECT_EQ(dumpOf(parseOk(midiFile(2, 768, {a, b}))),
              "note 0 0 60 80 768\n"
              "note 768 0 62 80 384\n"
              "length 1152\n");
}

TEST(MidiFile, SmpteDivisionIsRealTimeAt120Bpm) {
    // 25 frames of 40 ticks: 1000 ticks a second; half a second is one quarter at 120 bpm.
    TrackBytes t;
    t.tempo(0, 1000000)   // ignored: SMPTE time does not follow tempo
        .event(500, {0x90, 60, 80})
        .event(1000, {0x80, 60, 0})
        .end();
    uint16_t division = uint16_t((uint8_t(-25) << 8) | 40);
    EXPECT_EQ(dumpOf(parseOk(midiFile(0, division, {t}))),
              "tempo 0 120.000\n"
              "note 768 0 60 80 1536\n"
              "length 2304\n");
}

// Files with no readable header, or damaged with no readable note. (Damaged files that still hold
// notes play: see the damaged-song tests.)
TEST(MidiFile, BadFilesAreRefusedWithAReason) {
    Bytes good = format0Song();
    TrackBytes noStatus;
    noStatus.event(0, {60, 100}).end();
    TrackBytes longVarLen;
    longVarLen.event(0, {}).body = {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1};
    TrackBytes cut;
    cut.event(0, {0x90, 60});
    TrackBytes sysexPastEnd;
    sysexPastEnd.event(0, {0xF0, 0x40, 1, 2});
    TrackBytes badData;
    badData.event(0, {0x90, 60, 0x90}).end();
    TrackBytes realtime;
    realtime.event(0, {0xF8}).end();
    Bytes riffNoData{'R', 'I', 'F', 'F', 12, 0, 0, 0, 'R', 'M', 'I', 'D', 'L', 'I', 'S', 'T', 0, 0, 0, 0};
    struct Case { const char* name; Bytes bytes; } cases[] = {
        {"empty", {}},
        {"not midi", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'}},
        {"header only partly there", Bytes(good.begin(), good.begin() + 10)},
        {"format 3", midiFile(3, 96, {noStatus})},
        {"division 0", midiFile(0, 0, {noStatus})},
        {"bad smpte", midiFile(0, uint16_t((uint8_t(-23) << 8) | 4), {noStatus})},
        {"data byte without status", midiFile(0, 96, {noStatus})},
        {"five-byte delta", midiFile(0, 96, {longVarLen})},
        {"cut channel message", midiFile(0, 96, {cut})},
        {"sysex past the track", midiFile(0, 96, {sysexPastEnd})},
        {"status byte as data", midiFile(0, 96, {badData})},
        {"real-time byte", midiFile(0, 96, {realtime})},
        {"riff without data", riffNoData},
    };
    for (const Case& c : cases) {
        Segment s;
        std::string error;
        EXPECT_FALSE(parseMidiFile(c.bytes.data(), c.bytes.size(), s, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // Every prefix of a good file either parses or is refused; none reads outside its bytes
    // (checked by the sanitizer runs).
    for (size_t n = 0; n < good.size(); ++n) {
        Bytes prefix(good.begin(), good.begin() + long(n));
        Segment s;
        std::string error;
        if (!parseMidiFile(prefix.data(), prefix.size(), s, error)) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(DumpSegment, PrintsTheFileOrTheLoadersMessage) {
    std::string dir = ::testing::TempDir();
    std::string good = dir + "/dump_good.mid", bad = dir + "/dump_bad.mid";
    Bytes bytes = format0Song();
    std::string error;
    ASSERT_TRUE(writeWholeFile(good, bytes.data(), bytes.size(), error)) << error;
    ASSERT_TRUE(writeWholeFile(bad, "MThd", 4, error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(dumpSegmentMain(good, out, err), 0);
    EXPECT_EQ(out.str(), dumpOf(parseOk(bytes)));
    EXPECT_EQ(err.str(), "");
    std::ostringstream out2, err2;
    EXPECT_EQ(dumpSegmentMain(bad, out2, err2), 1);
    EXPECT_NE(err2.str().find(bad), std::string::npos);
    EXPECT_NE(err2.str().find("header"), std::string::npos);
    std::ostringstream out3, err3;
    EXPECT_EQ(dumpSegmentMain(dir + "/no_such_file.mid", out3, err3), 1);
    EXPECT_FALSE(err3.str().empty());
}

}  // namespace
