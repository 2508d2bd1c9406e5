// Fuzz target: the Standard MIDI File loader must refuse or accept any bytes without reading
// outside them, and an accepted segment must be ordered and fit its length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "player/music/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Segment segment;
    std::string error;
    if (!parseMidiFile(data, size, segment, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    MUSIC_TIME last = 0;
    for (const SegmentEvent& e : segment.events) {
        if (e.time < last || e.time > segment.length) std::abort();
        if (e.type == SegmentEvent::Note && (e.duration < 0 || int64_t(e.time) + e.duration > segment.length))
            std::abort();
        last = e.time;
    }
    return 0;
}
