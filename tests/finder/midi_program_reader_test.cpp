// The program reader against small MIDI files built byte by byte.
#include "finder/midi_program_reader.h"
#include "tests/finder/midi_bytes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace midibytes;

// Checks which program numbers the MIDI reader flags, and whether it accepts the file at all, on
// inputs assembled byte by byte. A table of cases runs through one parameterized test; separate
// tests then cover the order in which events of several tracks are visited, an overlong length,
// and reading from disk. Each test starts from zeroed flags, lets the reader set them, and
// compares the flagged numbers with an exact list, so a program flagged by mistake fails as surely
// as one missed.
struct ReaderCase {
    const char* name;
    Bytes file;
    bool read;                       // the file counts as a MIDI file
    std::vector<int> programs;       // exactly the programs that must be flagged
};

// Walks the numbers upwards, so an expected list has to be in ascending order and without repeats,
// however the song orders its program changes.
std::vector<int> flagged(const ProgramFlags& flags) {
    std::vector<int> out;
    for (int p = 0; p < 128; ++p)
        if (flags[size_t(p)]) out.push_back(p);
    return out;
}

std::vector<ReaderCase> readerCases() {
    // Each event starts with its delta time. 0xC0 and 0xC1 are program changes on the first two
    // channels, so the flags must be 56 and 58.
    Bytes plain = song({events({{0x00, 0xC0, 56}, {0x00, 0xC1, 58}, kEnd})});
    // Twelve bytes of RIFF header and eight of chunk header put the MIDI header at byte 20. Both
    // size fields are zero, and the file must be read all the same.
    Bytes riff{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', 0, 0, 0, 0};
    append(riff, plain);
    // Sixteen bytes here plus eight of junk. Although byte 24 is near enough to be found behind
    // plain junk, a file that starts as RIFF must be turned down when no header stands at byte 20.
    Bytes riffWithoutHeader{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a'};
    append(riffWithoutHeader, junk(8));       // the header comes at byte 24
    append(riffWithoutHeader, plain);
    Bytes junk100 = junk(100); append(junk100, plain);
    // These two pin the end of the header search: a four-byte tag at 1019 covers bytes 1019 to
    // 1022 and is accepted, while one at 1020 is not.
    Bytes junk1019 = junk(1019); append(junk1019, plain);
    Bytes junk1020 = junk(1020); append(junk1020, plain);

    // The header promises three tracks, but an unknown empty chunk stands after the first. Program
    // 2 behind it must stay clear.
    Bytes twoChunksThenOther = header(1, 3);
    append(twoChunksThenOther, track(events({{0x00, 0xC0, 1}, kEnd})));
    append(twoChunksThenOther, Bytes{'X', 'Y', 'Z', 'W', 0, 0, 0, 0});
    append(twoChunksThenOther, track(events({{0x00, 0xC0, 2}, kEnd})));

    // The track claims 5000 bytes and the data stops after a program change status with no number.
    // Program 3, read before that point, must be kept.
    Bytes truncated = header(0, 1);
    append(truncated, track(events({{0x00, 0xC0, 3}, {0x10, 0x90, 60, 100}, {0x10, 0xC0}}), 5000));

    // Track index 511 is the 512th and selects 70; index 512 selects 71, which must not appear.
    // The other tracks select 0, hence the expected 0 and 70.
    Bytes tooManyTracks = header(1, 513);
    for (int i = 0; i < 513; ++i)
        append(tooManyTracks, track(events({{0x00, 0xC0, uint8_t(i == 511 ? 70 : i == 512 ? 71 : 0)}})));

    // In the channel pressure row, taking two data bytes would swallow the next delta time and
    // lose program 33. In the first running status row, the bytes 0x10, 0x14 are a delta time and
    // program 20 under the earlier 0xC5. The lying lengths claim 127 and, from 0x81 0x00, 128
    // bytes, more than the track has left.
    return {
        {"plain", plain, true, {56, 58}},
        {"drum channel sets no flag", song({events({{0x00, 0xC9, 40}, {0x00, 0xC8, 41}, kEnd})}), true, {41}},
        {"no program change", song({events({{0x00, 0x90, 60, 100}, {0x60, 0x80, 60, 0}, kEnd})}), true, {}},
        {"RIFF wrapper", riff, true, {56, 58}},
        {"RIFF without header at byte 20", riffWithoutHeader, false, {}},
        {"100 bytes of junk", junk100, true, {56, 58}},
        {"header at byte 1019", junk1019, true, {56, 58}},
        {"header at byte 1020", junk1020, false, {}},
        {"format 2", song({events({{0x00, 0xC0, 5}})}, 2), true, {5}},
        {"format 3", song({events({{0x00, 0xC0, 5}})}, 3), false, {}},
        {"channel pressure takes one byte", song({events({{0x00, 0xD2, 0x40}, {0x00, 0xC2, 33}, kEnd})}), true, {33}},
        {"program after end of track", song({events({{0x00, 0xC0, 10}, kEnd, {0x00, 0xC0, 11}})}), true, {10}},
        {"running status after program change", song({events({{0x00, 0xC5, 0x0A}, {0x10, 0x14}, kEnd})}), true, {10, 20}},
        {"running status after note on", song({events({{0x00, 0x90, 60, 100}, {0x10, 61, 100}, {0x00, 0xC3, 7}, kEnd})}), true, {7}},
        {"program number data byte above 127", song({events({{0x00, 0xC0, 0x90}, {0x00, 0xC1, 9}, kEnd})}), true, {9}},
        {"fixed-size metas and system messages", song({events({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
             {0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8}, {0x00, 0xFF, 0x03, 0x03, 'S', 'a', 'x'},
             {0x00, 0xF2, 0x10, 0x20}, {0x00, 0xF3, 0x01}, {0x00, 0xF8}, {0x00, 0xF0, 0x02, 0x7E, 0xF7},
             {0x00, 0xC4, 65}, kEnd})}), true, {65}},
        {"lying meta length", song({events({{0x00, 0xC0, 1}, {0x10, 0xFF, 0x01, 0x7F, 'x'}, {0x00, 0xC0, 2}})}), true, {1}},
        {"lying system exclusive length", song({events({{0x00, 0xC0, 1}, {0x10, 0xF0, 0x81, 0x00, 1}, {0x00, 0xC0, 2}})}), true, {1}},
        {"non-track chunk ends chunk reading", twoChunksThenOther, true, {1}},
        {"truncated chunk scanned as far as it goes", truncated, true, {3}},
        {"only the first 512 tracks", tooManyTracks, true, {0, 70}},
        {"empty file", {}, false, {}},
        {"header cut short", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}, false, {}},
        {"text without a header", junk(3000), false, {}},
    };
}

class ReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, FlagsExactlyTheSelectedPrograms) {
    const ReaderCase& c = GetParam();
    ProgramFlags flags{};
    // A copy in a buffer of its own size, so that AddressSanitizer sees any read past the end.
    std::vector<uint8_t> exact(c.file);
    // The flags are compared for refused files too, where the empty list demands that nothing was
    // set.
    EXPECT_EQ(readSongProgramsFromBytes(exact.data(), exact.size(), flags), c.read);
    EXPECT_EQ(flagged(flags), c.programs);
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderTable, ::testing::ValuesIn(readerCases()),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) {
                             // GoogleTest wants letters, digits and underscores in a parameter
                             // name, and no duplicates. Two rows whose names differ in punctuation
                             // alone would therefore collide.
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// Events of all tracks are visited in time order, the lower track first at equal times, and a
// lying length stops the whole scan: what the stop point is depends on that order.
TEST(ReaderOrder, ScanStopsAtTheLyingEventInTimeOrder) {
    // A text meta event that claims 127 bytes and brings none.
    Bytes lie{0xFF, 0x01, 0x7F};
    // Track 0 lies at time 30; track 1 selects 2 at time 20 and 3 at time 40.
    Bytes file = song({events({{0x00, 0xC0, 1}, {0x1E}, lie}),
                       events({{0x14, 0xC1, 2}, {0x14, 0xC1, 3}, kEnd})});
    ProgramFlags flags{};
    ASSERT_TRUE(readSongProgramsFromBytes(file.data(), file.size(), flags));
    // Program 1 comes at time 0 and 2 at time 20; the scan ends at 30, before 3 at 40. Reading
    // track 0 to its end first would have lost program 2.
    EXPECT_EQ(flagged(flags), (std::vector<int>{1, 2}));

    // At equal times the lower-numbered track goes first.
    Bytes lowerLies = song({events({{0x05}, lie}), events({{0x05, 0xC1, 4}, kEnd})});
    ProgramFlags a{};
    ASSERT_TRUE(readSongProgramsFromBytes(lowerLies.data(), lowerLies.size(), a));
    EXPECT_EQ(flagged(a), std::vector<int>{});
    Bytes higherLies = song({events({{0x05, 0xC1, 4}, kEnd}), events({{0x05}, lie})});
    ProgramFlags b{};
    ASSERT_TRUE(readSongProgramsFromBytes(higherLies.data(), higherLies.size(), b));
    EXPECT_EQ(flagged(b), std::vector<int>{4});
}

// A long run of continuation bytes must not wrap round to a small length that fits the track.
TEST(ReaderOrder, OverlongLengthDoesNotWrap) {
    // Ten length bytes carry seven bits each. The leading 0x10 ends up shifted by 63 bits, past a
    // 64-bit value, so a wrapped length would be 0 and the scan would go on to flag 6.
    Bytes file = song({events({{0x00, 0xF0, 0x90, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
                               {0x00, 0xC0, 6}, kEnd})});
    ProgramFlags flags{};
    ASSERT_TRUE(readSongProgramsFromBytes(file.data(), file.size(), flags));
    EXPECT_EQ(flagged(flags), std::vector<int>{});
}

class ReaderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp fills in the X characters in place.
        char tmpl[] = "/tmp/lumasift-reader-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string write(const std::string& name, const Bytes& bytes) {
        std::string path = dir_ + "/" + name;
        writeFile(path, bytes);
        return path;
    }
    std::string dir_;
};

TEST_F(ReaderFiles, ReadsFromDiskLikeFromMemory) {
    // Bigger than the header search window, so that the rest of the file is read too.
    Bytes big = header(1, 2);
    Bytes notes;
    // Eight bytes 800 times make 6400 per track. Program 73 follows the second run of notes, so it
    // is found only if the file is read nearly to its end.
    for (int i = 0; i < 800; ++i) append(notes, {0x10, 0x90, 60, 100, 0x10, 0x80, 60, 0});
    append(big, track(events({{0x00, 0xC0, 24}, notes, kEnd})));
    append(big, track(events({notes, {0x00, 0xC1, 73}, kEnd})));
    ProgramFlags flags{};
    EXPECT_TRUE(readSongPrograms(write("big.mid", big), flags));
    EXPECT_EQ(flagged(flags), (std::vector<int>{24, 73}));

    Bytes withJunk = junk(100);
    append(withJunk, big);
    ProgramFlags junkFlags{};
    EXPECT_TRUE(readSongPrograms(write("junk.mid", withJunk), junkFlags));
    // Compares the whole flag arrays: junk in front may move the header but not change the result.
    EXPECT_EQ(junkFlags, flags);
}

TEST_F(ReaderFiles, UnreadablePathsLeaveFlagsClear) {
    // One set of flags serves all four refusals, so a flag set by any of them shows at the end.
    ProgramFlags flags{};
    EXPECT_FALSE(readSongPrograms(dir_ + "/missing.mid", flags));
    EXPECT_FALSE(readSongPrograms(dir_, flags));                 // a folder named like a song
    std::string fifo = dir_ + "/pipe.mid";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(readSongPrograms(fifo, flags));                  // must not wait for a writer
    EXPECT_FALSE(readSongPrograms(write("humid", junk(40)), flags));
    EXPECT_EQ(flagged(flags), std::vector<int>{});
}

}  // namespace
