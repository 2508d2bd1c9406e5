#include "player/shell/video_export.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

#include "player/music/performance.h"
#include "player/music/sound_stream.h"
#include "player/shell/gl_window.h"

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
          sound_(std::move(sound)) {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        for (int i = 0; i < kPictureBuffers; ++i) free_.emplace_back(bytes);
        glGenBuffers(2, pixelBuffers_);
        for (GLuint buffer : pixelBuffers_) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        encoder_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "korvane-encode");   // named for profiles and benchmarks
            encodeLoop();
        });
    }

    ~VideoExportSink() override {
        stopEncoder();
        glDeleteBuffers(2, pixelBuffers_);
    }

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
        // The sound runs to the end of the last frame.
        const int64_t videoEnd = std::llround(double(frames) * Performance::kSampleRate / fps_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            soundEnd_ = videoEnd;
        }
        stopEncoder();
        if (!ok) return false;
        if (!encoderError_.empty()) {
            error = encoderError_ + " (the unfinished file was removed)";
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
                         readBackMs_ / frames, waitMs_ / frames, encodeMs_ / frames);
        return true;
    }

private:
    static constexpr int64_t kNone = -1;

    struct Picture {
        std::vector<uint8_t> pixels;
        int64_t pts;
    };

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
        {
            const auto start = Clock::now();
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return !free_.empty() || !encoderError_.empty(); });
            waitMs_ += millisecondsSince(start);
            if (!encoderError_.empty()) {
                glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
                error = encoderError_ + " (the unfinished file was removed)";
                return false;
            }
            pixels = std::move(free_.back());
            free_.pop_back();
        }
        std::memcpy(pixels.data(), mapped, pixels.size());
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(Picture{std::move(pixels), pendingPts_[which]});
        }
        changed_.notify_all();
        return true;
    }

    // Encoder thread: each picture, then the sound up to its end; at the end the rest of the sound.
    void encodeLoop() {
        for (;;) {
            Picture picture;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return !queue_.empty() || stopping_; });
                if (queue_.empty()) break;
                picture = std::move(queue_.front());
                queue_.pop_front();
            }
            const auto start = Clock::now();
            std::string error;
            bool ok = writer_->writePicture(picture.pixels.data(), picture.pts, error) &&
                      writeSoundUpTo(std::llround(double(picture.pts + 1) * Performance::kSampleRate / fps_), error);
            encodeMs_ += millisecondsSince(start);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                free_.push_back(std::move(picture.pixels));
                if (!ok) encoderError_ = error;
            }
            changed_.notify_all();
            if (!ok) return;
        }
        std::string error;
        int64_t end;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            end = soundEnd_;
        }
        if (end >= 0 && !writeSoundUpTo(end, error)) {
            std::lock_guard<std::mutex> lock(mutex_);
            encoderError_ = error;
        }
    }

    // Encoder thread: writes the song's sound (silence past its end) up to sample `end` of the file.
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

    void stopEncoder() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (encoder_.joinable()) encoder_.join();
    }

    std::string path_;
    int width_, height_, fps_;
    std::unique_ptr<VideoFileWriter> writer_;  // used by the encoder thread; by the main thread after it ended
    std::unique_ptr<SoundStream> sound_;   // read by the encoder thread only
    GLuint pixelBuffers_[2] = {0, 0};      // main thread: read-backs in turn
    int64_t pendingPts_[2] = {kNone, kNone};  // main thread: the frame each pixel buffer holds
    int next_ = 0;                         // main thread: the pixel buffer the next frame goes to
    double readBackMs_ = 0, waitMs_ = 0;   // main thread's costs
    double encodeMs_ = 0;                  // encoder thread's cost; read after it ended

    std::mutex mutex_;                     // guards the fields below
    std::condition_variable changed_;
    std::vector<std::vector<uint8_t>> free_;   // picture buffers the main thread may fill
    std::deque<Picture> queue_;            // pictures for the encoder thread
    bool stopping_ = false;                // main thread: no more pictures come
    int64_t soundEnd_ = kNone;             // main thread: where the sound ends, set before stopping
    std::string encoderError_;             // encoder thread: why it stopped
    std::thread encoder_;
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
