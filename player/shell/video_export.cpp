#include "player/shell/video_export.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "player/music/performance.h"
#include "player/music/sound_stream.h"
#include "player/shell/gl_window.h"
#include "player/shell/picture_queue.h"

namespace {

using Clock = std::chrono::steady_clock;

// Pictures on their way from the read-back to the encoder: enough for the encoder to fall one
// behind while the next is collected, few enough to bound the memory.
constexpr int kPictureBuffers = 3;
// The clock ticks every 5 ms: at most one frame a tick, so no two frames share a time stamp.
constexpr int kMaxVideoFps = 200;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class VideoExportSink : public FrameSink {
public:
    VideoExportSink(const FrameRenderSettings& settings, int width, int height, std::unique_ptr<VideoFileWriter> writer,
                    std::unique_ptr<SoundStream> sound)
        : path_(settings.videoFile), width_(width), height_(height), fps_(settings.fps),
          writer_(std::move(writer)),
          sound_(std::move(sound)),
          // The encoder thread: each picture, then the sound up to its end.
          pictures_(size_t(width) * size_t(height) * 4, kPictureBuffers, "korvane-encode",
                    [this](const PictureQueue::Picture& picture, std::string& error) {
                        return writer_->writePicture(picture.pixels.data(), picture.tag, error) &&
                               writeSoundUpTo(soundFrameAt(picture.tag + 1), error);
                    }) {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        glGenBuffers(2, pixelBuffers_);
        for (GLuint buffer : pixelBuffers_) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }

    ~VideoExportSink() override { glDeleteBuffers(2, pixelBuffers_); }

    std::string label() const override { return "exporting " + path_; }

    bool takeFrame(long, double time, std::string& error) override {
        const auto start = Clock::now();
        // Time stamps come from the music clock: the frame's moment in frames of the video.
        const int64_t pts = std::llround(time * fps_);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadBuffer(GL_BACK);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pixelBuffers_[next_]);
        glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);   // the copy into the buffer
        finishRendering();   // the copy is the renderer's work too: finished before the next frame draws
        pendingPts_[next_] = pts;
        next_ ^= 1;
        const bool ok = collect(next_, error);     // the previous frame's pixels, ready by now
        pendingPts_[next_] = kNone;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        readBackMs_ += millisecondsSince(start);
        return ok;
    }

    bool finish(long frames, bool interrupted, std::string& error) override {
        const auto start = Clock::now();
        bool ok = collect(next_ ^ 1, error);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        readBackMs_ += millisecondsSince(start);
        std::string encoderError;
        const bool encoded = pictures_.finish(encoderError);
        if (!ok) return false;
        // The encoder thread has ended: the sound runs on to the end of the last frame from here.
        if (!encoded || !writeSoundUpTo(soundFrameAt(frames), encoderError)) {
            error = encoderError + " (the unfinished file was removed)";
            return false;
        }
        if (!writer_->finish(error)) {
            error += " (the unfinished file was removed)";
            return false;
        }
        const double seconds = double(frames) / fps_;
        std::fprintf(stderr, "%s %ld frames and %.2f s of sound to %s\n",
                     interrupted ? "stopped early: the file is playable and holds" : "wrote", frames, seconds,
                     path_.c_str());
        if (frames > 0)
            std::fprintf(stderr,
                         "per frame: reading back %.2f ms and waiting for the encoder %.2f ms on the drawing thread; "
                         "converting and encoding %.2f ms on the encoder thread\n",
                         readBackMs_ / frames, pictures_.waitedMs() / frames, pictures_.writingMs() / frames);
        return true;
    }

private:
    static constexpr int64_t kNone = -1;

    // The sample of the sound at which frame `frame` of the video begins.
    int64_t soundFrameAt(int64_t frame) const { return std::llround(double(frame) * Performance::kSampleRate / fps_); }

    // Copies the pixels of pixel buffer `which`, if a frame is pending there, to the encoder.
    bool collect(int which, std::string& error) {
        if (pendingPts_[which] == kNone) return true;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pixelBuffers_[which]);
        const void* mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
        if (mapped == nullptr) {
            error = "the frame could not be read back from GL";
            return false;
        }
        std::vector<uint8_t> pixels;
        if (!pictures_.takeBuffer(pixels, error)) {
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
            error += " (the unfinished file was removed)";
            return false;
        }
        std::memcpy(pixels.data(), mapped, pixels.size());
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        pictures_.hand(std::move(pixels), pendingPts_[which]);
        return true;
    }

    // Writes the song's sound (silence past its end) up to sample `end` of the file: on the encoder
    // thread, and on the main thread once that has ended.
    bool writeSoundUpTo(int64_t end, std::string& error) {
        constexpr int64_t kChunk = 4096;
        std::vector<int16_t> chunk(2 * kChunk);
        int64_t written = writer_->soundFramesWritten();
        while (written < end) {
            const int64_t count = std::min<int64_t>(end - written, kChunk);
            std::string soundError;
            if (!sound_->read(written, count, chunk.data(), soundError))
                std::fprintf(stderr, "\nkorvane: %s; %s\n", soundError.c_str(),
                             written == 0 ? "the video has no sound" : "the video is silent from there on");
            if (!writer_->writeSound(chunk.data(), count, error)) return false;
            written += count;
        }
        return true;
    }

    std::string path_;
    int width_, height_, fps_;
    std::unique_ptr<VideoFileWriter> writer_;  // used by the encoder thread; by the main thread after it ended
    std::unique_ptr<SoundStream> sound_;   // read by the encoder thread; by the main thread after it ended
    GLuint pixelBuffers_[2] = {0, 0};      // main thread: read-backs in turn
    int64_t pendingPts_[2] = {kNone, kNone};  // main thread: the frame each pixel buffer holds
    int next_ = 0;                         // main thread: the pixel buffer the next frame goes to
    double readBackMs_ = 0;                // main thread's cost
    PictureQueue pictures_;                // last: its encoder thread uses the fields above
};

}  // namespace

std::unique_ptr<VideoFileWriter> openVideoExport(const FrameRenderSettings& settings, int width, int height,
                                                 std::string& error) {
    if (settings.fps > kMaxVideoFps) {
        error = settings.videoFile + ": a video takes at most " + std::to_string(kMaxVideoFps) + " frames per second";
        return nullptr;
    }
    VideoFormat format;
    format.width = width;
    format.height = height;
    format.fps = settings.fps;
    format.sampleRate = Performance::kSampleRate;
    return VideoFileWriter::create(settings.videoFile, format, error);
}

int exportVideoOffline(const FrameRenderSettings& settings, int width, int height,
                       std::unique_ptr<VideoFileWriter> writer, const std::string& song, const std::string& soundFont) {
    // The sound is rendered only as far as the pictures go, a little ahead of the encoder. It starts
    // where the show starts (--from), with the state of that moment chased, as the show's does.
    const int64_t soundFrames =
        settings.to >= 0 ? std::llround((std::max(0.0, settings.to - settings.from) + 1) * Performance::kSampleRate) : -1;
    auto sound = std::make_unique<SoundStream>(song, soundFont, soundFrames, 10 * Performance::kSampleRate, settings.from);
    VideoExportSink sink(settings, width, height, std::move(writer), std::move(sound));
    return runShowOffline(settings, width, height, sink);
}
