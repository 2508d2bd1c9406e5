/*
 * Checks building, reading and searching an archive: file contents first, then a directory of
 * 264-byte entries, then a 4-byte entry count at the very end. The lookup tests build an archive
 * in memory, put it in a temporary stream, read the directory back and search through it. The
 * damaged cases overwrite single fields of a valid archive at offsets counted back from its end,
 * so a change to the entry layout must change those offsets too.
 */
#include "player/assets/archive.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/assets/format_fixtures.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Uses EXPECT because the ASSERT macros need a function that returns void; a failed build is
// recorded and the caller still gets a vector.
std::vector<uint8_t> archiveOf(const std::vector<ArchiveFile>& files) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(buildArchive(files, bytes, error)) << error;
    return bytes;
}

// Stores the low byte first, so 3 becomes 03 00 00 00. The range is not checked: at + 4 must not
// exceed the size.
void putU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}

TEST(Archive, LookupsFollowDirectoryOrderAndIgnoreAsciiCase) {
    auto bytes = archiveOf({{"CowBell.ms3d", bytesOf("cowbell")},
                            {"Empty.bmp", {}},
                            {"Wood.bmp", bytesOf("first wood")},
                            {"wood.BMP", bytesOf("second wood")},
                            {"Last.bin", bytesOf("the last one")}});
    auto stream = streamWith(bytes);
    std::vector<ArchiveEntry> entries;
    std::string error;
    ASSERT_TRUE(readArchiveDirectory(stream.get(), entries, error)) << error;
    // Asserted, since entries 0 and 2 are read next.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_STREQ(entries[0].name, "CowBell.ms3d");
    EXPECT_EQ(entries[2].size, 10u);

    struct Case { const char* name; bool found; const char* content; };
    const Case cases[] = {
        {"cowbell.MS3D", true, "cowbell"},       // letter case differs
        {"Empty.bmp", true, ""},                  // zero-size entry
        {"WOOD.bmp", true, "first wood"},         // duplicates: the first in directory order
        {"Last.bin", true, "the last one"},       // directly before the directory
        {"Missing.bmp", false, ""},
        {"CowBell.ms3", false, ""},               // a prefix is not a match
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // Old content shows that a hit replaces what was there: Empty.bmp must leave out empty,
        // not still holding "stale".
        std::vector<uint8_t> out = bytesOf("stale");
        EXPECT_EQ(findArchiveFile(stream.get(), entries, c.name, out), c.found) << c.name;
        if (c.found) { EXPECT_EQ(std::string(out.begin(), out.end()), c.content) << c.name; }
    }
}

TEST(Archive, EmptyArchiveFindsNothing) {
    // An archive without files is just its count, four zero bytes.
    auto stream = streamWith({0, 0, 0, 0});
    // Starts with three entries, so the read has to clear them.
    std::vector<ArchiveEntry> entries(3);
    std::string error;
    ASSERT_TRUE(readArchiveDirectory(stream.get(), entries, error)) << error;
    EXPECT_TRUE(entries.empty());
    std::vector<uint8_t> out;
    EXPECT_FALSE(findArchiveFile(stream.get(), entries, "Font0.bmp", out));
}

TEST(Archive, CorruptDirectoriesAreRefusedWithAReason) {
    // 538 bytes: 6 of content, two 264-byte entries and the count. The count is therefore at 534;
    // the second entry starts at 270 and has its size at 530, behind the 260-byte name.
    auto good = archiveOf({{"A.bmp", bytesOf("aaaa")}, {"B.bmp", bytesOf("bb")}});
    size_t countAt = good.size() - 4;
    size_t secondSizeAt = good.size() - 4 - 264 + 260;
    struct Case { const char* what; std::vector<uint8_t> bytes; const char* reason; };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}, "too short"});
    cases.push_back({"three bytes", {1, 0, 0}, "too short"});
    auto lying = good;
    // Three entries would need 792 bytes, but only 534 lie before the count.
    putU32(lying, countAt, 3);
    cases.push_back({"count larger than the file holds", lying, "claims 3 entries"});
    auto huge = good;
    putU32(huge, countAt, 0xFFFFFFFFu);
    cases.push_back({"count near 2^32", huge, "claims 4294967295 entries"});
    auto longEntry = good;
    // 4 + 3 bytes of content are one more than the 6 in front of the directory.
    putU32(longEntry, secondSizeAt, 3);
    cases.push_back({"sizes run into the directory", longEntry, "runs past the start of the directory"});
    auto wrapping = good;
    // In 32 bits 4 + 0xFFFFFFFF wraps to 3, which would seem to fit into 6 bytes; the sum has to
    // be checked without wrapping.
    putU32(wrapping, secondSizeAt, 0xFFFFFFFFu);
    cases.push_back({"size near 2^32", wrapping, "runs past"});
    auto unterminated = good;
    // Fills the second entry's whole name field and leaves its size intact, so only the missing
    // zero can be the reason.
    std::memset(&unterminated[good.size() - 4 - 264], 'x', 260);
    cases.push_back({"name without a zero", unterminated, "terminating zero"});
    // Leaves 234 bytes before a count that still says 2, less than a single entry.
    auto truncated = std::vector<uint8_t>(good.begin() + 300, good.end());
    cases.push_back({"data cut from the front", truncated, "hold at most"});

    for (const Case& c : cases) {
        auto stream = streamWith(c.bytes);
        std::vector<ArchiveEntry> entries;
        std::string error;
        EXPECT_FALSE(readArchiveDirectory(stream.get(), entries, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(entries.empty()) << c.what;
    }
}

TEST(Archive, LookupNeverReadsPastTheFileWithAnUncheckedDirectory) {
    auto bytes = archiveOf({{"A.bmp", bytesOf("aaaa")}});
    auto stream = streamWith(bytes);
    ArchiveEntry entry{};
    std::strcpy(entry.name, "A.bmp");
    entry.size = 1u << 30;  // a directory that was never checked against the file
    std::vector<uint8_t> out;
    // The whole archive is 272 bytes, so the lookup itself has to notice that 1 GiB cannot be
    // there.
    EXPECT_FALSE(findArchiveFile(stream.get(), {entry}, "A.bmp", out));
    EXPECT_TRUE(out.empty());
}

TEST(Archive, BuilderRefusesNamesThatDoNotFitTheDirectory) {
    std::vector<uint8_t> out;
    std::string error;
    for (const std::string& name : {std::string(), std::string(260, 'n'), std::string("dir/File.bmp")}) {
        EXPECT_FALSE(buildArchive({{name, {}}}, out, error)) << name;
        EXPECT_FALSE(error.empty());
    }
    // The longest name that fits: 259 characters and the zero fill the 260-byte field.
    EXPECT_TRUE(buildArchive({{std::string(259, 'n'), {}}}, out, error)) << error;
}

TEST(Archive, OpenArchiveNamesThePathOnFailure) {
    FILE* stream = nullptr;
    std::vector<ArchiveEntry> entries;
    std::string error;
    EXPECT_FALSE(openArchive("/nonexistent/Korvane.ZRC", stream, entries, error));
    // A failed open leaves the caller nothing to close.
    EXPECT_EQ(stream, nullptr);
    EXPECT_NE(error.find("/nonexistent/Korvane.ZRC"), std::string::npos) << error;
}

}  // namespace
