// The band's three threads at once, as the player runs them: a music clock driven by a paced audio
// thread (with the sequencer thread handing notes to the note tool), the 5 ms tick on its own
// thread, and a main thread that reads what a frame reads, moves the swing and presses keys.
// Meant for the ThreadSanitizer run: the shared state must show no data race.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "player/core/camera.h"
#include "player/core/player_flags.h"
#include "player/core/song_jump.h"
#include "player/core/song_loop.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/music/band_state.h"
#include "player/music/music_engine.h"
#include "tests/core/band_harness.h"
#include "tests/core/convention_updates.h"
#include "tests/core/test_songs.h"

namespace {

using Clock = std::chrono::steady_clock;

// Renders silence at the wall clock's pace, 10 ms a buffer, on its own thread.
class PacedAudio : public AudioDriver {
public:
    bool open(Performance& performance, std::string&) override {
        running_ = true;
        thread_ = std::thread([this, &performance] {
            auto next = Clock::now();
            while (running_.load()) {
                performance.renderAudio(nullptr, Performance::kSampleRate / 100);
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
        });
        return true;
    }
    void close() override {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    ~PacedAudio() override { close(); }

private:
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// What a frame reads: camera, swing, vibration, fade, and every visible piano and the drum queue.
int readLikeAFrame() {
    int seen = 0;
    CameraLookAt look = cameraLookAt();
    seen += look.eye[1] > -1000.0f;
    advanceSwing();
    seen += vibrationPhase.load(std::memory_order_relaxed) + static_cast<int>(fadeLevel.load() * 10);
    int pianos = pianoInstances.count();
    for (int i = 0; i < pianos; ++i) {
        const PianoInstance& piano = pianoInstances[i];
        if (piano.visible.load(std::memory_order_relaxed) != 1) continue;
        for (int row = 0; row < PianoInstance::rows; ++row) seen += piano.startCountdown[row][0].load(std::memory_order_relaxed) > 0;
    }
    if (drumKitActive.load(std::memory_order_relaxed) == 1)
        for (int note = 35; note < 60; ++note) seen += drumQueue.startCountdown[note][0].load(std::memory_order_relaxed) > 0;
    return seen;
}

// The 5 ms tick on a thread of its own, until stop.
std::thread tickThread(const std::atomic<bool>& stop) {
    return std::thread([&stop] {
        auto next = Clock::now();
        while (!stop.load()) {
            animationTick();
            next += std::chrono::milliseconds(5);
            std::this_thread::sleep_until(next);
        }
    });
}

TEST(BandThreadsTest, TickMusicAndFrameThreadsPlayASongToTheEnd) {
    BandHarness harness(std::make_unique<PacedAudio>());
    bandHooks = BandHooks{};
    installConventionUpdates();
    ASSERT_TRUE(harness.loadSong(quarterNoteSong(6, 240, true))) << harness.error();

    std::atomic<bool> stopTimer{false};
    std::thread timer = tickThread(stopTimer);

    auto start = Clock::now();
    int frames = 0;
    int seen = 0;
    bool keysPressed = false;
    while (quitFlag.load() == 0 && Clock::now() - start < std::chrono::seconds(30)) {
        seen += readLikeAFrame();
        ++frames;
        if (!keysPressed && fadingIn.load() == 0) {
            keyDown['9'].store(1);  // swing on, cleared by the tick
            keyDown[VK_RIGHT].store(1);
            keysPressed = true;
        }
        if (keysPressed && masterTempo.load() >= 2.0f) keyDown[VK_RIGHT].store(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stopTimer = true;
    timer.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    EXPECT_EQ(quitFlag.load(), 1) << "the player should end by itself";
    EXPECT_EQ(songProgress.load(), 1.0f);
    EXPECT_EQ(swingOn.load(), 1);
    EXPECT_GT(frames, 0);
    EXPECT_GT(seen, 0);
    // Opening and closing fades (0.8 s) and six and a half beats, most at double speed (2 s).
    EXPECT_LT(seconds, 10.0);
    bandHooks = BandHooks{};
}

// A loop on the audio clock while another thread reads a recording's time, as a keyboard's input
// thread does: the wraps and the reads share no unguarded state, and the recording's time runs on
// past the loop's length. Each pass lasts the passage's own second: the wrap leaves early by the
// jump's lead, so that A sounds when B would have.
TEST(BandThreadsTest, ALoopWrapsWhileAnInputThreadReadsTheRecordingsTime) {
    BandHarness harness(std::make_unique<PacedAudio>());
    ASSERT_TRUE(harness.loadSong(quarterNoteSong(6, 240, true))) << harness.error();
    ASSERT_TRUE(cueSongLoop(1.0, 2.0));

    std::atomic<bool> stop{false};
    std::atomic<double> latest{0};
    std::thread timer = tickThread(stop);
    std::thread input([&] {
        while (!stop.load()) {
            const SongCourse course = songCourseNow();
            latest.store(std::max(latest.load(), course.seconds + course.passSeconds));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    // The opening fade, then 4 s: the wall-clock moments the song goes back.
    std::vector<double> wraps;
    const auto start = Clock::now();
    int32_t before = songTimeNow();
    while (Clock::now() - start < std::chrono::milliseconds(4500)) {
        const int32_t now = songTimeNow();
        if (now < before - 768) wraps.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        before = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int32_t songTime = songTimeNow();
    stop = true;
    timer.join();
    input.join();
    constexpr int32_t kSecond = 1536;
    EXPECT_GE(songTime, kSecond - 16);
    EXPECT_LE(songTime, 2 * kSecond + 16);
    EXPECT_GT(latest.load(), 3.0) << "the recording's time runs on through the wraps";
    ASSERT_GE(wraps.size(), 3u);
    const double period = (wraps.back() - wraps.front()) / double(wraps.size() - 1);
    EXPECT_NEAR(period, 1.0, 0.03) << "a pass lasts the passage, not the passage and the jump's lead";
}

}  // namespace
