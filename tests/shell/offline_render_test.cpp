// Offline rendering: its options, the tick clock on music-clock samples, the PNG writer, and the
// player rendering a song's frames on SDL's offscreen driver.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

#include "platform/process.h"
#include "player/music/performance.h"
#include "player/shell/command_line.h"
#include "player/shell/offline_render.h"
#include "player/shell/png_writer.h"

namespace fs = std::filesystem;

namespace {

TEST(FrameRenderOptions, AreReadAndBadValuesRefused) {
    const char* argv[] = {"korvane", "--render-frames", "out", "--fps", "30", "--from", "1.5", "--to", "12",
                          "--view", "7", "s.MID"};
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(parsePlayerCommandLine(12, argv, options, error)) << error;
    FrameRenderSettings s = frameRenderSettings(options);
    EXPECT_EQ(s.folder, "out");
    EXPECT_EQ(s.fps, 30);
    EXPECT_DOUBLE_EQ(s.from, 1.5);
    EXPECT_DOUBLE_EQ(s.to, 12);
    EXPECT_EQ(s.view, 7);

    PlayerOptions defaults;
    EXPECT_EQ(frameRenderSettings(defaults).fps, 25);
    EXPECT_LT(frameRenderSettings(defaults).to, 0);
    EXPECT_EQ(frameRenderSettings(defaults).view, -1);

    const std::pair<const char*, const char*> bad[] = {
        {"--fps", "0"}, {"--fps", "241"}, {"--fps", "x"}, {"--from", "-1"}, {"--from", "1e3"},
        {"--to", "abc"}, {"--to", ""}, {"--render-frames", ""},
        {"--view", "11"}, {"--view", "-1"},
    };
    for (auto [option, value] : bad) {
        const char* args[] = {"korvane", option, value};
        PlayerOptions o;
        EXPECT_FALSE(parsePlayerCommandLine(3, args, o, error)) << option << " " << value;
    }
}

TEST(FrameRenderClock, TicksFollowTheSamplesWithoutDrift) {
    EXPECT_EQ(tickStartSample(0, 5), 0);
    EXPECT_EQ(tickStartSample(1, 5), 220);          // 220.5 samples a tick, rounded down
    EXPECT_EQ(tickStartSample(2, 5), 441);
    EXPECT_EQ(tickStartSample(200, 5), Performance::kSampleRate);                 // one second
    EXPECT_EQ(tickStartSample(200 * 3600, 5), 3600LL * Performance::kSampleRate);  // an hour
}

// Reads a PNG back: width, height and RGB rows from the top.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    width = int(image.width);
    height = int(image.height);
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST(PngWriter, WritesRowsTopFirstAndReportsAFolderItCannotWriteTo) {
    // Bottom row red, top row blue (GL's order), 3 x 2.
    const std::vector<uint8_t> bottomUp = {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255};
    const std::string path = ::testing::TempDir() + "png_writer_test.png";
    std::string error;
    ASSERT_TRUE(writePng(path, 3, 2, bottomUp.data(), error)) << error;
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(readPng(path, w, h, rgb));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(rgb[2], 255);   // first row read is the top: blue
    EXPECT_EQ(rgb[9], 255);   // second row: red
    std::remove(path.c_str());

    EXPECT_FALSE(writePng("/nonexistent-folder/x.png", 3, 2, bottomUp.data(), error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists("/nonexistent-folder/x.png.part"));
}

TEST(OfflineRender, ThePlayerWritesOneFramePerStepOfSongTime) {
    const std::string bin = KORVANE_BIN_DIR;
    const std::string out = ::testing::TempDir() + "offline_render_test";
    fs::remove_all(out);
    SpawnResult run = spawnProgram(bin + "/korvane", {"--render-frames", out, "--fps", "10", "--size", "160x120",
                                                      "--from", "0.5", "--to", "1.5", bin + "/test_piano.mid"});
    ASSERT_TRUE(run.started) << run.error;
    ASSERT_EQ(waitProgram(run.pid), 0);
    // Song times 0.5, 0.6 ... 1.5: eleven frames, numbered from 0.
    int frames = 0;
    for (const auto& entry : fs::directory_iterator(out)) frames += entry.path().extension() == ".png" ? 1 : 0;
    EXPECT_EQ(frames, 11);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(readPng(out + "/frame-000010.png", w, h, rgb));
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    long lit = 0;
    for (uint8_t v : rgb) lit += v > 40;
    EXPECT_GT(lit, 1000) << "the faded-in stage is there";
    fs::remove_all(out);
}

// KORVANE_FRAME_TIMES names a file that gets a line per frame: its number, its song time and the
// milliseconds its drawing took. A file that cannot be written is reported and the frames still are.
TEST(OfflineRender, FrameTimesGoToTheNamedFileAndAnUnwritableOneDoesNotStopTheRender) {
    const std::string bin = KORVANE_BIN_DIR;
    const std::string dir = ::testing::TempDir() + "offline_frame_times_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto render = [&](const std::string& timesFile) {
        const std::string command = "KORVANE_FRAME_TIMES='" + timesFile + "' exec '" + bin + "/korvane' --render-frames '" +
                                    dir + "/frames' --fps 10 --size 160x120 --from 0.5 --to 1.5 '" + bin +
                                    "/test_piano.mid' 2>'" + dir + "/stderr'";
        SpawnResult run = spawnProgram("/bin/sh", {"-c", command});
        EXPECT_TRUE(run.started) << run.error;
        return run.started ? waitProgram(run.pid) : -1;
    };

    ASSERT_EQ(render(dir + "/times.txt"), 0);
    std::FILE* file = std::fopen((dir + "/times.txt").c_str(), "r");
    ASSERT_NE(file, nullptr);
    long frame = 0;
    double songSeconds = 0, ms = 0;
    int lines = 0;
    while (std::fscanf(file, "%ld %lf %lf", &frame, &songSeconds, &ms) == 3) {
        EXPECT_EQ(frame, lines);
        EXPECT_NEAR(songSeconds, 0.5 + 0.1 * lines, 0.01);
        EXPECT_GT(ms, 0.0);
        ++lines;
    }
    std::fclose(file);
    EXPECT_EQ(lines, 11);

    ASSERT_EQ(render("/nonexistent-folder/times.txt"), 0);
    EXPECT_TRUE(fs::exists(dir + "/frames/frame-000010.png"));
    std::ifstream err(dir + "/stderr");
    const std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("cannot write the frame times to /nonexistent-folder/times.txt"), std::string::npos) << said;
    fs::remove_all(dir);
}

TEST(OfflineRender, AChosenViewIsHeldAndDiffersFromTheAutomaticCamera) {
    const std::string bin = KORVANE_BIN_DIR;
    // One frame at song time 1 s, rendered into its own folder; its pixels.
    auto renderOne = [&](const std::vector<std::string>& extra, const std::string& name) {
        const std::string out = ::testing::TempDir() + "offline_view_test_" + name;
        fs::remove_all(out);
        std::vector<std::string> args = {"--render-frames", out, "--fps", "1", "--size", "160x120", "--from", "1", "--to", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(bin + "/test_piano.mid");
        SpawnResult run = spawnProgram(bin + "/korvane", args);
        EXPECT_TRUE(run.started) << run.error;
        EXPECT_EQ(waitProgram(run.pid), 0);
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        EXPECT_TRUE(readPng(out + "/frame-000000.png", w, h, rgb)) << name;
        fs::remove_all(out);
        return rgb;
    };
    const std::vector<uint8_t> automatic = renderOne({}, "auto");
    const std::vector<uint8_t> closeUp = renderOne({"--view", "3"}, "3");
    ASSERT_FALSE(closeUp.empty());
    EXPECT_NE(closeUp, automatic);
    EXPECT_EQ(renderOne({"--view", "3"}, "3again"), closeUp);
}

// A render that starts at a later moment draws that moment as a render started earlier does: the
// band of that moment, and the floor shadows (which follow the frame before) in its first frame
// too. The piano and the guitar and bass have floor shadows; no note of their songs begins between
// 1.48 and 1.49 s, so starts at either moment leave the same notes at rest.
TEST(OfflineRender, TheFirstFrameOfALaterStartEqualsTheSameMomentOfAnEarlierStart) {
    const std::string bin = KORVANE_BIN_DIR;
    auto lastFrame = [&](const std::string& song, const std::string& from, int frames) {
        const std::string out = ::testing::TempDir() + "offline_later_start_" + from;
        fs::remove_all(out);
        SpawnResult run = spawnProgram(bin + "/korvane", {"--render-frames", out, "--fps", "100", "--size", "160x120",
                                                          "--view", "0", "--from", from, "--to", "1.49", bin + "/" + song});
        EXPECT_TRUE(run.started) << run.error;
        EXPECT_EQ(waitProgram(run.pid), 0);
        char file[32];
        std::snprintf(file, sizeof file, "/frame-%06d.png", frames - 1);
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        EXPECT_TRUE(readPng(out + file, w, h, rgb)) << from << file;
        fs::remove_all(out);
        return rgb;
    };
    for (const char* song : {"test_piano.mid", "test_guitar_bass.mid"}) {
        const std::vector<uint8_t> earlier = lastFrame(song, "1.48", 2);   // 1.48 and 1.49 s
        const std::vector<uint8_t> later = lastFrame(song, "1.49", 1);
        ASSERT_FALSE(later.empty());
        EXPECT_EQ(later, earlier) << song;
    }
}

// Steam puffs and the automatic camera draw random numbers; an offline render draws the same ones
// every time, so two renders of a puff passage give the same frames. The second render starts in a
// later second of the clock, so a clock seed would differ.
TEST(OfflineRender, TwoRendersOfAPuffPassageGiveTheSameFrames) {
    const std::string bin = KORVANE_BIN_DIR;
    auto render = [&](const std::string& name) {
        const std::string out = ::testing::TempDir() + "offline_puffs_test_" + name;
        fs::remove_all(out);
        SpawnResult run = spawnProgram(bin + "/korvane", {"--render-frames", out, "--fps", "4", "--size", "160x120",
                                                          "--from", "0.5", "--to", "3", bin + "/test_small_winds.mid"});
        EXPECT_TRUE(run.started) << run.error;
        EXPECT_EQ(waitProgram(run.pid), 0);
        std::vector<std::vector<uint8_t>> frames;
        for (int frame = 0; frame <= 10; ++frame) {
            char file[32];
            std::snprintf(file, sizeof file, "/frame-%06d.png", frame);
            int w = 0, h = 0;
            std::vector<uint8_t> rgb;
            EXPECT_TRUE(readPng(out + file, w, h, rgb)) << name << file;
            frames.push_back(std::move(rgb));
        }
        fs::remove_all(out);
        return frames;
    };
    const auto first = render("first");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const auto second = render("second");
    ASSERT_EQ(first.size(), second.size());
    for (size_t frame = 0; frame < first.size(); ++frame) EXPECT_EQ(first[frame], second[frame]) << "frame " << frame;
}

}  // namespace

namespace {
// A muted channel's instrument stands on stage at rest: its frames below the fill bar stay the same
// while the song plays, where the same moments of the song heard whole differ (the piano plays).
TEST(OfflineRender, AMutedInstrumentShowsAtRest) {
    const std::string bin = KORVANE_BIN_DIR;
    auto frames = [&](const std::vector<std::string>& extra, const std::string& name) {
        const std::string out = ::testing::TempDir() + "offline_mute_" + name + "_" + std::to_string(::getpid());
        fs::remove_all(out);
        std::vector<std::string> args = {"--render-frames", out, "--fps", "1", "--size", "160x120", "--view", "0",
                                         "--from", "2", "--to", "4"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(bin + "/test_piano.mid");
        SpawnResult run = spawnProgram(bin + "/korvane", args);
        EXPECT_TRUE(run.started) << run.error;
        EXPECT_EQ(waitProgram(run.pid), 0);
        std::vector<std::vector<uint8_t>> pictures;
        for (int i = 0; i < 3; ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "/frame-%06d.png", i);
            int w = 0, h = 0;
            std::vector<uint8_t> rgb;
            EXPECT_TRUE(readPng(out + file, w, h, rgb)) << name << file;
            rgb.erase(rgb.begin(), rgb.begin() + std::min<long>(long(rgb.size()), 10L * w * 3));   // the fill bar's rows
            pictures.push_back(rgb);
        }
        fs::remove_all(out);
        return pictures;
    };
    // The piano's black body: pixels far darker than the dark blue backdrop and the brown floor.
    auto blackPixels = [](const std::vector<uint8_t>& rgb) {
        long n = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += rgb[i] < 16 && rgb[i + 1] < 16 && rgb[i + 2] < 16;
        return n;
    };
    const auto whole = frames({}, "whole");
    const auto muted = frames({"--mute", "1,2"}, "muted");
    ASSERT_EQ(muted.size(), 3u);
    EXPECT_FALSE(whole[0] == whole[1] && whole[1] == whole[2]) << "the piano plays when heard";
    EXPECT_EQ(muted[0], muted[1]);
    EXPECT_EQ(muted[1], muted[2]);
    EXPECT_GT(blackPixels(muted[0]), 40) << "the muted piano is on stage";
    EXPECT_EQ(frames({"--solo", "3"}, "solo"), muted) << "--solo 3 silences the piano's channels 1 and 2";
}
}  // namespace
