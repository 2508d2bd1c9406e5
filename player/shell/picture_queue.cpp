/*
 * Circulates a fixed set of buffers between two threads: takeBuffer moves one out of free_, hand
 * moves it into queue_, and writeLoop returns it to free_ once written. Pixels are moved, not
 * copied, and one condition variable wakes whichever side waits.
 */
#include "player/shell/picture_queue.h"

#include <pthread.h>

#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
}  // namespace

PictureQueue::PictureQueue(size_t bytes, int buffers, const char* threadName, Writer write)
    : write_(std::move(write)) {
    for (int i = 0; i < buffers; ++i) free_.emplace_back(bytes);
    writer_ = std::thread([this, threadName] {
        pthread_setname_np(pthread_self(), threadName);
        writeLoop();
    });
}

PictureQueue::~PictureQueue() {
    {
        // Emptied before stop, or the writer would first write all that is queued; a picture
        // already being written is still completed.
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
    }
    stop();
}

bool PictureQueue::takeBuffer(std::vector<uint8_t>& pixels, std::string& error) {
    const auto start = Clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    // The error must end this wait too, as a stopped writer gives back no more buffers.
    changed_.wait(lock, [&] { return !free_.empty() || !error_.empty(); });
    waitedMs_ += millisecondsSince(start);
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    pixels = std::move(free_.back());
    free_.pop_back();
    return true;
}

void PictureQueue::hand(std::vector<uint8_t> pixels, int64_t tag) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(Picture{std::move(pixels), tag});
    }
    changed_.notify_all();
}

bool PictureQueue::finish(std::string& error) {
    stop();
    // Read without the lock because stop has joined the writer.
    if (error_.empty()) return true;
    error = error_;
    return false;
}

void PictureQueue::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The destructor calls this again after finish, when there is no thread left to join.
    if (writer_.joinable()) writer_.join();
}

void PictureQueue::writeLoop() {
    for (;;) {
        Picture picture;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty() || stopping_; });
            // Tested on the queue and not on stopping_, so with two pictures waiting at the stop
            // both are written before the thread ends.
            if (queue_.empty()) return;
            picture = std::move(queue_.front());
            queue_.pop_front();
        }
        const auto start = Clock::now();
        std::string error;
        // Runs without the lock, so the drawing thread can take and hand over buffers meanwhile.
        const bool ok = write_(picture, error);
        writingMs_ += millisecondsSince(start);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_.push_back(std::move(picture.pixels));
            // A failing Writer has to set a message: the drawing thread knows a failure only by a
            // non-empty error_.
            if (!ok) error_ = error;
        }
        changed_.notify_all();
        if (!ok) return;
    }
}
