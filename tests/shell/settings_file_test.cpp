/*
 * Checks how the settings record travels between bytes, table indices and usable display values,
 * and where its file is kept. Most tests build a record, encode it to 14 bytes and turn those
 * bytes into display settings, where an index outside its table or a field cut short gives that
 * field's default. The path tests work in scratch folders and point XDG_CONFIG_HOME or HOME at
 * them, since the chosen path depends on the environment as well as on the program's folder.
 */
#include "player/shell/settings_file.h"

#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {
// Goes through the real encoder, so the tests using it rely on the layout that the first test pins
// with literal bytes.
std::vector<uint8_t> recordBytes(uint8_t reserved, uint8_t fullScreen, int32_t resolution, int32_t depth, int32_t refresh) {
    SettingsRecord record;
    record.reservedFlag = reserved;
    record.fullScreenFlag = fullScreen;
    record.resolutionIndex = resolution;
    record.colourDepthIndex = depth;
    record.refreshIndex = refresh;
    return encodeSettingsRecord(record);
}
}  // namespace

TEST(SettingsFile, RecordLayoutIsFourteenLittleEndianBytes) {
    // The refresh index of -1 shows that negative values are written as two's complement, four
    // 0xFF bytes.
    std::vector<uint8_t> bytes = recordBytes(1, 0, 4, 1, -1);
    const std::vector<uint8_t> expected = {1, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);
    // Decoding hands back the raw index, -1 included; defaults come in only when the indices are
    // looked up in their tables.
    SettingsRecord back = decodeSettingsRecord(bytes);
    EXPECT_EQ(back.reservedFlag, 1);
    EXPECT_EQ(back.fullScreenFlag, 0);
    EXPECT_EQ(back.resolutionIndex, 4);
    EXPECT_EQ(back.colourDepthIndex, 1);
    EXPECT_EQ(back.refreshIndex, -1);
}

TEST(SettingsFile, IndicesThroughTheirTables) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int fullScreen, width, height, bits, refresh;
    };
    // Each field falls back by itself: in the row with indices 4, 2 and 8, resolution 4 still
    // gives 1280 x 1024, while depth 2 becomes 32 bits and refresh 8 becomes 75 Hz.
    const Case cases[] = {
        {"window, first entries", recordBytes(1, 0, 0, 0, 0), 0, 640, 480, 16, 60},
        {"full screen only when exactly 1", recordBytes(0, 1, 5, 1, 6), 1, 1600, 1200, 32, 120},
        {"full-screen byte 2 gives a window", recordBytes(0, 2, 1, 1, 1), 0, 800, 600, 32, 70},
        {"refresh index 7 is the display default", recordBytes(0, 1, 3, 0, 7), 1, 1152, 864, 16, 0},
        {"resolution index 6 keeps the default", recordBytes(0, 1, 6, 1, 4), 1, 1024, 768, 32, 85},
        {"index -1 everywhere keeps the defaults", recordBytes(0, 0, -1, -1, -1), 0, 1024, 768, 32, 75},
        {"depth 2 and refresh 8 keep their defaults", recordBytes(0, 0, 4, 2, 8), 0, 1280, 1024, 32, 75},
        {"huge indices", recordBytes(0, 0, INT32_MAX, INT32_MIN, INT32_MAX), 0, 1024, 768, 32, 75},
    };
    for (const Case& c : cases) {
        DisplaySettings s = settingsFromFileBytes(c.bytes);
        EXPECT_EQ(s.fullScreen, c.fullScreen) << c.what;
        EXPECT_EQ(s.screenWidth, c.width) << c.what;
        EXPECT_EQ(s.screenHeight, c.height) << c.what;
        EXPECT_EQ(s.colourBits, c.bits) << c.what;
        EXPECT_EQ(s.refreshRate, c.refresh) << c.what;
    }
}

TEST(SettingsFile, ShortFilesKeepTheDefaultsOfAbsentFields) {
    // The full-screen flag and the three indices give values unlike the defaults (window, 640, 16,
    // 60 against full screen, 1024, 32, 75), so each result tells whether its field was read.
    const std::vector<uint8_t> full = recordBytes(1, 0, 0, 0, 0);
    struct Case {
        size_t length;
        int fullScreen, width, bits, refresh;
    };
    // The fields end at bytes 2, 6, 10 and 14, and a field counts only when all its bytes are
    // there: 5 bytes still give width 1024, 6 give 640.
    const Case cases[] = {
        {0, 1, 1024, 32, 75},  // empty file: all defaults
        {1, 1, 1024, 32, 75},  // the reserved byte alone
        {2, 0, 1024, 32, 75},  // the full-screen flag is read
        {5, 0, 1024, 32, 75},  // a cut resolution index is not used
        {6, 0, 640, 32, 75},
        {9, 0, 640, 32, 75},
        {10, 0, 640, 16, 75},
        {13, 0, 640, 16, 75},  // one byte short: the refresh index keeps its default
        {14, 0, 640, 16, 60},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<long>(c.length));
        DisplaySettings s = settingsFromFileBytes(bytes);
        EXPECT_EQ(s.fullScreen, c.fullScreen) << c.length;
        EXPECT_EQ(s.screenWidth, c.width) << c.length;
        EXPECT_EQ(s.colourBits, c.bits) << c.length;
        EXPECT_EQ(s.refreshRate, c.refresh) << c.length;
    }
    // Bytes after the record are ignored.
    std::vector<uint8_t> longer = full;
    // The record's own 14 bytes stay in front of the filler, so refresh index 0 must still give 60
    // Hz.
    longer.resize(100, 0xEE);
    EXPECT_EQ(settingsFromFileBytes(longer).refreshRate, 60);
}

TEST(SettingsFile, LivesBesideTheProgramOrInTheUserConfigFolder) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folders.
    const std::string dir = (std::filesystem::path(::testing::TempDir()) / ("settings_file_test-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    EXPECT_EQ(settingsFilePath(dir), dir + "/ZRC.cfg");

    // Set before the path is asked for, so that the fallback lands in the scratch folder and not
    // in the real user's settings.
    setenv("XDG_CONFIG_HOME", (dir + "/xdg").c_str(), 1);
    EXPECT_EQ(settingsFilePath("/nonexistent/folder"), dir + "/xdg/korvane/ZRC.cfg") << "an unwritable folder";

    // Writing creates the folder; the file reads back.
    std::string error;
    SettingsRecord record;
    record.resolutionIndex = 1;
    ASSERT_TRUE(writeSettingsFile(dir + "/xdg/korvane/ZRC.cfg", record, error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readWholeFile(dir + "/xdg/korvane/ZRC.cfg", bytes, error)) << error;
    EXPECT_EQ(bytes.size(), 14u);
    EXPECT_EQ(settingsFromFileBytes(bytes).screenWidth, 800);
    // /proc accepts no new directories, not even from root, so this failure does not depend on who
    // runs the test. The message must name the path.
    EXPECT_FALSE(writeSettingsFile("/proc/korvane/ZRC.cfg", record, error)) << "a folder that cannot be made";
    EXPECT_NE(error.find("/proc/korvane"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

// An installed copy (programs in bin/ beside share/korvane/) keeps the settings in the user's
// folder even when the programs' folder is writable, as it is for root; a build folder or a
// copy without share/korvane/ keeps them beside the programs while it may write there.
TEST(SettingsFile, AnInstalledCopyKeepsEachUsersSettingsInTheirConfigFolder) {
    namespace fs = std::filesystem;
    // Two trees that differ in one thing: prefix has share/korvane beside bin, build has only
    // share. Both bin folders are made by the test, so the layout decides the answer, not a
    // missing folder.
    const fs::path root = fs::path(::testing::TempDir()) / ("settings_place_test-" + std::to_string(getpid()));
    fs::create_directories(root / "prefix/bin");
    fs::create_directories(root / "prefix/share/korvane");
    fs::create_directories(root / "build/bin");
    fs::create_directories(root / "build/share");  // a share/ folder without korvane/ is not an install
    const std::string xdg = (root / "xdg").string();
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);

    struct Case {
        std::string exeDirectory;
        std::string expected;
    } cases[] = {
        {(root / "prefix/bin").string(), xdg + "/korvane/ZRC.cfg"},
        {(root / "build/bin").string(), (root / "build/bin/ZRC.cfg").string()},
        {"/nonexistent/bin", xdg + "/korvane/ZRC.cfg"},
    };
    for (const Case& c : cases) EXPECT_EQ(settingsFilePath(c.exeDirectory), c.expected) << c.exeDirectory;

    // Without $XDG_CONFIG_HOME the user's folder is ~/.config/korvane.
    unsetenv("XDG_CONFIG_HOME");
    const std::string home = (root / "home").string();
    const char* oldHome = std::getenv("HOME");
    // Copied before HOME is changed, because setenv may invalidate the pointer getenv returned.
    // Afterwards the pointer is only tested for null, which tells an unset HOME from an empty one.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    // Asked with the installed layout, since build/bin would answer with its own folder and never
    // look at HOME.
    EXPECT_EQ(settingsFilePath((root / "prefix/bin").string()), home + "/.config/korvane/ZRC.cfg");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
    fs::remove_all(root);
}
