/*
 * Builds MIDI messages as byte arrays stamped with absolute ticks, then lays them out as a
 * Standard MIDI File. The message methods of MidiTrack all end in add, which stores the bytes with
 * a sorting key, so callers may add events in whatever order suits them. serialiseMidi sorts a
 * copy of each track's events and turns absolute ticks into the deltas the format wants. The song
 * itself stays unchanged.
 */
#include "tools/compose/midi_writer.h"

#include <algorithm>

void putVariableLength(std::vector<uint8_t>& out, uint32_t value) {
    // Groups come out lowest first but are written highest first, hence the buffer; five groups
    // hold 35 bits, enough for any 32-bit value. 200 splits into 0x48 and 0x01 and is written as
    // 0x81 0x48; zero still writes one byte.
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1) out.push_back(uint8_t(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

uint8_t clamp7(int v) { return uint8_t(std::clamp(v, 0, 127)); }

}  // namespace

void MidiTrack::add(uint32_t tick, std::vector<uint8_t> bytes, bool offFirst) {
    // Note-offs sort before everything else at their tick, so that a note ending where the next
    // one starts is released first.
    uint32_t order = offFirst ? 0 : ++counter_ + 1;
    events_.push_back({tick, order, std::move(bytes)});
}

void MidiTrack::noteOn(uint32_t tick, int channel, int note, int velocity) {
    // Velocity stops at 1 because a note-on with velocity 0 means a note-off in MIDI.
    add(tick, {uint8_t(0x90 | (channel & 15)), clamp7(note), uint8_t(std::clamp(velocity, 1, 127))});
}

void MidiTrack::noteOff(uint32_t tick, int channel, int note) {
    add(tick, {uint8_t(0x80 | (channel & 15)), clamp7(note), 64}, true);
}

void MidiTrack::note(uint32_t tick, uint32_t length, int channel, int note, int velocity) {
    // An off at the same tick as its on would sort ahead of it and leave the note sounding, so a
    // length of 0 or 1 becomes 2 and the off falls one tick later.
    if (length < 2) length = 2;
    noteOn(tick, channel, note, velocity);
    noteOff(tick + length - 1, channel, note);
}

void MidiTrack::message(uint32_t tick, const uint8_t* bytes, int size) {
    add(tick, std::vector<uint8_t>(bytes, bytes + size));
}

void MidiTrack::programChange(uint32_t tick, int channel, int program) {
    add(tick, {uint8_t(0xC0 | (channel & 15)), clamp7(program)});
}

void MidiTrack::controlChange(uint32_t tick, int channel, int controller, int value) {
    add(tick, {uint8_t(0xB0 | (channel & 15)), clamp7(controller), clamp7(value)});
}

void MidiTrack::tempo(uint32_t tick, double beatsPerMinute) {
    // 120 beats per minute gives 500000 microseconds, sent as 07 A1 20; the result must fit in
    // these three bytes.
    uint32_t microsPerQuarter = uint32_t(60000000.0 / beatsPerMinute + 0.5);
    add(tick, {0xFF, 0x51, 0x03, uint8_t(microsPerQuarter >> 16), uint8_t(microsPerQuarter >> 8),
               uint8_t(microsPerQuarter)});
}

void MidiTrack::timeSignature(uint32_t tick, int numerator, int denominatorPower) {
    add(tick, {0xFF, 0x58, 0x04, uint8_t(numerator), uint8_t(denominatorPower), 24, 8});
}

void MidiTrack::trackName(const std::string& name) { metaText(0, 0x03, name); }

void MidiTrack::metaText(uint32_t tick, uint8_t type, const std::string& text) {
    std::vector<uint8_t> bytes{0xFF, type};
    putVariableLength(bytes, uint32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    add(tick, std::move(bytes));
}

uint32_t MidiTrack::lastTick() const {
    uint32_t last = 0;
    for (const MidiEvent& e : events_) last = std::max(last, e.tick);
    return last;
}

std::vector<uint8_t> serialiseMidi(const MidiSong& song) {
    std::vector<uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    putBigEndian(out, uint32_t(song.tracks.size()), 2);
    putBigEndian(out, song.ticksPerQuarter, 2);
    for (const MidiTrack& track : song.tracks) {
        std::vector<MidiEvent> events = track.events();
        std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
        std::vector<uint8_t> body;
        uint32_t now = 0;
        for (const MidiEvent& e : events) {
            // The subtraction relies on the sort above: with ticks ascending, it can't wrap below
            // zero.
            putVariableLength(body, e.tick - now);
            now = e.tick;
            body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        }
        putVariableLength(body, 0);
        body.insert(body.end(), {0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        putBigEndian(out, uint32_t(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}
