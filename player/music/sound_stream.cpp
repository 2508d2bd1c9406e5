/*
 * Passes rendered sound from a producer thread to one reader through a sliding window of samples.
 * The render callback appends blocks until the window reaches ahead_ frames past wanted_; read()
 * raises wanted_, waits for its frames, copies them and trims the front. One mutex and one
 * condition variable serve both sides, so each change that can end a wait is followed by
 * notify_all.
 */
#include "player/music/sound_stream.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>

#include "player/music/render_audio.h"

SoundStream::SoundStream(const std::string& song, const std::string& soundFont, int64_t maxFrames,
                         int64_t aheadFrames, double fromSeconds)
    : ahead_(std::max<int64_t>(aheadFrames, 1)) {
    thread_ = std::thread([this, song, soundFont, maxFrames, fromSeconds] {
        pthread_setname_np(pthread_self(), "korvane-sound");   // named for profiles and benchmarks
        render(song, soundFont, maxFrames, fromSeconds);
    });
}

SoundStream::~SoundStream() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the render thread cannot miss it between testing its
        // condition and going to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SoundStream::render(const std::string& song, const std::string& soundFont, int64_t maxFrames,
                         double fromSeconds) {
    std::string error;
    const bool ok = renderSongSound(song, soundFont, nullptr, [this](const int16_t* block, int frames) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits while the stretch ahead of the reader is full.
        changed_.wait(lock, [&] {
            return stopping_ || first_ + int64_t(samples_.size() / 2) < wanted_ + ahead_;
        });
        if (stopping_) return false;
        samples_.insert(samples_.end(), block, block + 2 * frames);
        lock.unlock();
        changed_.notify_all();
        return true;
    }, error, maxFrames, nullptr, nullptr, fromSeconds);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set on failure too, or a reader waiting for frames that never come would hang.
        ended_ = true;
        if (!ok && !stopping_) error_ = error.empty() ? "the sound could not be rendered" : error;
    }
    changed_.notify_all();
}

bool SoundStream::read(int64_t from, int64_t count, int16_t* out, std::string& error) {
    std::memset(out, 0, size_t(2 * std::max<int64_t>(count, 0)) * sizeof(int16_t));
    std::unique_lock<std::mutex> lock(mutex_);
    wanted_ = std::max(wanted_, from + count);
    changed_.notify_all();
    changed_.wait(lock, [&] { return ended_ || first_ + int64_t(samples_.size() / 2) >= from + count; });
    const int64_t have = first_ + int64_t(samples_.size() / 2);
    // With frames 1000 to 5000 held and the render ended, reading 400 from 4800 copies 200; the
    // rest stays zero.
    const int64_t begin = std::max(from, first_), end = std::min(from + count, have);
    if (end > begin)
        std::memcpy(out + 2 * (begin - from), samples_.data() + 2 * (begin - first_),
                    size_t(2 * (end - begin)) * sizeof(int16_t));
    // What lies before this read is not asked for again; dropped once it is the larger part.
    const int64_t passed = std::min(from, have) - first_;
    // Erasing moves the remaining samples down, so waiting until half are passed keeps the moving
    // no larger than what is dropped.
    if (passed > 0 && 2 * passed >= int64_t(samples_.size() / 2)) {
        samples_.erase(samples_.begin(), samples_.begin() + 2 * passed);
        first_ += passed;
    }
    if (!error_.empty() && !errorTold_) {
        errorTold_ = true;
        error = error_;
        return false;
    }
    return true;
}
