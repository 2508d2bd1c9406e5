// Where the header of a Standard MIDI File starts. The finder's reader and the player's loader
// both look for it this way, so that a song the finder reads is one the player can load.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// How far into a file the header tag "MThd" is looked for when the file does not start with it.
constexpr size_t kHeaderSearchBytes = 1024;

// Returned by findMidiHeader when the file has no header where one is looked for.
constexpr size_t kNoMidiHeader = std::numeric_limits<size_t>::max();

// True when the 4 bytes at pos are tag.
inline bool midiTagAt(const uint8_t* data, size_t size, size_t pos, const char* tag) {
    return pos <= size && size - pos >= 4 && std::memcmp(data + pos, tag, 4) == 0;
}

// Where "MThd" starts: at 0; at byte 20 of a RIFF file; or at the first offset from 0 up to
// (bytes looked at - 5) within the first kHeaderSearchBytes bytes. kNoMidiHeader when none holds.
inline size_t findMidiHeader(const uint8_t* data, size_t size) {
    if (midiTagAt(data, size, 0, "MThd")) return 0;
    if (midiTagAt(data, size, 0, "RIFF")) return midiTagAt(data, size, 20, "MThd") ? 20 : kNoMidiHeader;
    size_t looked = std::min(size, kHeaderSearchBytes);
    if (looked < 5) return kNoMidiHeader;
    for (size_t pos = 0; pos <= looked - 5; ++pos)
        if (midiTagAt(data, looked, pos, "MThd")) return pos;
    return kNoMidiHeader;
}
