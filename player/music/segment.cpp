// The segment's operations.
#include "player/music/segment.h"

#include <algorithm>

HRESULT Segment::GetLength(MUSIC_TIME* out) const {
    if (!out) return E_POINTER;
    *out = length;
    return S_OK;
}

double Segment::seconds() const {
    double total = 0, bpm = 120.0;
    MUSIC_TIME at = 0;
    for (const TempoPoint& point : tempoMap) {
        if (point.time >= length) break;
        if (point.time > at) total += double(point.time - at) * 60.0 / (bpm * DMUS_PPQ);
        at = std::max(at, point.time);
        if (point.bpm > 0) bpm = point.bpm;
    }
    if (length > at) total += double(length - at) * 60.0 / (bpm * DMUS_PPQ);
    return total;
}

HRESULT Segment::SetRepeats(uint32_t repeats) { return repeats == 0 ? S_OK : E_INVALIDARG; }

HRESULT Segment::SetParam(MusicGuid type, uint32_t, uint32_t, MUSIC_TIME, void*) {
    // A segment loaded by our loader is always a Standard MIDI File.
    return type == GUID_StandardMIDIFile ? S_OK : E_INVALIDARG;
}
