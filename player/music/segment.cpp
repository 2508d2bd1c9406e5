// The segment's operations.
#include "player/music/segment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

HRESULT Segment::GetLength(MUSIC_TIME* out) const {
    if (!out) return E_POINTER;
    *out = length;
    return S_OK;
}

namespace {
double secondsOf(MUSIC_TIME units, double bpm) { return double(units) * 60.0 / (bpm * DMUS_PPQ); }
}  // namespace

double Segment::seconds() const { return secondsAt(length); }

double Segment::secondsAt(MUSIC_TIME t) const {
    double total = 0, bpm = 120.0;
    MUSIC_TIME at = 0;
    for (const TempoPoint& point : tempoMap) {
        if (point.time >= t) break;
        if (point.time > at) total += secondsOf(point.time - at, bpm);
        at = std::max(at, point.time);
        if (point.bpm > 0) bpm = point.bpm;
    }
    if (t > at) total += secondsOf(t - at, bpm);
    return total;
}

MUSIC_TIME Segment::timeAtSeconds(double s) const {
    if (!(s > 0)) return 0;
    double total = 0, bpm = 120.0;
    MUSIC_TIME at = 0;
    for (const TempoPoint& point : tempoMap) {
        if (point.time > at) {
            const double span = secondsOf(point.time - at, bpm);
            if (total + span >= s) break;
            total += span;
            at = point.time;
        }
        if (point.bpm > 0) bpm = point.bpm;
    }
    const double units = double(at) + (s - total) * bpm * DMUS_PPQ / 60.0;
    return units >= double(INT32_MAX) ? INT32_MAX : MUSIC_TIME(std::llround(units));
}

double Segment::bpmAt(MUSIC_TIME t) const {
    double bpm = 120.0;
    for (const TempoPoint& point : tempoMap) {
        if (point.time > t) break;
        if (point.bpm > 0) bpm = point.bpm;
    }
    return bpm;
}

HRESULT Segment::SetRepeats(uint32_t repeats) { return repeats == 0 ? S_OK : E_INVALIDARG; }

HRESULT Segment::SetParam(MusicGuid type, uint32_t, uint32_t, MUSIC_TIME, void*) {
    // A segment loaded by our loader is always a Standard MIDI File.
    return type == GUID_StandardMIDIFile ? S_OK : E_INVALIDARG;
}
