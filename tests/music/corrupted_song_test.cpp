// Corrupted songs (bytes flipped, tempo 0, a note-off before its note-on, a track starting on
// data bytes): the loader plays what it can read at sound times, or refuses with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "midi_bytes.h"
#include "player/music/midi_file.h"
#include "tools/damage/song_damage.h"

namespace {

// Format 1 at 96 ticks per quarter: a conductor track with a tempo of 100 bpm; track 2 with two
// notes on channel 0, the second on the first's key; track 3 with one note on channel 1.
Bytes smallSong() {
    TrackBytes conductor, melody, bass;
    conductor.tempo(0, 600000).end(96);
    melody.event(0, {0xC0, 5})
        .event(0, {0x90, 60, 100}).event(96, {0x80, 60, 0})
        .event(0, {0x90, 60, 100}).event(96, {60, 0})
        .end();
    bass.event(0, {0x91, 36, 90}).event(192, {0x81, 36, 0}).end();
    return midiFile(1, 96, {conductor, melody, bass});
}

std::map<std::string, Bytes> corrupted() {
    std::vector<DamagedSong> made;
    std::string error;
    EXPECT_TRUE(corruptSong(smallSong(), made, error)) << error;
    std::map<std::string, Bytes> byKind;
    for (const DamagedSong& d : made) byKind[d.kind] = d.bytes;
    return byKind;
}

// Every note of the segment, as "time channel key duration".
std::vector<std::string> notes(const Segment& s) {
    std::vector<std::string> out;
    for (const SegmentEvent& e : s.events)
        if (e.type == SegmentEvent::Note)
            out.push_back(std::to_string(e.time) + " " + std::to_string(int(e.channel)) + " " + std::to_string(int(e.key)) +
                          " " + std::to_string(e.duration));
    return out;
}

// The kinds that keep the song readable: which notes play, and the tempo it plays at.
TEST(CorruptedSong, PlaysTheNotesThatCanBeRead) {
    struct Case {
        std::string kind;
        std::vector<std::string> notes;   // "time channel key duration" in music time (768 per quarter)
        double bpm;                       // the tempo at time 0
        std::string says;                 // part of the recovery line; "" = a whole song
    };
    const std::vector<Case> cases = {
        // 0 microseconds per quarter note is no tempo: the song keeps the default tempo.
        {"tempo-zero", {"0 0 60 768", "768 0 60 768", "0 1 36 1536"}, 120.0, ""},
        // The note-off with nothing sounding releases nothing; the note after it lasts its full length.
        {"note-off-first", {"0 0 60 768", "768 0 60 768", "0 1 36 1536"}, 100.0, ""},
        // Data bytes with no status to run on end that track: the other tracks still play.
        {"running-status-broken", {"0 1 36 1536"}, 100.0, "track 2 ends at a data byte without a status"},
    };
    const std::map<std::string, Bytes> made = corrupted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(made.count(c.kind), 1u);
        const Bytes& bytes = made.at(c.kind);
        Segment s;
        std::string error;
        RecoveryNotes recovered;
        ASSERT_TRUE(parseMidiFile(bytes.data(), bytes.size(), s, error, &recovered)) << error;
        std::vector<std::string> got = notes(s), want = c.notes;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        // An empty tempo map plays at 120 bpm throughout.
        const double bpm = s.tempoMap.empty() ? 120.0 : s.tempoMap.front().bpm;
        if (!s.tempoMap.empty()) {
            EXPECT_EQ(s.tempoMap.front().time, 0);
        }
        EXPECT_NEAR(bpm, c.bpm, 1e-6);
        for (const TempoPoint& t : s.tempoMap) EXPECT_TRUE(std::isfinite(t.bpm) && t.bpm > 0) << t.bpm;
        const std::string line = recoveryLine("song.mid", recovered);
        if (c.says.empty()) EXPECT_EQ(line, "");
        else EXPECT_NE(line.find(c.says), std::string::npos) << line;
    }
}

// Flipped bytes land anywhere, header included: the song either plays with every note inside
// its length and at a usable tempo, or is refused with a reason; the seeds give the same bytes
// every time.
TEST(CorruptedSong, FlippedBytesPlayOrAreRefused) {
    const std::map<std::string, Bytes> made = corrupted(), again = corrupted();
    const Bytes whole = smallSong();
    int flipped = 0;
    for (const auto& [kind, bytes] : made) {
        if (kind.rfind("flipped-", 0) != 0) continue;
        SCOPED_TRACE(kind);
        ++flipped;
        EXPECT_EQ(bytes, again.at(kind));
        ASSERT_EQ(bytes.size(), whole.size());
        EXPECT_NE(bytes, whole);
        Segment s;
        std::string error;
        if (!parseMidiFile(bytes.data(), bytes.size(), s, error)) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        for (const SegmentEvent& e : s.events) EXPECT_LE(int64_t(e.time) + e.duration, s.length);
        for (const TempoPoint& t : s.tempoMap) EXPECT_TRUE(std::isfinite(t.bpm) && t.bpm > 0) << t.bpm;
    }
    EXPECT_EQ(flipped, 3);
}

// A file that is not a whole song cannot be corrupted further: the generator says why.
TEST(CorruptedSong, GeneratorRefusesWhatIsNoSong) {
    std::vector<DamagedSong> made;
    std::string error;
    Bytes text{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'n', 'g'};
    EXPECT_FALSE(corruptSong(text, made, error));
    EXPECT_FALSE(error.empty());
    TrackBytes silent;
    silent.event(0, {0xC0, 5}).end(96);
    EXPECT_FALSE(corruptSong(midiFile(0, 96, {silent}), made, error));
    EXPECT_EQ(error, "the song has no note to damage");
}

}  // namespace
