// The korvane program from outside: a copy of it in a folder of its own, with or without its archive.
#include "platform/files.h"
#include "platform/process.h"
#include "player/assets/archive.h"
#include "player/shell/catalogue.h"
#include "tests/assets/format_fixtures.h"
#include "tests/shell/quad_catalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// A song that plays for minutes, and the small SoundFont.
const std::string kLongSong = std::string(KORVANE_BIN_DIR) + "/rocky_1.mid";
const std::string kSmallSoundFont = "--soundfont /usr/share/sounds/sf2/TimGM6mb.sf2";
}  // namespace

class PlayerRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = (fs::path(::testing::TempDir()) / ("player_run_test-" + std::to_string(getpid()))).lexically_normal().string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(std::string(KORVANE_BIN_DIR) + "/korvane", dir + "/korvane");
        // A window of 160 x 120 at 32 bits.
        const uint8_t settings[14] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};
        std::string error;
        ASSERT_TRUE(writeWholeFile(dir + "/ZRC.cfg", settings, sizeof settings, error)) << error;
    }
    void TearDown() override { fs::remove_all(dir); }

    void writeArchiveBytes(std::vector<uint8_t> bytes) {
        std::string error;
        ASSERT_TRUE(writeWholeFile(dir + "/Korvane.ZRC", bytes.data(), bytes.size(), error)) << error;
    }
    // Starts the copy with args, its output going to files in the folder.
    int start(const std::string& args) {
        fs::remove(dir + "/out");
        fs::remove(dir + "/err");
        SpawnResult run = spawnProgram("/bin/sh", {"-c", "exec '" + dir + "/korvane' " + args + " >'" + dir +
                                                             "/out' 2>'" + dir + "/err'"});
        EXPECT_TRUE(run.started) << run.error;
        return run.pid;
    }
    std::string output(const char* name) {
        std::vector<uint8_t> bytes;
        std::string error;
        readWholeFile(dir + "/" + name, bytes, error);
        return std::string(bytes.begin(), bytes.end());
    }
    // Waits up to limit for the program to end; its exit status, or -2 when it did not end.
    int waitEnd(int pid, std::chrono::milliseconds limit, std::chrono::milliseconds& took) {
        auto begin = std::chrono::steady_clock::now();
        for (;;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() - begin > limit) return -2;
            std::this_thread::sleep_for(2ms);
        }
    }

    std::string dir;
};

TEST_F(PlayerRunTest, RunsHeadlessCountsFramesAndEndsCleanlyOnSigterm) {
    std::string error;
    ASSERT_TRUE(writeArchive(dir + "/Korvane.ZRC", catalogueOfQuads(), error)) << error;
    for (int signal : {SIGTERM, SIGINT}) {
        int pid = start("--window --batch --size 160x120 " + kSmallSoundFont + " '" + kLongSong + "'");
        auto deadline = std::chrono::steady_clock::now() + 30s;
        while (output("err").find("main loop running") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        ASSERT_NE(output("err").find("main loop running"), std::string::npos) << output("err");
        std::this_thread::sleep_for(200ms);
        kill(pid, signal);
        std::chrono::milliseconds took{};
        int status = waitEnd(pid, 10s, took);
        if (status == -2) kill(pid, SIGKILL);
        EXPECT_EQ(status, 0) << output("err");
        // How quickly it ends is a figure for the report, not a pass mark: a busy machine may take
        // seconds; the 10 s wait above is what catches a run that does not end.
        RecordProperty(signal == SIGTERM ? "sigterm_exit_ms" : "sigint_exit_ms", std::to_string(took.count()));
        long frames = 0;
        ASSERT_EQ(std::sscanf(output("out").c_str(), "korvane: %ld frames", &frames), 1) << output("out");
        EXPECT_GT(frames, 0);
    }
}

// The run shuts down as usual (the frame and tick report is printed), says why the song did not
// load and ends with the failure status, so that a caller can tell.
TEST_F(PlayerRunTest, ASongThatDoesNotLoadEndsTheRunNormallyWithTheFailureStatus) {
    std::string error;
    ASSERT_TRUE(writeArchive(dir + "/Korvane.ZRC", catalogueOfQuads(), error)) << error;
    const std::vector<uint8_t> notMidi = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    ASSERT_TRUE(writeWholeFile(dir + "/wave.MID", notMidi.data(), notMidi.size(), error)) << error;
    fs::create_directories(dir + "/folder.MID");
    const struct {
        std::string song, reason;
    } cases[] = {{"none.MID", "No such file or directory"}, {"wave.MID", "wave.MID: "}, {"folder.MID", "Is a directory"}};
    for (const auto& c : cases) {
        std::chrono::milliseconds took{};
        EXPECT_EQ(waitEnd(start("--window --batch " + kSmallSoundFont + " " + dir + "/" + c.song), 30s, took), 1)
            << output("err");
        EXPECT_NE(output("err").find(c.song), std::string::npos) << output("err");
        EXPECT_NE(output("err").find(c.reason), std::string::npos) << output("err");
        EXPECT_NE(output("out").find("korvane: 0 frames"), std::string::npos) << output("out");
    }
}

TEST_F(PlayerRunTest, ArchiveWithoutTheModelsStopsStartUpWithTheModelMessage) {
    writeArchiveBytes({0, 0, 0, 0});  // an archive with no entries
    std::chrono::milliseconds took{};
    int status = waitEnd(start("--window --batch " + kSmallSoundFont), 30s, took);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -2);
    EXPECT_NE(output("err").find("Error: Couldn't load the model data\\model.ms3d"), std::string::npos) << output("err");
}

TEST_F(PlayerRunTest, ABrokenModelFileShowsItsMessageAndEndsTheRunAsAFailure) {
    std::vector<ArchiveFile> files = catalogueOfQuads();
    // The first model made unreadable: the right magic, but a version the loader refuses.
    const std::string header = "MS3D000000";
    files.front().data.assign(header.begin(), header.end());
    files.front().data.insert(files.front().data.end(), {2, 0, 0, 0, 0, 0});
    std::string error;
    ASSERT_TRUE(writeArchive(dir + "/Korvane.ZRC", files, error)) << error;
    std::chrono::milliseconds took{};
    int status = waitEnd(start("--window --batch " + kSmallSoundFont + " '" + kLongSong + "'"), 30s, took);
    EXPECT_NE(status, 0) << output("err");
    EXPECT_NE(status, -2);
    EXPECT_NE(output("err").find("Couldn't load the model " + files.front().name), std::string::npos)
        << output("err");
}

TEST_F(PlayerRunTest, MissingOrBrokenArchiveStopsStartUpNamingThePath) {
    std::chrono::milliseconds took{};
    int status = waitEnd(start("--window --batch"), 30s, took);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -2);
    EXPECT_NE(output("err").find(dir + "/Korvane.ZRC"), std::string::npos) << output("err");

    writeArchiveBytes({5, 0, 0, 0});  // claims 5 entries in a 4-byte file
    status = waitEnd(start("--window --batch"), 30s, took);
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -2);
    EXPECT_NE(output("err").find(dir + "/Korvane.ZRC"), std::string::npos) << output("err");
    EXPECT_NE(output("err").find("5 entries"), std::string::npos) << output("err");
}

TEST_F(PlayerRunTest, CommandLineErrorsEndBeforeStartUp) {
    std::chrono::milliseconds took{};
    int status = waitEnd(start(std::string(1000, 'a')), 30s, took);
    EXPECT_EQ(status, 2);
    EXPECT_NE(output("err").find("too long"), std::string::npos);
    status = waitEnd(start("--help"), 30s, took);
    EXPECT_EQ(status, 0);
    EXPECT_NE(output("out").find("--window"), std::string::npos);
}
