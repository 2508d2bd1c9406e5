// A thread that looks at a MIDI system's ports twice a second (ports that went away, ports that
// came back) until stopped. Both live MIDI inputs use it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class MidiPortWatcher {
public:
    ~MidiPortWatcher() { stop(); }
    // Calls look every half second on a thread of its own, from now until stop.
    void start(std::function<void()> look) {
        look_ = std::move(look);
        thread_ = std::thread([this] { run(); });
    }
    // Ends the thread (waiting for a look under way); look is not called afterwards.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_) {
            wake_.wait_for(lock, std::chrono::milliseconds(500));
            if (quit_) break;
            lock.unlock();
            look_();
            lock.lock();
        }
    }
    std::function<void()> look_;   // set by start before the thread runs
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool quit_ = false;            // guarded by mutex_
};
