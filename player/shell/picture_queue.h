// Pictures handed from the drawing thread to a writer thread of their own, in order. A fixed pool of
// picture buffers bounds the memory: the drawing thread waits only when the writer is that many
// pictures behind. The writer's first failure stops it; the drawing thread learns of it when it next
// asks for a buffer, or at the end. The offline renders use it, so that a frame is compressed and
// written while the next one is drawn.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PictureQueue {
public:
    struct Picture {
        std::vector<uint8_t> pixels;
        int64_t tag = 0;   // what the drawing thread says of the picture (its frame, its time stamp)
    };
    // Writes one picture on the writer thread; false with the reason stops the writer.
    using Writer = std::function<bool(const Picture& picture, std::string& error)>;

    // Starts the writer thread, named threadName (for profiles), with `buffers` buffers of `bytes`.
    PictureQueue(size_t bytes, int buffers, const char* threadName, Writer write);
    // Stops the writer thread; pictures not yet written are dropped.
    ~PictureQueue();
    PictureQueue(const PictureQueue&) = delete;
    PictureQueue& operator=(const PictureQueue&) = delete;

    // Drawing thread: a free buffer to fill, waiting for one; false with the writer's error once it failed.
    bool takeBuffer(std::vector<uint8_t>& pixels, std::string& error);
    // Drawing thread: queues a buffer from takeBuffer, filled, for the writer.
    void hand(std::vector<uint8_t> pixels, int64_t tag);
    // Drawing thread: waits until every queued picture is written and ends the writer thread; false
    // with the writer's error when it failed.
    bool finish(std::string& error);

    // Drawing thread: milliseconds spent waiting for a free buffer.
    double waitedMs() const { return waitedMs_; }
    // Milliseconds the writer spent writing; read after finish.
    double writingMs() const { return writingMs_; }

private:
    void writeLoop();   // writer thread
    void stop();

    Writer write_;
    double waitedMs_ = 0;                   // drawing thread
    double writingMs_ = 0;                  // writer thread; read after it ended
    std::mutex mutex_;                      // guards the fields below
    std::condition_variable changed_;
    std::vector<std::vector<uint8_t>> free_;   // buffers the drawing thread may fill
    std::deque<Picture> queue_;             // pictures for the writer, oldest first
    bool stopping_ = false;                 // drawing thread: no more pictures come
    std::string error_;                     // writer thread: why it stopped
    std::thread writer_;
};
