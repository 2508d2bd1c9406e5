// The demo songs: every file korvane-compose writes is a well-formed Standard MIDI File, and the
// demo song brings every instrument kind of the stage on during its course.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/files.h"
#include "tools/compose/composer.h"

namespace {

// What the checks need from a song file.
struct ReadSong {
    struct Note { int channel, key, velocity; uint32_t tick; };
    struct Patch { int channel, program; uint32_t tick; };
    int format = -1;
    int division = 0;
    std::vector<Note> notes;
    std::vector<Patch> patches;
    std::map<uint32_t, uint32_t> tempos;     // tick -> microseconds per quarter
    uint32_t lastTick = 0;
    int unmatchedNoteOns = 0;
};

// A strict little reader: every chunk and event must lie inside the file.
bool readSong(const std::vector<uint8_t>& bytes, ReadSong& song, std::string& error) {
    ByteReader r(bytes.data(), bytes.size());
    char id[4];
    r.bytes(id, 4);
    if (std::string(id, 4) != "MThd" || r.u32be() != 6) { error = "no MThd header"; return false; }
    song.format = r.u16be();
    int tracks = r.u16be();
    song.division = r.u16be();
    for (int t = 0; t < tracks; ++t) {
        r.bytes(id, 4);
        uint32_t length = r.u32be();
        if (r.failed() || std::string(id, 4) != "MTrk" || length > r.remaining()) { error = "bad track chunk"; return false; }
        ByteReader tr(r.here(), length);
        r.skip(length);
        uint32_t tick = 0;
        uint8_t status = 0;
        bool ended = false;
        std::map<std::pair<int, int>, int> open;
        while (tr.remaining() > 0 && !ended) {
            uint32_t delta = 0;
            for (int i = 0; i < 4; ++i) {
                uint8_t b = tr.u8();
                delta = (delta << 7) | (b & 0x7F);
                if (!(b & 0x80)) break;
            }
            tick += delta;
            uint8_t b = tr.u8();
            if (b & 0x80) status = b; else { if (!status) { error = "data without status"; return false; } tr.seek(tr.position() - 1); }
            if (status == 0xFF) {
                uint8_t type = tr.u8();
                uint32_t len = tr.u8();
                if (type == 0x2F) ended = true;
                if (type == 0x51 && len == 3) {
                    uint32_t us = uint32_t(tr.u8()) << 16; us |= uint32_t(tr.u8()) << 8; us |= tr.u8();
                    song.tempos[tick] = us;
                } else {
                    tr.skip(len);
                }
                status = 0;
                continue;
            }
            int channel = status & 15, kind = status & 0xF0;
            if (kind == 0x90 || kind == 0x80) {
                int key = tr.u8(), velocity = tr.u8();
                if (kind == 0x90 && velocity > 0) {
                    song.notes.push_back({channel, key, velocity, tick});
                    ++open[{channel, key}];
                } else if (open[{channel, key}] > 0) {
                    --open[{channel, key}];
                }
            } else if (kind == 0xC0) {
                song.patches.push_back({channel, tr.u8(), tick});
            } else if (kind == 0xB0 || kind == 0xA0 || kind == 0xE0) {
                tr.skip(2);
            } else {
                error = "unexpected status";
                return false;
            }
            song.lastTick = std::max(song.lastTick, tick);
        }
        if (tr.failed() || !ended) { error = "track " + std::to_string(t) + " is cut short"; return false; }
        for (auto& [key, count] : open) song.unmatchedNoteOns += count;
    }
    if (r.failed() || r.remaining() != 0) { error = "bytes after the last track"; return false; }
    return true;
}

double secondsAt(const ReadSong& song, uint32_t tick) {
    double seconds = 0;
    uint32_t at = 0, us = 500000;
    for (auto [t, tempo] : song.tempos) {
        if (t >= tick) break;
        seconds += double(t - at) * us / song.division / 1e6;
        at = t;
        us = tempo;
    }
    return seconds + double(tick - at) * us / song.division / 1e6;
}

// The stage's instrument kind of each General MIDI program (0 = not shown).
const int kKindOfProgram[128] = {
    1, 1, 1, 1, 1, 1, 1, 1, 22, 4, 24, 4, 4, 4, 22, 1, 1, 1, 1, 1, 1, 20, 34, 20,
    8, 8, 8, 8, 8, 8, 8, 8, 38, 3, 3, 3, 3, 3, 3, 3, 35, 36, 37, 38, 6, 21, 7, 15,
    6, 6, 6, 6, 9, 9, 9, 1, 11, 10, 13, 12, 14, 5, 5, 5, 17, 16, 18, 19, 0, 0, 0, 0,
    0, 0, 39, 30, 31, 0, 29, 28, 1, 1, 30, 1, 1, 9, 1, 1, 1, 1, 1, 9, 6, 1, 1, 1,
    1, 1, 22, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 35, 0, 22, 32, 27, 33, 23, 25, 26, 0,
    8, 9, 0, 0, 0, 0, 9, 0};

// The notes each kind's note queue takes (lowest, highest); kinds not listed take every note.
std::pair<int, int> notesTaken(int kind) {
    switch (kind) {
    case 1: case 3: case 4: case 8: case 20: case 35: case 36: case 37: case 38: return {21, 108};
    case 7: return {24, 103};
    case 11: case 12: return {54, 107};
    case 13: return {16, 59};
    case 14: return {36, 71};
    case 16: return {49, 81};
    case 17: return {44, 76};
    case 18: return {56, 88};
    case 19: return {37, 69};
    case 39: return {36, 96};
    default: return {0, 127};
    }
}

std::string songPath(const std::string& name) { return std::string(KORVANE_BIN_DIR) + "/" + name; }

// Reads and checks one written song; a failure names the song and the fault.
::testing::AssertionResult loadSong(const std::string& name, ReadSong& song) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(songPath(name), bytes, error) || !readSong(bytes, song, error))
        return ::testing::AssertionFailure() << name << ": " << error;
    return ::testing::AssertionSuccess();
}

TEST(DemoSongs, EveryWrittenSongIsAWellFormedMidiFile) {
    for (const Song& s : allSongs()) {
        SCOPED_TRACE(s.fileName);
        ReadSong song;
        ASSERT_TRUE(loadSong(s.fileName, song));
        EXPECT_EQ(song.format, 1);
        EXPECT_GT(song.division, 0);
        EXPECT_FALSE(song.notes.empty());
        EXPECT_EQ(song.unmatchedNoteOns, 0);
        // Every channel that plays notes has had its program set (the stage shows nothing otherwise).
        for (const auto& n : song.notes) {
            bool patched = false;
            for (const auto& p : song.patches) patched |= p.channel == n.channel && p.tick <= n.tick;
            ASSERT_TRUE(patched) << "channel " << n.channel << " plays before any program change";
        }
    }
}

TEST(DemoSongs, RockyBringsEveryKindOnStageWithNotesItCanPlay) {
    ReadSong song;
    ASSERT_TRUE(loadSong("rocky_1.mid", song));

    // Which kind each channel shows at each tick follows its program changes; channel 10 is the kit.
    std::set<int> kindsPlayed;
    for (const auto& n : song.notes) {
        if (n.channel == 9) { kindsPlayed.insert(2); continue; }
        int program = -1;
        for (const auto& p : song.patches)
            if (p.channel == n.channel && p.tick <= n.tick) program = p.program;
        ASSERT_GE(program, 0);
        int kind = kKindOfProgram[program];
        auto [lo, hi] = notesTaken(kind);
        if (kind != 0 && n.key >= lo && n.key <= hi) kindsPlayed.insert(kind);
    }
    for (int kind = 1; kind <= 39; ++kind) EXPECT_TRUE(kindsPlayed.count(kind)) << "kind " << kind << " never plays";

    const double seconds = secondsAt(song, song.lastTick);
    EXPECT_GE(seconds, 120.0);
    EXPECT_LE(seconds, 180.0);
}

TEST(DemoSongs, TempoSongChangesTempo) {
    ReadSong song;
    ASSERT_TRUE(loadSong("test_tempo_change.mid", song));
    std::set<uint32_t> distinct;
    for (auto [tick, us] : song.tempos) distinct.insert(us);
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

}  // namespace
