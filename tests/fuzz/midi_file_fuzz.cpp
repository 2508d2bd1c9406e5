// Fuzz target: the Standard MIDI File loader must refuse or accept any bytes without reading
// outside them; an accepted segment must be ordered and fit its length, and a damaged file is
// accepted only with a note saying what was repaired and at least one note to play.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/music/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> exact(data, data + size);   // exactly sized, so any overread is caught
    Segment segment;
    std::string error;
    RecoveryNotes recovered;
    if (!parseMidiFile(exact.data(), exact.size(), segment, error, &recovered)) {
        if (error.empty()) std::abort();
        return 0;
    }
    MUSIC_TIME last = 0;
    bool anyNote = false;
    for (const SegmentEvent& e : segment.events) {
        if (e.time < last || e.time > segment.length) std::abort();
        if (e.type == SegmentEvent::Note && (e.duration < 0 || int64_t(e.time) + e.duration > segment.length))
            std::abort();
        anyNote = anyNote || e.type == SegmentEvent::Note;
        last = e.time;
    }
    for (const std::string& note : recovered)
        if (note.empty()) std::abort();
    if (!recovered.empty() && (!anyNote || recoveryLine("f.mid", recovered).empty())) std::abort();
    return 0;
}
