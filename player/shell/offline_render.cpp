#include "player/shell/offline_render.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/progress_line.h"
#include "player/core/camera.h"
#include "player/core/player_flags.h"
#include "player/core/tick.h"
#include "player/music/music_engine.h"
#include "player/shell/frame.h"
#include "player/shell/frame_costs.h"
#include "player/shell/main_loop.h"
#include "player/shell/picture_queue.h"
#include "player/shell/png_writer.h"

namespace {

// Music-clock time the show may run at most after its song ended before rendering gives up.
constexpr double kMaxSecondsAfterSong = 120;
// Music-clock time the opening may take before the song must have started.
constexpr long long kMaxSecondsBeforeSong = 60;

std::string frameFileName(const std::string& folder, long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", frame);
    return folder + "/" + name;
}

}  // namespace

long long tickStartSample(long long tick, int tickMilliseconds) {
    return tick * Performance::kSampleRate * tickMilliseconds / 1000;
}

namespace {

// Writes each frame as a PNG file in a folder, on a thread of its own: a frame is compressed and
// written while the next one is drawn. With KORVANE_FRAMES_UNWRITTEN=1 (for the frame-rate
// benchmark, which wants the drawing's cost alone) frames are read back but not written.
class PngFrameSink : public FrameSink {
public:
    PngFrameSink(std::string folder, int width, int height)
        : folder_(std::move(folder)), width_(width), height_(height), unwritten_(framesUnwritten()),
          pictures_(size_t(width) * size_t(height) * 3, kPngBuffers, "korvane-png",
                    [this](const PictureQueue::Picture& picture, std::string& error) {
                        return unwritten_ || writePng(frameFileName(folder_, long(picture.tag)), width_, height_,
                                                      picture.pixels.data(), error);
                    }) {}
    std::string label() const override { return "rendering frames"; }
    bool takeFrame(long frame, double, std::string& error) override {
        std::vector<uint8_t> pixels;
        if (!pictures_.takeBuffer(pixels, error)) return false;
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        pictures_.hand(std::move(pixels), frame);
        return true;
    }
    bool finish(long frames, bool interrupted, std::string& error) override {
        if (!pictures_.finish(error)) return false;
        std::fprintf(stderr, "%s%s %ld frames to %s\n", interrupted ? "stopped: " : "",
                     unwritten_ ? "drew (and did not write)" : "wrote", frames, folder_.c_str());
        return true;
    }

private:
    static bool framesUnwritten() {
        const char* value = std::getenv("KORVANE_FRAMES_UNWRITTEN");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }
    // Frames on their way to their files: the writer may fall two behind before the drawing waits.
    static constexpr int kPngBuffers = 3;
    const std::string folder_;
    const int width_, height_;
    const bool unwritten_;
    PictureQueue pictures_;   // last: its thread uses the fields above
};

// Draws a frame at the first written moment without keeping it. A frame takes some of its picture
// from the frame before (the floor shadows follow the previous frame's drawn counts, the
// recorder's puffs the copy angles its draw stored), so the first written frame then equals the
// frame of a render started earlier. The camera swing is put back and the frame costs skip it.
void drawUnwrittenFrame() {
    const float angle = swingAngle.load(std::memory_order_relaxed);
    const int16_t direction = swingDirection.load(std::memory_order_relaxed);
    const int16_t pause = swingPause.load(std::memory_order_relaxed);
    const bool costs = frameCostsEnabled();
    enableFrameCosts(false);
    drawFrame();
    enableFrameCosts(costs);
    swingAngle.store(angle, std::memory_order_relaxed);
    swingDirection.store(direction, std::memory_order_relaxed);
    swingPause.store(pause, std::memory_order_relaxed);
}

// "m:ss" for a number of seconds.
std::string minutesAndSeconds(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

int runShowOffline(const FrameRenderSettings& settings, int width, int height, FrameSink& sink) {
    Performance* performance = musicPerformance;
    if (performance == nullptr) {
        std::fprintf(stderr, "korvane: no music engine to render with\n");
        return 1;
    }
    const int tickMs = tickPeriod.load(std::memory_order_relaxed);
    const double frameSeconds = 1.0 / settings.fps;
    framesPerSecond = settings.fps;     // the HUD shows the picture rate of the rendered show

    long long tick = 0;
    long long songStartSample = -1;     // the sample at which the song began playing
    long frame = 0;
    double nextFrameTime = settings.from;
    double songEndedAt = -1;
    bool reachedEnd = false;            // the show ended, or settings.to was passed
    double firstMs = 0, drawMsTotal = 0, slowestMs = 0, slowestAt = 0;   // drawing costs, the sink's work aside
    ProgressLine progress(sink.label());
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    if (settings.view >= 0) selectView(settings.view, 0);
    enableFrameCosts(frameCostsRequested());   // a hand-picked view ends the automatic camera
    struct FrameTimesFile {
        FrameTimesFile() { openFrameTimes(); }
        ~FrameTimesFile() { closeFrameTimes(); }
    } frameTimesFile;
    while (quitFlag.load(std::memory_order_relaxed) == 0) {
        const bool wasPlaying = performance->IsPlaying(nullptr) == S_OK;
        performance->advanceSamples(tickStartSample(tick + 1, tickMs) - tickStartSample(tick, tickMs));
        ++tick;
        animationTick();
        const bool playing = performance->IsPlaying(nullptr) == S_OK;
        if (songStartSample < 0) {
            if (!playing) {             // the opening fade: before the song's first sample
                if (tickStartSample(tick, tickMs) > kMaxSecondsBeforeSong * Performance::kSampleRate) {
                    std::fprintf(stderr, "korvane: the song did not start; nothing rendered\n");
                    return 1;
                }
                continue;
            }
            songStartSample = performance->samplesRendered();
        }
        // The song started at --from (a jump there, as the live show's --start).
        const double songTime =
            settings.from + double(performance->samplesRendered() - songStartSample) / Performance::kSampleRate;
        if (settings.to >= 0 && songTime > settings.to) {
            reachedEnd = true;
            break;
        }
        if (wasPlaying && !playing && songEndedAt < 0) songEndedAt = songTime;
        if (songEndedAt >= 0 && songTime - songEndedAt > kMaxSecondsAfterSong) {
            std::fprintf(stderr, "\nkorvane: the show did not end %g s after its song; rendering stops\n", kMaxSecondsAfterSong);
            reachedEnd = true;
            break;
        }
        if (songTime + 1e-9 < nextFrameTime) continue;
        nextFrameTime += frameSeconds;

        // The renderer's first draw with each state is slow: taken before the first frame is timed.
        if (frame == 0) {
            warmUpFrameDrawing();
            drawUnwrittenFrame();
        }
        const auto drawStart = std::chrono::steady_clock::now();
        const double cpuStart = frameCostsEnabled() ? processCpuMs() : 0;
        drawFrame();   // finished: its time is the drawing's alone
        if (frameCostsEnabled() && frame > 0) addFrameCpuMs(processCpuMs() - cpuStart);
        const double drawMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drawStart).count();
        logFrameTime(frame, songTime, drawMs);
        if (frame == 0) firstMs = drawMs;   // includes the first use of every texture
        else drawMsTotal += drawMs;
        if (frame > 0 && drawMs > slowestMs) {
            slowestMs = drawMs;
            slowestAt = songTime;
        }
        if (!sink.takeFrame(frame, songTime - settings.from, error)) {
            progress.finish();
            std::fprintf(stderr, "korvane: %s\n", error.c_str());
            return 1;
        }
        ++frame;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double done = songProgress.load(std::memory_order_relaxed);
        const double speed = wall > 0 ? (songTime - settings.from) / wall : 0;
        char detail[128];
        std::snprintf(detail, sizeof detail, "%ld (%.1f s of the song, %.2fx real time, %s left)", frame, songTime,
                      speed, done > 0 ? minutesAndSeconds(wall * (1 - done) / done).c_str() : "?:??");
        progress.show(done, detail);
    }
    progress.finish();
    // The quit flag ends the show at its end; before the song has ended it was a signal.
    const bool interrupted = !reachedEnd && songEndedAt < 0;
    if (!sink.finish(frame, interrupted, error)) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        return 1;
    }
    if (frame > 1)
        std::fprintf(stderr,
                     "drawing a %dx%d frame took %.2f ms on average (%.1f frames/s), at most %.2f ms (%.1f frames/s) "
                     "at %.1f s of the song; the first frame %.2f ms\n",
                     width, height, drawMsTotal / (frame - 1), 1000.0 * (frame - 1) / drawMsTotal, slowestMs,
                     1000.0 / slowestMs, slowestAt, firstMs);
    printFrameCosts(stderr);
    enableFrameCosts(false);
    return 0;
}

int renderFramesOffline(const FrameRenderSettings& settings, int width, int height) {
    PngFrameSink sink(settings.folder, width, height);
    return runShowOffline(settings, width, height, sink);
}
