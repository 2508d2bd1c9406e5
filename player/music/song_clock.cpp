#include "player/music/song_clock.h"

#include <algorithm>

namespace {
// A new course that begins where the song had got to (a pause, a stop, its end, a tempo factor)
// continues the stretch played; one that begins elsewhere (a jump) begins a stretch of its own. A
// sound device's clock may run a little off the steady one.
constexpr double kContinuedBackSeconds = 0.05;
constexpr double kContinuedOnSeconds = 0.5;
}  // namespace

bool SongClock::follow(int64_t nowNs) {
    const SongCourse now = read_();
    std::lock_guard<std::mutex> lock(mutex_);
    const bool changed = !started_ || now.course != anchor_.course;
    // The stretches follow the song's own clock, read now; where the song may have got to since
    // the last reading is judged by the anchor.
    const double reached = started_ ? std::max(played_.back().second,
                                               anchor_.seconds + double(nowNs - anchorNs_) * 1e-9 * anchor_.rate)
                                    : 0;
    if (!started_) {
        played_.push_back({now.seconds, now.seconds});
    } else if (changed && (now.seconds < played_.back().second - kContinuedBackSeconds ||
                           now.seconds > reached + kContinuedOnSeconds)) {
        played_.push_back({now.seconds, now.seconds});
    } else {
        played_.back().second = std::max(played_.back().second, now.seconds);
    }
    if (!changed) return false;
    started_ = true;
    anchor_ = now;
    anchorNs_ = nowNs;
    return true;
}

double SongClock::secondsAt(int64_t ns, double* passSeconds) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (passSeconds) *passSeconds = started_ ? anchor_.passSeconds : 0;
    if (!started_) return 0;
    return anchor_.seconds + double(ns - anchorNs_) * 1e-9 * anchor_.rate;
}

std::vector<std::pair<double, double>> SongClock::played() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return played_;
}

int SongClock::stretch() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return played_.empty() ? 0 : int(played_.size()) - 1;
}
