// A loaded song: its messages in music time, its tempo map and its length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/music/music_types.h"

// One message of a segment.
struct SegmentEvent {
    enum Type : uint8_t { Note, Patch, Tempo, Midi };
    MUSIC_TIME time = 0;      // start, music time from the segment's start
    MUSIC_TIME duration = 0;  // notes: length in music time
    double bpm = 0;           // tempo: beats per minute
    Type type = Note;
    uint8_t channel = 0;      // MIDI channel 0..15 (performance channel)
    uint8_t key = 0;          // note: MIDI note number; patch: program; midi: first data byte
    uint8_t velocity = 0;     // note: velocity; midi: second data byte
    uint8_t status = 0;       // midi: status byte (0x80..0xEF)
};

// A tempo change at a music time.
struct TempoPoint {
    MUSIC_TIME time = 0;
    double bpm = 120.0;
};

// The segment: what the performance plays.
class Segment {
public:
    std::vector<SegmentEvent> events;   // in time order; equal times keep file order
    std::vector<TempoPoint> tempoMap;   // tempo changes in time order (empty = 120 bpm throughout)
    MUSIC_TIME length = 0;              // music time at which the segment ends

    HRESULT GetLength(MUSIC_TIME* out) const;    // the length
    HRESULT SetRepeats(uint32_t repeats);        // only 0 (play once) is supported
    double seconds() const;                      // the playing time from start to length, by the tempo map
    double secondsAt(MUSIC_TIME t) const;        // the playing time from start to t (t may pass the length)
    MUSIC_TIME timeAtSeconds(double s) const;    // the music time s seconds after the start (0 for s <= 0)
    double bpmAt(MUSIC_TIME t) const;            // the tempo in force at t (120 before any tempo change)
    HRESULT SetParam(MusicGuid type, uint32_t groupBits, uint32_t index, MUSIC_TIME time, void* data);
};

// Beats per minute from a tempo meta event's microseconds per quarter note.
inline double bpmFromMicroseconds(uint32_t microsecondsPerQuarter) {
    return 60000000.0 / double(microsecondsPerQuarter);
}
