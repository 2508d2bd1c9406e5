// The recording of a live show.
#include "player/music/live_recording.h"

#include <algorithm>
#include <cmath>

#include "platform/files.h"

namespace {
// Data bytes of a channel message by its status.
int dataBytes(uint8_t status) {
    const uint8_t type = status & 0xF0;
    return type == 0xC0 || type == 0xD0 ? 1 : 2;
}
bool wholeChannelMessage(const TimedMessage& m) {
    return m.size >= 1 && m.bytes[0] >= 0x80 && m.bytes[0] < 0xF0 && m.size >= 1 + dataBytes(m.bytes[0]);
}
}  // namespace

MidiSong recordingOf(const std::vector<TimedMessage>& messages) {
    constexpr double kTicksPerSecond = kRecordingTicksPerQuarter * kRecordingBeatsPerMinute / 60.0;
    double first = 0;
    bool any = false;
    for (const TimedMessage& m : messages)
        if (wholeChannelMessage(m)) {
            first = any ? std::min(first, m.seconds) : m.seconds;
            any = true;
        }
    MidiTrack channels[16];
    bool sounding[16][128] = {};
    uint32_t began[16][128] = {};   // the tick of each sounding note's note-on
    bool pedal[16] = {};
    uint32_t end = 0;
    for (const TimedMessage& m : messages) {
        if (!wholeChannelMessage(m)) continue;
        const uint32_t tick = uint32_t(std::lround(std::max(0.0, m.seconds - first) * kTicksPerSecond));
        const int channel = m.bytes[0] & 0x0F;
        const uint8_t type = m.bytes[0] & 0xF0;
        const uint8_t data1 = m.bytes[1] & 0x7F, data2 = m.bytes[2] & 0x7F;
        end = std::max(end, tick);
        if (type == 0x90 && data2 > 0) {
            channels[channel].noteOn(tick, channel, data1, data2);
            sounding[channel][data1] = true;
            began[channel][data1] = tick;
        } else if (type == 0x80 || type == 0x90) {
            // Within a tick a note-off is written before a note-on, so a note ended in the tick it
            // began (a drum pad's instant note-off, or messages that came in one burst) ends one
            // tick later; otherwise its note-off would come first and the note would sound on.
            const uint32_t off = sounding[channel][data1] ? std::max(tick, began[channel][data1] + 1) : tick;
            channels[channel].noteOff(off, channel, data1);
            end = std::max(end, off);
            sounding[channel][data1] = false;
        } else {
            if (type == 0xB0 && data1 == 64) pedal[channel] = data2 >= 64;
            channels[channel].message(tick, {m.bytes[0], data1, data2}, 1 + dataBytes(m.bytes[0]));
        }
    }
    MidiSong song;
    song.ticksPerQuarter = kRecordingTicksPerQuarter;
    song.tracks.emplace_back().tempo(0, kRecordingBeatsPerMinute);
    for (int c = 0; c < 16; ++c) {
        for (int n = 0; n < 128; ++n)
            if (sounding[c][n]) channels[c].noteOff(std::max(end, began[c][n] + 1), c, n);
        if (pedal[c]) channels[c].controlChange(end, c, 64, 0);
        if (!channels[c].events().empty()) song.tracks.push_back(std::move(channels[c]));
    }
    return song;
}

bool writeRecording(const std::string& path, const std::vector<TimedMessage>& messages, std::string& error) {
    const std::vector<uint8_t> bytes = serialiseMidi(recordingOf(messages));
    return writeWholeFile(path, bytes.data(), bytes.size(), error, path + ".part");
}
