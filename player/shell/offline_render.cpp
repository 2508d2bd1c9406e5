#include "player/shell/offline_render.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/progress_line.h"
#include "player/core/camera.h"
#include "player/core/player_flags.h"
#include "player/core/tick.h"
#include "player/music/music_engine.h"
#include "player/shell/frame.h"
#include "player/shell/main_loop.h"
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

int renderFramesOffline(const FrameRenderSettings& settings, int width, int height) {
    Performance* performance = musicPerformance;
    if (performance == nullptr) {
        std::fprintf(stderr, "korvane: no music engine to render with\n");
        return 1;
    }
    const int tickMs = tickPeriod.load(std::memory_order_relaxed);
    const double frameSeconds = 1.0 / settings.fps;
    framesPerSecond = settings.fps;     // the HUD shows the picture rate of the rendered show

    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    long long tick = 0;
    long long songStartSample = -1;     // the sample at which the song began playing
    long frame = 0;
    double nextFrameTime = settings.from;
    double songEndedAt = -1;
    double firstMs = 0, drawMsTotal = 0, slowestMs = 0, slowestAt = 0;   // drawing costs, PNG writing aside
    ProgressLine progress("rendering frames");
    if (settings.view >= 0) selectView(settings.view, 0);   // a hand-picked view ends the automatic camera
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
        const double songTime = double(performance->samplesRendered() - songStartSample) / Performance::kSampleRate;
        if (settings.to >= 0 && songTime > settings.to) break;
        if (wasPlaying && !playing && songEndedAt < 0) songEndedAt = songTime;
        if (songEndedAt >= 0 && songTime - songEndedAt > kMaxSecondsAfterSong) {
            std::fprintf(stderr, "\nkorvane: the show did not end %g s after its song; rendering stops\n", kMaxSecondsAfterSong);
            break;
        }
        if (songTime + 1e-9 < nextFrameTime) continue;
        nextFrameTime += frameSeconds;

        const auto drawStart = std::chrono::steady_clock::now();
        drawFrame();
        glFinish();
        const double drawMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - drawStart).count();
        if (frame == 0) firstMs = drawMs;   // includes the first use of every texture
        else drawMsTotal += drawMs;
        if (frame > 0 && drawMs > slowestMs) {
            slowestMs = drawMs;
            slowestAt = songTime;
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        std::string error;
        if (!writePng(frameFileName(settings.folder, frame), width, height, pixels.data(), error)) {
            std::fprintf(stderr, "\nkorvane: %s\n", error.c_str());
            return 1;
        }
        ++frame;
        char detail[64];
        std::snprintf(detail, sizeof detail, "%ld (%.1f s of the song)", frame, songTime);
        progress.show(int(songProgress.load(std::memory_order_relaxed) * 100), detail);
    }
    progress.finish();
    std::fprintf(stderr, "wrote %ld frames to %s\n", frame, settings.folder.c_str());
    if (frame > 1)
        std::fprintf(stderr,
                     "drawing a %dx%d frame took %.2f ms on average (%.1f frames/s), at most %.2f ms (%.1f frames/s) "
                     "at %.1f s of the song; the first frame %.2f ms\n",
                     width, height, drawMsTotal / (frame - 1), 1000.0 * (frame - 1) / drawMsTotal, slowestMs,
                     1000.0 / slowestMs, slowestAt, firstMs);
    return 0;
}
