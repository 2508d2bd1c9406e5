// Writing a Standard MIDI File of live messages.
#include "player/music/midi_writer.h"

#include <algorithm>
#include <cmath>

#include "platform/files.h"

namespace {
// Turns a list of timed live messages into the bytes of a format 1 MIDI file and writes them to
// disk. Channel messages are sorted into sixteen per-channel event lists with ticks counted from
// the earliest one, then closed off, ordered by tick and written as one track for each channel in
// use, after a tempo track. The byte helpers append to the caller's buffer, most significant byte
// first.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
// Seven bits go in each byte, and every byte but the last has its top bit set. The groups are
// collected lowest first and written in reverse: 200 gives 0x48, then 0x81, and goes out as 81 48.
// Five bytes hold any 32-bit value.
void putVariable(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = uint8_t(v & 0x7F);
    while (v >>= 7) bytes[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n > 0) out.push_back(bytes[--n]);
}
// Data bytes of a channel message by its status.
int dataBytes(uint8_t status) {
    const uint8_t type = status & 0xF0;
    return type == 0xC0 || type == 0xD0 ? 1 : 2;
}

struct TrackEvent {
    uint32_t tick;
    uint8_t bytes[3];
    int size;
};

// Events must already be in tick order: the delta is an unsigned subtraction, so a step backwards
// would wrap to a huge wait. The body is built first because its length precedes it.
void putTrack(std::vector<uint8_t>& out, const std::vector<TrackEvent>& events) {
    std::vector<uint8_t> body;
    uint32_t last = 0;
    for (const TrackEvent& e : events) {
        putVariable(body, e.tick - last);
        last = e.tick;
        body.insert(body.end(), e.bytes, e.bytes + e.size);
    }
    putVariable(body, 0);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});   // end of track
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}
}  // namespace

std::vector<uint8_t> standardMidiFileOf(const std::vector<TimedMessage>& messages) {
    constexpr double kTicksPerSecond = kRecordingTicksPerQuarter * 1e6 / kRecordingMicrosecondsPerQuarter;
    std::vector<TrackEvent> channels[16];
    double first = 0;
    bool any = false;
    for (const TimedMessage& m : messages)
        if (m.size >= 1 && m.bytes[0] >= 0x80 && m.bytes[0] < 0xF0) {
            first = any ? std::min(first, m.seconds) : m.seconds;
            any = true;
        }
    uint32_t end = 0;
    // Tracks what is still held when the messages run out, so that the closing loop can release
    // it.
    bool sounding[16][128] = {};
    bool pedal[16] = {};
    for (const TimedMessage& m : messages) {
        if (m.size < 1 || m.bytes[0] < 0x80 || m.bytes[0] >= 0xF0) continue;
        const int size = 1 + dataBytes(m.bytes[0]);
        // A message cut short is dropped whole, so it never reaches the held-note state.
        if (m.size < size) continue;
        TrackEvent e{uint32_t(std::lround(std::max(0.0, m.seconds - first) * kTicksPerSecond)), {}, size};
        // Masking keeps data bytes below 0x80, which also keeps the note index inside its 128
        // entries.
        for (int i = 0; i < size; ++i) e.bytes[i] = i == 0 ? m.bytes[0] : uint8_t(m.bytes[i] & 0x7F);
        const int channel = e.bytes[0] & 0x0F;
        const uint8_t type = e.bytes[0] & 0xF0;
        // A note-on with velocity 0 counts as a release.
        if (type == 0x90) sounding[channel][e.bytes[1]] = e.bytes[2] > 0;
        if (type == 0x80) sounding[channel][e.bytes[1]] = false;
        if (type == 0xB0 && e.bytes[1] == 64) pedal[channel] = e.bytes[2] >= 64;
        end = std::max(end, e.tick);
        channels[channel].push_back(e);
    }
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    int used = 0;
    for (int c = 0; c < 16; ++c) {
        // These releases take the highest tick of any channel, and the stable sort leaves them
        // behind messages of that same tick.
        for (int n = 0; n < 128; ++n)
            if (sounding[c][n]) channels[c].push_back({end, {uint8_t(0x80 | c), uint8_t(n), 0}, 3});
        if (pedal[c]) channels[c].push_back({end, {uint8_t(0xB0 | c), 64, 0}, 3});
        // Messages from several ports can come a moment out of order.
        std::stable_sort(channels[c].begin(), channels[c].end(),
                         [](const TrackEvent& a, const TrackEvent& b) { return a.tick < b.tick; });
        if (!channels[c].empty()) ++used;
    }
    // The extra one is the tempo track, so a recording without channel messages still declares one
    // track.
    out.push_back(uint8_t((used + 1) >> 8));
    out.push_back(uint8_t(used + 1));
    out.push_back(uint8_t(kRecordingTicksPerQuarter >> 8));
    out.push_back(uint8_t(kRecordingTicksPerQuarter & 0xFF));
    // The tempo track: 120 beats per minute.
    std::vector<uint8_t> tempo = {0x00, 0xFF, 0x51, 0x03, uint8_t(kRecordingMicrosecondsPerQuarter >> 16),
                                  uint8_t(kRecordingMicrosecondsPerQuarter >> 8), uint8_t(kRecordingMicrosecondsPerQuarter),
                                  0x00, 0xFF, 0x2F, 0x00};
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    put32(out, uint32_t(tempo.size()));
    out.insert(out.end(), tempo.begin(), tempo.end());
    for (int c = 0; c < 16; ++c)
        if (!channels[c].empty()) putTrack(out, channels[c]);
    return out;
}

bool writeRecording(const std::string& path, const std::vector<TimedMessage>& messages, std::string& error) {
    const std::vector<uint8_t> bytes = standardMidiFileOf(messages);
    return writeWholeFile(path, bytes.data(), bytes.size(), error, path + ".part");
}
