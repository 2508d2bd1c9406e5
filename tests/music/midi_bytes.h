// Test helper: builds Standard MIDI File bytes by hand, so that tests can make exactly the file
// they need (running status, odd divisions, truncated or lying lengths).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Variable-length quantity.
inline Bytes varLen(uint32_t v) {
    Bytes out{uint8_t(v & 0x7F)};
    while (v >>= 7) out.insert(out.begin(), uint8_t(0x80 | (v & 0x7F)));
    return out;
}

inline void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

inline void appendBe(Bytes& to, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) to.push_back(uint8_t(v >> (8 * i)));
}

// A track body: events as (delta, bytes) pairs; end-of-track is added unless told otherwise.
struct TrackBytes {
    Bytes body;
    TrackBytes& event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
        append(body, varLen(delta));
        body.insert(body.end(), bytes);
        return *this;
    }
    TrackBytes& tempo(uint32_t delta, uint32_t microsPerQuarter) {
        return event(delta, {0xFF, 0x51, 0x03, uint8_t(microsPerQuarter >> 16), uint8_t(microsPerQuarter >> 8),
                             uint8_t(microsPerQuarter)});
    }
    TrackBytes& end(uint32_t delta = 0) { return event(delta, {0xFF, 0x2F, 0x00}); }
};

inline Bytes chunk(const char* id, const Bytes& body) {
    Bytes out(id, id + 4);
    appendBe(out, uint32_t(body.size()), 4);
    append(out, body);
    return out;
}

// A whole file: header, then the tracks.
inline Bytes midiFile(uint16_t format, uint16_t division, const std::vector<TrackBytes>& tracks) {
    Bytes header;
    appendBe(header, format, 2);
    appendBe(header, uint16_t(tracks.size()), 2);
    appendBe(header, division, 2);
    Bytes out = chunk("MThd", header);
    for (const TrackBytes& t : tracks) append(out, chunk("MTrk", t.body));
    return out;
}

// The same file inside a RIFF RMID wrapper.
inline Bytes riffWrap(const Bytes& smf) {
    Bytes body{'R', 'M', 'I', 'D'};
    Bytes data = chunk("data", smf);
    // RIFF sizes are little-endian.
    data[4] = uint8_t(smf.size()); data[5] = uint8_t(smf.size() >> 8);
    data[6] = uint8_t(smf.size() >> 16); data[7] = uint8_t(smf.size() >> 24);
    append(body, data);
    if (smf.size() & 1) body.push_back(0);
    Bytes out{'R', 'I', 'F', 'F'};
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(body.size() >> (8 * i)));
    append(out, body);
    return out;
}
