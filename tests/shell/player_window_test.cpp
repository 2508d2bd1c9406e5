// The player in a real X window (Xvfb, started and stopped here), driven with synthetic key
// presses and a mouse click (xdotool): while paused the picture stands still apart from the HUD's
// frame rate, the stage's swing and the automatic camera included; Page Down moves the fill bar on
// by 10 s of the song, four of them sent at once by 40 s; a click on the middle of the fill bar
// jumps to the middle of the song; a jump past the end during the opening fade ends the show. The
// screen is read from Xvfb's frame buffer file.
#include "platform/files.h"
#include "platform/process.h"
#include "player/music/midi_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
constexpr int kWidth = 640, kHeight = 480;
const std::string kBin = KORVANE_BIN_DIR;
const std::string kSong = kBin + "/rocky_1.mid";

// A screen picture: 8-bit red, green, blue per pixel, rows from the top.
struct Screen {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

uint32_t bigEndian(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Reads Xvfb's screen file (X window dump format: a big-endian header, then the pixels of 32-bit
// true colour in the byte order the header gives).
bool readScreen(const std::string& path, Screen& out, std::string& error) {
    std::vector<uint8_t> b;
    if (!readWholeFile(path, b, error)) return false;
    if (b.size() < 100) return error = "short screen file", false;
    const uint32_t headerSize = bigEndian(b, 0), width = bigEndian(b, 16), height = bigEndian(b, 20);
    const uint32_t byteOrder = bigEndian(b, 28), bitsPerPixel = bigEndian(b, 44), bytesPerLine = bigEndian(b, 48);
    const uint32_t redMask = bigEndian(b, 56), greenMask = bigEndian(b, 60), blueMask = bigEndian(b, 64);
    const uint32_t colours = bigEndian(b, 76);
    const size_t pixels = size_t(headerSize) + size_t(colours) * 12;
    if (bitsPerPixel != 32 || width > 10000 || height > 10000 || pixels + size_t(bytesPerLine) * height > b.size())
        return error = "unexpected screen format", false;
    auto channel = [](uint32_t v, uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++shift;
        return uint8_t((v >> shift) & 0xFF);
    };
    out.width = int(width);
    out.height = int(height);
    out.rgb.resize(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &b[pixels + size_t(y) * bytesPerLine + size_t(x) * 4];
            const uint32_t v = byteOrder == 0 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                                              : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
            uint8_t* o = &out.rgb[(size_t(y) * width + x) * 3];
            o[0] = channel(v, redMask);
            o[1] = channel(v, greenMask);
            o[2] = channel(v, blueMask);
        }
    return true;
}

// Writes a screen as a binary PPM file (kept for a look when a test fails).
void writePpm(const Screen& s, const std::string& path) {
    std::string bytes = "P6\n" + std::to_string(s.width) + " " + std::to_string(s.height) + "\n255\n";
    bytes.append(s.rgb.begin(), s.rgb.end());
    std::string error;
    writeWholeFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
}

// The fill bar's place on a 640 x 480 picture: the bar spans x = +-122.087 at 250 units in front
// of the eye, between y = 93 and 96.5, in a 45-degree perspective.
const double kUnit = (kHeight / 2.0) / (250 * std::tan(22.5 * M_PI / 180));   // pixels per unit
const double kBarLeft = kWidth / 2.0 - 122.087 * kUnit, kBarRight = kWidth / 2.0 + 122.087 * kUnit;
const int kBarRow = int(kHeight / 2.0 - 94.75 * kUnit);

// The x where the lit part of the fill bar ends (its left end when the bar is empty).
double fillBarEnd(const Screen& s) {
    int x = int(std::ceil(kBarLeft)) + 1;
    auto lit = [&](int at) {
        const uint8_t* p = s.at(at, kBarRow);
        return p[0] + p[1] + p[2] > 150;
    };
    while (x < int(kBarRight) + 1 && lit(x)) ++x;
    return x;
}

class PlayerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
        dir = (fs::path(::testing::TempDir()) / ("player_window_test-" + std::to_string(getpid()))).string();
        fs::remove_all(dir);
        fs::create_directories(dir + "/fb");
        fs::copy_file(kBin + "/korvane", dir + "/korvane");
        fs::create_symlink(kBin + "/Korvane.ZRC", dir + "/Korvane.ZRC");
        // A window at 32 bits (the size comes from --size).
        const uint8_t settings[14] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};
        std::string error;
        ASSERT_TRUE(writeWholeFile(dir + "/ZRC.cfg", settings, sizeof settings, error)) << error;
        // Xvfb tells the display it chose through file descriptor 3.
        SpawnResult x = spawnProgram("/bin/sh", {"-c", "exec Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 -fbdir '" +
                                                           dir + "/fb' 3>'" + dir + "/display' 2>/dev/null"});
        ASSERT_TRUE(x.started) << x.error;
        xvfb = x.pid;
        for (int i = 0; i < 200 && display.empty(); ++i) {
            std::this_thread::sleep_for(50ms);
            std::vector<uint8_t> bytes;
            if (readWholeFile(dir + "/display", bytes, error) && !bytes.empty() && bytes.back() == '\n')
                display = ":" + std::string(bytes.begin(), bytes.end() - 1);
        }
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    }
    void TearDown() override {
        for (int* pid : {&player, &xvfb})
            if (*pid > 0) {
                kill(*pid, SIGTERM);
                waitpid(*pid, nullptr, 0);
                *pid = -1;
            }
        fs::remove_all(dir);
    }

    // Starts the player on the song in a 640 x 480 window (with more options when given) and waits
    // for its first frame, then for the opening fade when asked.
    void startPlayer(const std::string& options = "", bool waitForTheSong = true) {
        SpawnResult run = spawnProgram(
            "/bin/sh", {"-c", "DISPLAY=" + display + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy exec '" + dir +
                                  "/korvane' --batch --window --size 640x480 --soundfont /usr/share/sounds/sf2/TimGM6mb.sf2 " + options + " '" +
                                  kSong + "' >'" + dir + "/out' 2>'" + dir + "/err'"});
        ASSERT_TRUE(run.started) << run.error;
        player = run.pid;
        std::string err, error;
        for (int i = 0; i < 1200 && err.find("first frame shown") == std::string::npos; ++i) {
            std::this_thread::sleep_for(50ms);
            std::vector<uint8_t> bytes;
            readWholeFile(dir + "/err", bytes, error);
            err.assign(bytes.begin(), bytes.end());
        }
        ASSERT_NE(err.find("first frame shown"), std::string::npos) << err;
        // The pointer over the window: without a window manager the keys go where it is.
        xdotool({"mousemove", "320", "300"});
        if (waitForTheSong) std::this_thread::sleep_for(3s);   // the opening fade is over, the song plays
    }
    // The player's exit status once it has ended by itself within `limit`, else -1.
    int playerExit(std::chrono::milliseconds limit) {
        for (auto waited = 0ms; waited < limit; waited += 50ms) {
            int status = 0;
            if (waitpid(player, &status, WNOHANG) == player) {
                player = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }
    void xdotool(const std::vector<std::string>& args) {
        std::string command = "DISPLAY=" + display + " exec xdotool";
        for (const std::string& a : args) command += " '" + a + "'";
        SpawnResult run = spawnProgram("/bin/sh", {"-c", command});
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_EQ(waitProgram(run.pid), 0) << command;
    }
    // A key held for a few frames (the view keys act only while their key is seen down).
    void tap(const std::string& key) { xdotool({"keydown", key, "sleep", "0.4", "keyup", key}); }
    Screen screen() {
        Screen s;
        std::string error;
        EXPECT_TRUE(readScreen(dir + "/fb/Xvfb_screen0", s, error)) << error;
        return s;
    }
    // Waits a moment for the keys to act and a few frames to be drawn.
    void settle() { std::this_thread::sleep_for(700ms); }
    // Pixels that differ between two pictures, apart from the HUD line along the bottom (the frame
    // rate); both are kept for a look when any does.
    int changedPixels(const Screen& a, const Screen& b, const std::string& name) {
        if (a.width != b.width || a.height != b.height) return kWidth * kHeight;
        int changed = 0;
        for (int y = 0; y < kHeight - 40; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (std::memcmp(a.at(x, y), b.at(x, y), 3) != 0) ++changed;
        if (changed != 0) {
            writePpm(a, ::testing::TempDir() + "player_window_" + name + "_a.ppm");
            writePpm(b, ::testing::TempDir() + "player_window_" + name + "_b.ppm");
        }
        return changed;
    }

    std::string dir, display;
    int xvfb = -1, player = -1;
};

double songSeconds() {
    Segment segment;
    std::string error;
    EXPECT_TRUE(loadMidiFile(kSong, segment, error)) << error;
    return segment.seconds();
}

TEST_F(PlayerWindowTest, PausedThePictureStandsStillAndTheFillBarFollowsJumpsAndClicks) {
    startPlayer();
    // A view chosen by hand, so that no automatic cut moves the camera while paused.
    tap("5");
    std::this_thread::sleep_for(3s);
    tap("p");
    settle();
    const Screen a = screen();
    std::this_thread::sleep_for(1s);
    // The same picture in the window, apart from the HUD line along its bottom (the frame rate).
    EXPECT_EQ(changedPixels(a, screen(), "paused"), 0);
    int lit = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) lit += a.at(x, y)[0] + a.at(x, y)[1] + a.at(x, y)[2] > 100;
    EXPECT_GT(lit, kWidth * kHeight / 10) << "the stage is shown";

    // Page Down while paused: the bar moves on by 10 s of the song, and nothing else moves it.
    const double length = kBarRight - kBarLeft;
    const double tenSeconds = 10.0 / songSeconds() * length;
    const double before = fillBarEnd(screen());
    EXPECT_GT(before, kBarLeft + 3) << "the song has been playing";
    tap("Next");
    settle();
    const Screen jumped = screen();
    EXPECT_NEAR(fillBarEnd(jumped) - before, tenSeconds, 3.0);
    if (std::abs(fillBarEnd(jumped) - before - tenSeconds) > 3.0) writePpm(jumped, ::testing::TempDir() + "player_window_jumped.ppm");

    // Four Page Downs sent at once: 40 s.
    const double beforeFour = fillBarEnd(jumped);
    xdotool({"key", "--delay", "0", "Next", "Next", "Next", "Next"});
    settle();
    EXPECT_NEAR(fillBarEnd(screen()) - beforeFour, 4 * tenSeconds, 3.0);

    // A click on the middle of the bar: the song's middle.
    xdotool({"mousemove", "320", std::to_string(kBarRow)});
    xdotool({"click", "1"});
    settle();
    EXPECT_NEAR(fillBarEnd(screen()), kWidth / 2.0, 3.0);

    // Resumed, the song goes on from there.
    tap("p");
    std::this_thread::sleep_for(2s);
    EXPECT_GT(fillBarEnd(screen()), kWidth / 2.0 + 1);
}

// Paused, the whole picture stands still for 3 s: the stage's swing ('9') and the automatic
// camera ('0': a cut or a glide to a new view) hold with the band.
TEST_F(PlayerWindowTest, PausedTheSwingAndTheAutomaticCameraStandStill) {
    startPlayer();
    for (const char* camera : {"9", "0"}) {
        SCOPED_TRACE(camera);
        tap(camera);
        std::this_thread::sleep_for(500ms);
        tap("p");
        settle();
        const Screen a = screen();
        std::this_thread::sleep_for(3s);
        EXPECT_EQ(changedPixels(a, screen(), std::string("camera_") + camera), 0);
        tap("p");
    }
}

// A jump past the end during the opening fade (held there by the pause, whichever comes first)
// ends the show: the song is not played again from its start.
TEST_F(PlayerWindowTest, AJumpPastTheEndDuringTheOpeningFadeEndsTheShow) {
    startPlayer("--start 150", false);
    xdotool({"key", "p"});
    xdotool({"key", "shift+Next"});
    std::this_thread::sleep_for(300ms);
    xdotool({"key", "p"});
    EXPECT_EQ(playerExit(10s), 0) << "the show ended";
}

// --loop in a real window: for 12 s the fill bar stays between the marks (a 4 s loop of the song),
// the marks stand on the bar, and the key right of the backslash's place ends the loop: the song
// then plays on through B.
TEST_F(PlayerWindowTest, ALoopKeepsTheFillBarBetweenItsMarksUntilBackslashEndsIt) {
    startPlayer("--loop 0:20-0:24");
    const double perSecond = (kBarRight - kBarLeft) / songSeconds();
    const double a = kBarLeft + 20 * perSecond, b = kBarLeft + 24 * perSecond;
    double lowest = kWidth, highest = 0;
    for (int i = 0; i < 24; ++i) {
        const double end = fillBarEnd(screen());
        lowest = std::min(lowest, end);
        highest = std::max(highest, end);
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_GE(lowest, a - 3) << "never before A";
    EXPECT_LE(highest, b + 3) << "never past B";
    EXPECT_GT(highest - lowest, 2 * perSecond) << "the song played within the loop";
    // The marks: pale yellow strokes standing out of the bar's box (its top at y = 98) at A and B.
    const int markRow = int(kHeight / 2.0 - 99.3 * kUnit);
    auto markAt = [&](const Screen& s, double x) {
        for (int at = int(x) - 2; at <= int(x) + 2; ++at) {
            const uint8_t* p = s.at(at, markRow);
            if (p[0] > 220 && p[1] > 200 && p[2] < 170) return true;
        }
        return false;
    };
    const Screen looping = screen();
    EXPECT_TRUE(markAt(looping, a)) << "mark A";
    EXPECT_TRUE(markAt(looping, b)) << "mark B";
    EXPECT_FALSE(markAt(looping, (a + b) / 2)) << "nothing between them";
    if (!markAt(looping, a) || !markAt(looping, b)) writePpm(looping, ::testing::TempDir() + "player_window_loop_marks.ppm");

    tap("backslash");
    std::this_thread::sleep_for(6s);
    const Screen ended = screen();
    EXPECT_GT(fillBarEnd(ended), b + 3) << "the loop ended: the song plays on";
    EXPECT_FALSE(markAt(ended, a) || markAt(ended, b)) << "and its marks are gone";
}

}  // namespace
