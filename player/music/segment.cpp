// The segment's operations.
#include "player/music/segment.h"


HRESULT Segment::GetLength(MUSIC_TIME* out) const {
    if (!out) return E_POINTER;
    *out = length;
    return S_OK;
}

HRESULT Segment::SetRepeats(uint32_t repeats) { return repeats == 0 ? S_OK : E_INVALIDARG; }

HRESULT Segment::SetParam(MusicGuid type, uint32_t, uint32_t, MUSIC_TIME, void*) {
    // A segment loaded by our loader is always a Standard MIDI File.
    return type == GUID_StandardMIDIFile ? S_OK : E_INVALIDARG;
}
