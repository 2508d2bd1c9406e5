// A loaded song: its messages in music time, its tempo map and its length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tempo_map.h"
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

// A text or lyric meta event of the song, its bytes as the file has them.
struct SongText {
    enum Kind : uint8_t { Text = 1, Lyric = 5 };   // the meta event type
    MUSIC_TIME time = 0;
    Kind kind = Text;
    std::string bytes;
};

// The segment: what the performance plays.
class Segment {
public:
    std::vector<SegmentEvent> events;   // in time order; equal times keep file order
    TempoMap tempoMap;                  // tempo changes in time order (empty = 120 bpm throughout)
    MUSIC_TIME length = 0;              // music time at which the segment ends
    std::vector<SongText> texts;        // text and lyric events in time order; equal times keep file order
    uint16_t division = 0;              // the file's time division as its header gives it (0: not from a file)

    HRESULT GetLength(MUSIC_TIME* out) const;    // the length
    HRESULT SetRepeats(uint32_t repeats);        // only 0 (play once) is supported
    // Timing by the tempo map (platform/tempo_map.h).
    double seconds() const { return ::secondsAt(tempoMap, length); }   // the playing time from start to length
    double secondsAt(MUSIC_TIME t) const { return ::secondsAt(tempoMap, t); }
    MUSIC_TIME timeAtSeconds(double s) const { return ::timeAtSeconds(tempoMap, s); }
    double bpmAt(MUSIC_TIME t) const { return ::bpmAt(tempoMap, t); }
    HRESULT SetParam(MusicGuid type, uint32_t groupBits, uint32_t index, MUSIC_TIME time, void* data);
};

static_assert(DMUS_PPQ == kMusicTimePerQuarter, "the segment's music time is the tempo map's");
