// The command lines of the finder's actions, the start times it takes, the player's lines it
// reads, and the folder it searches at start.
#include "finder/song_launch.h"
#include "finder/start_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using Args = std::vector<std::string>;

// Checks the text side of launching: start times typed by the user, the argument lists handed to
// the player, the lines read back from it, and the choice of the folder to search. Most checks
// compare a function's result with a literal and touch no disk; the folder test makes real
// folders, since the choice depends on which of them exist.
TEST(SongLaunch, StartTimesAreMinutesAndSecondsOrPlainSeconds) {
    // With a colon, the last field needs two digits below 60, so "1:5" and "1:75" fail, while a
    // plain "75" is fine. Outer spaces are ignored: " 2:03 " is 2 x 60 + 3 = 123.
    struct Case { const char* text; bool ok; double seconds; } cases[] = {
        {"1:30", true, 90}, {"0:05", true, 5}, {"75", true, 75}, {"12:00", true, 720}, {" 2:03 ", true, 123},
        {"1:02:03", true, 3723}, {"0", true, 0},
        {"1:75", false, 0}, {"1:5", false, 0}, {"", false, 0}, {"-1:00", false, 0}, {"1.5", false, 0},
        {"1:00:00:00", false, 0}, {"abc", false, 0}, {":30", false, 0}, {"1:", false, 0}, {"9999999999", false, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a parse that succeeds without storing a result is
        // caught, even for "0".
        double seconds = -1;
        std::string error;
        EXPECT_EQ(parseStartTime(c.text, seconds, error), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(seconds, c.seconds) << c.text;
        else EXPECT_NE(error.find("is not a time"), std::string::npos) << c.text;
    }
}

TEST(SongLaunch, ActionsPutTheirOptionsBeforeTheSong) {
    EXPECT_EQ(playFromOptions(90), (Args{"--start", "90"}));
    // The port name holds spaces and colons but stays inside one argument, joined to its option by
    // an equals sign. An empty name leaves the option out.
    EXPECT_EQ(playAlongOptions(2, "USB Keys:0 [24:0]"), (Args{"--part", "2", "--midi-in=USB Keys:0 [24:0]"}));
    EXPECT_EQ(playAlongOptions(16, ""), (Args{"--part", "16"}));
    EXPECT_EQ(listMidiPortsArguments(), (Args{"--list-midi-ports", "--plain"}));
    EXPECT_EQ(exportVideoArguments("/v/my song.mp4", kVideoSizes[1], "/songs/a b.mid"),
              (Args{"--batch", "--export-video", "/v/my song.mp4", "--size", "1920x1080", "--progress=plain",
                    "/songs/a b.mid"}));
    EXPECT_EQ(kVideoSizes.front().width, 1280);
    EXPECT_EQ(kVideoSizes.front().height, 720);
    EXPECT_EQ(songArgument("/songs", "A/B/c.mid"), "/songs/A/B/c.mid");
}

TEST(SongLaunch, TheVideoIsNamedAfterTheSong) {
    // The video goes into the start folder, not the song's own subfolder. The ending is dropped in
    // either letter case, but "humid" has no dot to cut at and ".mid" would leave no name, so both
    // stay whole.
    EXPECT_EQ(suggestedVideoPath("/songs", "A/B/deep song.mid"), "/songs/deep song.mp4");
    EXPECT_EQ(suggestedVideoPath("/songs", "humid"), "/songs/humid.mp4");
    EXPECT_EQ(suggestedVideoPath("/songs", "x.y.MID"), "/songs/x.y.mp4");
    EXPECT_EQ(suggestedVideoPath("/songs", ".mid"), "/songs/.mid.mp4");
}

TEST(SongLaunch, PlayersLinesAreReadForProgressAndPorts) {
    // -1 means the line reports no progress. The word must open the line, and the number must lie
    // from 0 to 1; nan fails every comparison, so it has to be turned away as well.
    struct Case { const char* line; double done; } cases[] = {
        {"progress 0.000", 0}, {"progress 0.425", 0.425}, {"progress 1.000", 1}, {"progress 1.5", -1},
        {"progress -0.1", -1}, {"progress", -1}, {"progress x", -1}, {"rendering: 40%", -1},
        {"korvane: progress 0.5", -1}, {"progress nan", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(progressFromLine(c.line), c.done) << c.line;
    // The carriage return and the empty line vanish; spaces, colons and brackets inside a name
    // stay.
    EXPECT_EQ(portsFromPlainList("Midi Through:Midi Through Port-0 14:0\nUSB Keys [24:0]\r\n\n"),
              (Args{"Midi Through:Midi Through Port-0 14:0", "USB Keys [24:0]"}));
    EXPECT_EQ(portsFromPlainList(""), Args{});
}

TEST(StartFolder, TheArgumentThenTheRememberedFolderThenTheCurrentOne) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folders.
    const std::string root = ::testing::TempDir() + "lumasift-start-" + std::to_string(getpid());
    fs::create_directories(root + "/asked");
    fs::create_directories(root + "/remembered");
    fs::create_directories(root + "/current");
    const std::string current = root + "/current";
    // A bad argument leads to the current folder, not to the remembered one, and gives a notice.
    // Having nothing remembered is normal and gives none. The slash after "asked" is dropped from
    // the result.
    struct Case {
        const char* name;
        Args operands;
        std::string remembered, folder;
        bool notice;
    } cases[] = {
        {"a folder argument", {root + "/asked/"}, root + "/remembered", root + "/asked", false},
        {"the remembered folder", {}, root + "/remembered", root + "/remembered", false},
        {"nothing remembered", {}, "", current, false},
        {"a remembered folder that is gone", {}, root + "/gone", current, true},
        {"an argument that is no folder", {root + "/nothing here"}, root + "/remembered", current, true},
    };
    for (const Case& c : cases) {
        StartFolder chosen = chooseStartFolder(c.operands, c.remembered, current);
        EXPECT_EQ(chosen.folder, c.folder) << c.name;
        EXPECT_EQ(!chosen.notice.empty(), c.notice) << c.name << ": " << chosen.notice;
    }
    EXPECT_NE(chooseStartFolder({}, root + "/gone", current).notice.find(root + "/gone"), std::string::npos);
    fs::remove_all(root);
}

}  // namespace
