// Chasing a song: what a play from the song's start leaves in the synthesizer at a moment T, and
// the tempo then. The synthesizer's state is reached the surest way: the song's own channel
// messages before T (programs, bank selects, controllers, mode messages, parameter selections and
// data entry, pitch bends, pressures) are played again into the freshly reset synthesizer, in song
// order, while nothing sounds, so that it applies its own rules to them exactly as in a straight
// play (a bank select takes effect at the next program change; reset-all-controllers keeps what
// it keeps; increments count from the value entered; mono mode is set on the channels it covers).
// Only a message whose whole effect a later one on the same channel overwrites is left out: a
// plain value (a controller that only holds a value, a pitch bend, a pressure) set again later, a
// program changed again later, a bank select made again before the program change that reads it. Notes are not chased: a note that started before T is not sounded.
#pragma once

#include <vector>

#include "player/music/segment.h"

class SongChase {
public:
    // Collects the segment's channel messages before `at`.
    SongChase(const Segment& segment, MUSIC_TIME at);
    // The tempo in force (120 when the song set none).
    double bpm() const { return bpm_; }
    // The messages (type Patch or Midi, song times kept) to play into a reset synthesizer, in song
    // order, to give it the state a straight play leaves at `at`.
    const std::vector<SegmentEvent>& synthMessages() const { return messages_; }

private:
    double bpm_ = 120.0;
    std::vector<SegmentEvent> messages_;
};
