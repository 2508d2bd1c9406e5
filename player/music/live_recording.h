// What was played live, as a Standard MIDI File.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/compose/midi_writer.h"

// One channel message with its time.
struct TimedMessage {
    double seconds = 0;      // time stamp
    uint8_t bytes[3] = {};   // status (a channel message, 0x80..0xEF) and data bytes
    int size = 0;            // bytes used
};

// Ticks per quarter note and tempo of a recording: 480 at 120 beats per minute, 960 ticks a second.
constexpr int kRecordingTicksPerQuarter = 480;
constexpr double kRecordingBeatsPerMinute = 120.0;

// The recording of messages: a format 1 song of a tempo track and one track per channel used, in
// channel order; times in ticks from the first message's time stamp (the song's time 0). Messages
// that are not whole channel messages are left out. A note still on after the last message (and a
// sustain pedal still down) ends at the last message's time, so that nothing hangs in playback.
MidiSong recordingOf(const std::vector<TimedMessage>& messages);
// Writes recordingOf(messages) to path through path + ".part" and a rename; on a failure, false
// with the reason, and nothing is left at path.part (nor a half file at path).
bool writeRecording(const std::string& path, const std::vector<TimedMessage>& messages, std::string& error);
