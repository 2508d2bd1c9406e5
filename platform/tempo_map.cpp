/*
 * Converts file ticks to music time and music time to seconds and back. The map functions walk the
 * tempo points in time order, carrying the tempo in force from one to the next, starting at the
 * default. A point whose tempo is not positive leaves the previous one in force.
 */
#include "platform/tempo_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

bool MidiTimeBase::setDivision(uint16_t division, std::string& error) {
    if (division & 0x8000) {
        // The high byte is the negated frame rate: 0xE728 gives 25 frames of 40 ticks, so 1000
        // ticks per second.
        const int fps = -int(int8_t(division >> 8));
        const int ticksPerFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame == 0) {
            error = "bad SMPTE time division";
            return false;
        }
        smpte_ = true;
        ticksPerSecond_ = (fps == 29 ? 29.97 : double(fps)) * ticksPerFrame;
        return true;
    }
    if (division == 0) {
        error = "time division is 0";
        return false;
    }
    smpte_ = false;
    ticksPerQuarter_ = division;
    return true;
}

int64_t MidiTimeBase::toMusic(int64_t tick) const {
    if (!smpte_) return tick * kMusicTimePerQuarter / ticksPerQuarter_;
    // The small addend keeps a product that rounding left just below a whole unit from being
    // floored to the one before.
    return int64_t(std::floor(double(tick) / ticksPerSecond_ * (kDefaultBpm / 60.0) * kMusicTimePerQuarter + 1e-9));
}

namespace {
double secondsOf(int64_t units, double bpm) { return double(units) * 60.0 / (bpm * kMusicTimePerQuarter); }
}  // namespace

double secondsAt(const TempoMap& map, int32_t t) {
    double total = 0, bpm = kDefaultBpm;
    int32_t at = 0;
    for (const TempoPoint& point : map) {
        if (point.time >= t) break;
        if (point.time > at) total += secondsOf(int64_t(point.time) - at, bpm);
        at = std::max(at, point.time);
        if (point.bpm > 0) bpm = point.bpm;
    }
    if (t > at) total += secondsOf(int64_t(t) - at, bpm);
    return total;
}

int32_t timeAtSeconds(const TempoMap& map, double s) {
    // Written as a negation so that NaN gives 0 too.
    if (!(s > 0)) return 0;
    double total = 0, bpm = kDefaultBpm;
    int32_t at = 0;
    for (const TempoPoint& point : map) {
        if (point.time > at) {
            const double span = secondsOf(int64_t(point.time) - at, bpm);
            // Stops with bpm still the tempo before this point, which the remainder below is
            // converted at.
            if (total + span >= s) break;
            total += span;
            at = point.time;
        }
        if (point.bpm > 0) bpm = point.bpm;
    }
    const double units = double(at) + (s - total) * bpm * kMusicTimePerQuarter / 60.0;
    return units >= double(INT32_MAX) ? INT32_MAX : int32_t(std::llround(units));
}

double bpmAt(const TempoMap& map, int32_t t) {
    double bpm = kDefaultBpm;
    for (const TempoPoint& point : map) {
        if (point.time > t) break;
        if (point.bpm > 0) bpm = point.bpm;
    }
    return bpm;
}
