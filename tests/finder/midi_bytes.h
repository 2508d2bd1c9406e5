// Small Standard MIDI Files built byte by byte for the finder's tests and benchmark.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace midibytes {

using Bytes = std::vector<uint8_t>;

inline void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

inline void appendU32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// "MThd" with length 6, the format, the track count and 480 ticks per quarter note.
inline Bytes header(uint16_t format, uint16_t tracks) {
    Bytes b{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    b.push_back(uint8_t(format >> 8)); b.push_back(uint8_t(format));
    b.push_back(uint8_t(tracks >> 8)); b.push_back(uint8_t(tracks));
    b.push_back(0x01); b.push_back(0xE0);
    return b;
}

// A track chunk; its declared length is the data's size unless given.
inline Bytes track(const Bytes& events, long declared = -1) {
    Bytes b{'M', 'T', 'r', 'k'};
    appendU32(b, declared < 0 ? uint32_t(events.size()) : uint32_t(declared));
    append(b, events);
    return b;
}

inline Bytes events(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) append(b, p);
    return b;
}

inline Bytes song(std::initializer_list<Bytes> tracks, uint16_t format = 1) {
    Bytes b = header(format, uint16_t(tracks.size()));
    for (const Bytes& t : tracks) append(b, track(t));
    return b;
}

// Lowercase letters: never contains "MThd".
inline Bytes junk(size_t n) {
    Bytes b;
    for (size_t i = 0; i < n; ++i) b.push_back(uint8_t('a' + i % 26));
    return b;
}

// Delta 0 and the end-of-track meta event.
inline const Bytes kEnd{0x00, 0xFF, 0x2F, 0x00};

// A song with one track per program: program programs[i] on channel i (channel 9 skipped),
// followed by notesPerTrack notes.
inline Bytes songWithPrograms(const std::vector<int>& programs, int notesPerTrack = 4) {
    Bytes b = header(1, uint16_t(programs.size() + 1));
    append(b, track(events({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, kEnd})));
    uint8_t channel = 0;
    for (int p : programs) {
        if (channel == 9) ++channel;
        Bytes t{0x00, uint8_t(0xC0 | channel), uint8_t(p)};
        for (int n = 0; n < notesPerTrack; ++n) {
            uint8_t key = uint8_t(48 + (n * 7) % 36);
            append(t, {0x60, uint8_t(0x90 | channel), key, 90, 0x60, key, 0});
        }
        append(t, kEnd);
        append(b, track(t));
        channel = uint8_t((channel + 1) % 16);
    }
    return b;
}

// A variable-length quantity.
inline Bytes vlq(uint32_t value) {
    Bytes out{uint8_t(value & 0x7F)};
    while (value >>= 7) out.insert(out.begin(), uint8_t(0x80 | (value & 0x7F)));
    return out;
}

// A delta time followed by an event.
inline Bytes at(uint32_t delta, const Bytes& event) {
    Bytes out = vlq(delta);
    append(out, event);
    return out;
}

inline Bytes tempo(uint32_t micros) { return {0xFF, 0x51, 0x03, uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)}; }
inline Bytes noteOn(int channel, int key) { return {uint8_t(0x90 | channel), uint8_t(key), 100}; }
inline Bytes noteOff(int channel, int key) { return {uint8_t(0x80 | channel), uint8_t(key), 0}; }
inline const Bytes kEndOfTrack{0xFF, 0x2F, 0x00};

// A song with the given format, division and tracks.
inline Bytes songOf(uint16_t format, uint16_t division, std::initializer_list<Bytes> tracks) {
    Bytes b = header(format, uint16_t(tracks.size()));
    b[12] = uint8_t(division >> 8);
    b[13] = uint8_t(division);
    for (const Bytes& t : tracks) append(b, track(t));
    return b;
}

// One note on channel 0 lasting ticks, then the end of the track.
inline Bytes noteTrack(uint32_t ticks) {
    return events({at(0, noteOn(0, 60)), at(ticks, noteOff(0, 60)), at(0, kEndOfTrack)});
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
}

}  // namespace midibytes
