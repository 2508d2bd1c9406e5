// Song time: a Standard MIDI File's ticks as music time (768 units per quarter note), and music
// time as seconds through the song's tempo map. The player's song loader and the finder's reader
// both time songs with this, so that the length the finder shows is the one the player's fill bar
// runs over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Music-time units per quarter note.
constexpr int kMusicTimePerQuarter = 768;
// The tempo before a song's first tempo change.
constexpr double kDefaultBpm = 120.0;

// A tempo change at a music time.
struct TempoPoint {
    int32_t time = 0;
    double bpm = kDefaultBpm;
};

// A song's tempo changes in time order (empty = 120 bpm throughout).
using TempoMap = std::vector<TempoPoint>;

// Beats per minute from a tempo meta event's microseconds per quarter note.
inline double bpmFromMicroseconds(uint32_t microsecondsPerQuarter) {
    return 60000000.0 / double(microsecondsPerQuarter);
}

// A file's time division as a conversion of its ticks to music time.
class MidiTimeBase {
public:
    // Takes the header's division: ticks per quarter note, or an SMPTE frame rate (24, 25, 29.97
    // or 30) and ticks per frame. False with the reason for a division of 0 or a bad SMPTE one.
    bool setDivision(uint16_t division, std::string& error);
    // SMPTE times are real time: they are laid out at 120 bpm and do not follow tempo changes.
    bool smpte() const { return smpte_; }
    // The music time of an absolute tick.
    int64_t toMusic(int64_t tick) const;

private:
    bool smpte_ = false;
    int64_t ticksPerQuarter_ = 1;   // metrical division
    double ticksPerSecond_ = 0;     // SMPTE division
};

// The playing time in seconds from the start to music time t (t may pass the song's end).
double secondsAt(const TempoMap& map, int32_t t);
// The music time s seconds after the start (0 for s <= 0).
int32_t timeAtSeconds(const TempoMap& map, double s);
// The tempo in force at t (120 before any tempo change).
double bpmAt(const TempoMap& map, int32_t t);
