// Notes ended by events: which live notes each channel holds, by key or by pedal.
#include "player/music/note_release.h"

#include "player/music/band_state.h"

namespace {
enum Held : uint8_t { Up = 0, ByKey = 1, ByPedal = 2 };

// Music thread only.
Held heldNotes[kLiveChannels][128];
bool pedalDown[kLiveChannels];
bool patched[kLiveChannels];

// Ends note n of the channel on the band, unless another note still held on the channel shares its
// key row (the twelve-row kinds put every octave of a pitch on one row).
void endOnBand(uint32_t channel, int note) {
    const int kind = channelKindTable[channel].load(std::memory_order_relaxed);
    const int row = keyRowOf(kind, note);
    if (row < 0 || kind == KindDrumKit) return;   // a drum hit has no hold
    InstanceArrayBase* array = instanceArrayOf(kind);
    if (!array) return;
    const int index = array->channelMap[channel].load(std::memory_order_relaxed);
    if (index < 0 || index >= array->count()) return;
    for (int other = 0; other < 128; ++other)
        if (other != note && heldNotes[channel][other] != Up && keyRowOf(kind, other) == row) return;
    const NoteQueueView queue = array->queue(index);
    if (row < queue.rows) queue.releaseRow(row);
}

void release(uint32_t channel, int note) {
    if (heldNotes[channel][note] == Up) return;
    heldNotes[channel][note] = Up;
    endOnBand(channel, note);
}
}  // namespace

void handleReleaseMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    const uint32_t channel = status & 0x0F;
    const int note = data1 & 0x7F;
    switch (status & 0xF0) {
    case 0x80:
        if (heldNotes[channel][note] != ByKey) return;
        if (pedalDown[channel])
            heldNotes[channel][note] = ByPedal;
        else
            release(channel, note);
        return;
    case 0xB0:
        switch (data1) {
        case 64:    // the sustain pedal
        case 121:   // reset all controllers: the pedal too
            pedalDown[channel] = data1 == 64 && data2 >= 64;
            if (pedalDown[channel]) return;
            for (int n = 0; n < 128; ++n)
                if (heldNotes[channel][n] == ByPedal) release(channel, n);
            return;
        case 123:   // all notes off: as a note-off for each, so the pedal keeps what it holds
            for (int n = 0; n < 128; ++n)
                if (heldNotes[channel][n] == ByKey) handleReleaseMessage(uint8_t(0x80 | channel), uint8_t(n), 0);
            return;
        case 120:   // all sound off: every note ends at once
            for (int n = 0; n < 128; ++n) release(channel, n);
            return;
        default: return;
        }
    default: return;
    }
}

void noteHeldByKey(uint32_t channel, int note) {
    if (channel < uint32_t(kLiveChannels)) heldNotes[channel][note & 0x7F] = ByKey;
}

void releaseChannelBeforePatch(uint32_t channel) {
    if (channel >= uint32_t(kLiveChannels)) return;
    for (int n = 0; n < 128; ++n) release(channel, n);
    patched[channel] = true;
}

bool channelHasNoPatch(uint32_t channel) { return channel < uint32_t(kLiveChannels) && !patched[channel]; }

int notesHeld() {
    int held = 0;
    for (const auto& channel : heldNotes)
        for (Held h : channel) held += h != Up;
    return held;
}

void resetNoteRelease() {
    for (auto& channel : heldNotes)
        for (Held& held : channel) held = Up;
    for (bool& down : pedalDown) down = false;
    for (bool& seen : patched) seen = false;
}
