// Damaged songs: the loader plays what can be read of them, says what it repaired, and refuses
// only a file with no readable header or no readable note; the finder and the player agree.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "finder/midi_program_reader.h"
#include "midi_bytes.h"
#include "platform/files.h"
#include "player/music/dump_segment.h"
#include "player/music/midi_file.h"
#include "player/music/music_engine.h"
#include "tools/damage/song_damage.h"

namespace {

// The small song every damaged fixture is made from. Format 1 at 96 ticks per quarter: a
// conductor track (tempo, a text event); track 2 with patch 5 on channel 0 and six notes, a
// marker between the second and the third, the last four in one running-status run; track 3
// with patch 40 on channel 1 and three notes.
Bytes smallSong() {
    TrackBytes conductor;
    conductor.tempo(0, 500000).event(0, {0xFF, 0x01, 20, 'd', 'a', 'm', 'a', 'g', 'e', 'd', ' ', 's', 'o', 'n', 'g',
                                          ' ', 'f', 'i', 'x', 't', 'u', 'r', 'e'}).end(96);
    TrackBytes melody;
    melody.event(0, {0xC0, 5})
        .event(0, {0x90, 60, 100}).event(48, {0x80, 60, 0})
        .event(0, {0x90, 62, 100}).event(48, {0x80, 62, 0})
        .event(0, {0xFF, 0x06, 0x04, 'h', 'a', 'l', 'f'})
        .event(0, {0x90, 64, 100}).event(48, {64, 0})   // running status from here on
        .event(0, {65, 100}).event(48, {65, 0})
        .event(0, {67, 100}).event(48, {67, 0})
        .event(0, {69, 100}).event(48, {69, 0})
        .end();
    TrackBytes bass;
    bass.event(0, {0xC1, 40})
        .event(0, {0x91, 36, 90}).event(96, {0x81, 36, 0})
        .event(0, {0x91, 38, 90}).event(96, {0x81, 38, 0})
        .event(0, {0x91, 40, 90}).event(96, {0x81, 40, 0})
        .end();
    return midiFile(1, 96, {conductor, melody, bass});
}

// A format 0 song of one track followed by a second track with one note: for damage inside
// a track that the next track outlives.
Bytes twoTracks(const TrackBytes& first) {
    TrackBytes second;
    second.event(0, {0x92, 72, 80}).event(96, {0x82, 72, 0}).end();
    return midiFile(1, 96, {first, second});
}

int noteCount(const Segment& s) {
    int n = 0;
    for (const SegmentEvent& e : s.events) n += e.type == SegmentEvent::Note;
    return n;
}

struct DamageCase {
    std::string name;
    Bytes bytes;
    int notes;              // notes that play; -1 = refused
    std::string says;       // part of the recovery line, or of the refusal
};

std::vector<DamageCase> damageCases() {
    const Bytes song = smallSong();
    std::vector<DamagedSong> made;
    std::string error;
    EXPECT_TRUE(damageSong(song, made, error)) << error;
    // What each damage of the small song (160 bytes) leaves. Byte numbers count from the file's
    // start: track 1's text event is at 29..52, track 2's data at 65..120 (its marker at 84, the
    // third note-on at 92, the running-status run from 96), track 3's chunk at 121.
    const std::map<std::string, std::pair<int, std::string>> expected = {
        {"cut-in-header", {-1, "MIDI header is truncated or has a bad length"}},
        {"cut-quarter", {-1, "track 1 cut short at byte 30; only 1 of 3 tracks present; no note could be read"}},
        {"cut-half", {2, "track 2 cut short at byte 80; only 2 of 3 tracks present"}},
        {"cut-three-quarters", {6, "track 2 cut short at byte 118; only 2 of 3 tracks present"}},
        {"cut-in-running-status", {3, "track 2 cut short at byte 97; only 2 of 3 tracks present"}},
        {"cut-in-meta", {2, "track 2 cut short at byte 85; only 2 of 3 tracks present"}},
        {"length-too-long", {9, "track 2 length runs past its end-of-track event; played"}},
        {"length-too-short", {5, "track 2 cut short at byte 93; skipped 28 damaged bytes at byte 93; played"}},
        {"track-count-high", {9, "only 3 of 6 tracks present"}},
        {"bad-status", {5, "track 2 ends at an unknown status byte 0xF4 at byte 93"}},
        {"no-end-of-track", {9, "track 2 has no end-of-track event"}},
    };
    std::vector<DamageCase> cases;
    for (const DamagedSong& d : made) {
        auto e = expected.find(d.kind);
        EXPECT_NE(e, expected.end()) << "no expectation for " << d.kind;
        if (e != expected.end()) cases.push_back({d.kind, d.bytes, e->second.first, e->second.second});
    }
    EXPECT_EQ(cases.size(), expected.size()) << "every damage is made from the small song";

    Bytes junk(100, 'j');
    junk.insert(junk.end(), song.begin(), song.end());
    Bytes riffLying = riffWrap(song);
    riffLying[4] = 0xFF;
    Bytes headerLying = song;
    headerLying[7] = 0x60;
    TrackBytes badData, longDelta, realtime, noStatus, sysexPastEnd, shortTempo;
    badData.event(0, {0x90, 60, 90}).event(96, {0x90, 60, 0x90}).event(0, {0x80, 60, 0}).end();
    longDelta.event(0, {0x90, 60, 90}).event(96, {0x80, 60, 0});
    longDelta.body.insert(longDelta.body.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 62, 1});
    realtime.event(0, {0x90, 60, 90}).event(96, {0xF8}).event(0, {0x80, 60, 0}).end();
    noStatus.event(0, {60, 100}).end();
    sysexPastEnd.event(0, {0x90, 60, 90}).event(96, {0xF0, 0x40, 1, 2});
    shortTempo.event(0, {0xFF, 0x51, 0x02, 0x07, 0xA1}).event(0, {0x90, 60, 90}).end(96);
    const std::vector<DamageCase> handMade = {
        {"junk before the header", junk, 9, "skipped 100 bytes before the MIDI header"},
        {"RIFF size lies", riffLying, 9, "damaged RIFF wrapper"},
        {"header length lies", headerLying, 9, "MIDI header length 96 is damaged; read as 6"},
        {"channel message with a status byte as data", twoTracks(badData), 2,
         "track 1: skipped a channel message with a bad data byte at byte 27"},
        {"five-byte delta", twoTracks(longDelta), 2, "track 1 ends at a bad delta time at byte 30"},
        {"real-time byte", twoTracks(realtime), 2, "track 1 ends at an unknown status byte 0xF8 at byte 27"},
        {"data byte without a status", twoTracks(noStatus), 1, "track 1 ends at a data byte without a status at byte 23"},
        {"system exclusive past the end of its track", twoTracks(sysexPastEnd), 2, "track 1 cut short at byte 27"},
        {"short tempo event", twoTracks(shortTempo), 2, "track 1: skipped a short tempo event at byte 23"},
        {"nothing but a header", Bytes(song.begin(), song.begin() + 14), -1,
         "only 0 of 3 tracks present; no note could be read"},
    };
    cases.insert(cases.end(), handMade.begin(), handMade.end());
    return cases;
}

// Each damaged fixture plays the notes before its damage, or is refused when nothing can be read.
TEST(DamagedSong, PlaysWhatCanBeReadOrIsRefused) {
    for (const DamageCase& c : damageCases()) {
        SCOPED_TRACE(c.name);
        Segment s;
        std::string error;
        RecoveryNotes notes;
        bool plays = parseMidiFile(c.bytes.data(), c.bytes.size(), s, error, &notes);
        if (c.notes < 0) {
            EXPECT_FALSE(plays);
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(plays) << error;
        EXPECT_EQ(noteCount(s), c.notes);
        const std::string line = recoveryLine("song.mid", notes), tail = "; played what was read";
        EXPECT_EQ(line.rfind("song.mid: ", 0), 0u) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        EXPECT_TRUE(line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) << line;
        for (const SegmentEvent& e : s.events)
            EXPECT_LE(int64_t(e.time) + e.duration, s.length);
    }
}

// A track cut inside a note-off ends where its bytes end: the note open there lasts until the
// delta time read before the cut, and the notes after the damage are gone.
TEST(DamagedSong, OpenNotesEndWhereTheBytesEnd) {
    std::vector<DamagedSong> made;
    std::string error;
    ASSERT_TRUE(damageSong(smallSong(), made, error)) << error;
    const DamagedSong* cut = nullptr;
    for (const DamagedSong& d : made)
        if (d.kind == "cut-in-running-status") cut = &d;
    ASSERT_NE(cut, nullptr);
    Segment s;
    ASSERT_TRUE(parseMidiFile(cut->bytes.data(), cut->bytes.size(), s, error)) << error;
    std::ostringstream out;
    dumpSegment(s, out);
    EXPECT_EQ(out.str(),
              "tempo 0 120.000\n"
              "patch 0 0 5\n"
              "note 0 0 60 100 384\n"
              "note 384 0 62 100 384\n"
              "note 768 0 64 100 384\n"
              "length 1152\n");
}

// A song the finder reads plays: the player refuses one only when it holds no note. On these
// fixtures every program the finder lists it under is also a patch that plays (the finder reads
// on past a status byte it does not know, where the player ends the track, so in general the
// player may play fewer of a damaged track's program changes).
TEST(DamagedSong, FinderAndPlayerAgree) {
    for (const DamageCase& c : damageCases()) {
        SCOPED_TRACE(c.name);
        ProgramFlags flags{};
        bool read = readSongProgramsFromBytes(c.bytes.data(), c.bytes.size(), flags);
        Segment s;
        std::string error;
        bool plays = parseMidiFile(c.bytes.data(), c.bytes.size(), s, error);
        if (!read) continue;
        if (!plays) {
            EXPECT_NE(error.find("no note could be read"), std::string::npos) << error;
            continue;
        }
        ProgramFlags patches{};
        for (const SegmentEvent& e : s.events)
            if (e.type == SegmentEvent::Patch && e.channel != 9) patches[e.key] = 1;
        for (int p = 0; p < 128; ++p)
            if (flags[size_t(p)]) {
                EXPECT_TRUE(patches[size_t(p)]) << "program " << p;
            }
    }
}

// The player loads a damaged song and keeps the line saying what was repaired (it prints it);
// --dump-segment prints the segment that plays and the same line; a whole song has no line.
TEST(DamagedSong, PlayerAndDumpSayWhatWasRecovered) {
    ASSERT_EQ(startMusicEngine(nullptr), 0);
    std::string dir = ::testing::TempDir(), error;
    std::string damaged = dir + "/damaged_cut.mid", whole = dir + "/damaged_whole.mid";
    Bytes song = smallSong();
    Bytes cut(song.begin(), song.begin() + 80);
    ASSERT_TRUE(writeWholeFile(damaged, cut.data(), cut.size(), error)) << error;
    ASSERT_TRUE(writeWholeFile(whole, song.data(), song.size(), error)) << error;

    ASSERT_EQ(loadSong(damaged), 0) << lastSongError();
    const std::string line = lastSongRecovery();
    EXPECT_EQ(line, damaged + ": track 2 cut short at byte 80; only 2 of 3 tracks present; played what was read");
    ASSERT_EQ(loadSong(whole), 0) << lastSongError();
    EXPECT_EQ(lastSongRecovery(), "");
    stopMusicEngine();

    Segment s;
    RecoveryNotes notes;
    ASSERT_TRUE(parseMidiFile(cut.data(), cut.size(), s, error, &notes)) << error;
    std::ostringstream expected, out, err;
    dumpSegment(s, expected);
    EXPECT_EQ(dumpSegmentMain(damaged, out, err), 0);
    EXPECT_EQ(out.str(), expected.str());
    EXPECT_EQ(err.str(), line + "\n");
}

}  // namespace
