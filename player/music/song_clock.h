// The song's time for what comes from outside the music clock: the messages of a keyboard played
// along with the song, by their own time stamps. Between two changes of the song's course (it
// starts, jumps, pauses or resumes, stops, or its tempo factor changes) song time runs on the
// steady clock at the tempo factor, from where the music clock had it when the change was seen:
// the keyboard's notes keep their own spacing exactly, whatever the sound device's clock does
// meanwhile, and a jump or a pause moves them with the song. It also keeps the stretches of the
// song that were played, by the song's own clock at each reading.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// The song's course as read now.
struct SongCourse {
    uint64_t course = 0;   // changes whenever the song's time jumps or changes its rate
    double seconds = 0;    // song time now: seconds from its start along its tempo map (negative before it)
    double rate = 0;       // song seconds per second from now on: the tempo factor; 0 paused or stopped
    // Song seconds that a loop's wraps went back before now: a recording at song times adds them,
    // so that each pass follows the last in its file.
    double passSeconds = 0;
};

class SongClock {
public:
    // read: the course now (any thread that calls the clock).
    explicit SongClock(std::function<SongCourse()> read) : read_(std::move(read)) {}
    // Reads the course at steady-clock time nowNs; true when it changed since the last reading.
    bool follow(int64_t nowNs);
    // The song time of something that happened at steady-clock time ns (after the last change of
    // course; follow first), and the course's passSeconds when asked for.
    double secondsAt(int64_t ns, double* passSeconds = nullptr) const;
    // The stretches of song time played up to the last reading, [from, to] in song seconds, in
    // the order they were played.
    std::vector<std::pair<double, double>> played() const;
    // The number of the stretch being played (its index in played()).
    int stretch() const;

private:
    std::function<SongCourse()> read_;
    mutable std::mutex mutex_;   // guards what follows (the input thread and the main thread)
    bool started_ = false;
    SongCourse anchor_;          // the course since its last change
    int64_t anchorNs_ = 0;       // when that change was seen
    std::vector<std::pair<double, double>> played_;   // the last one grows while the course holds
};
