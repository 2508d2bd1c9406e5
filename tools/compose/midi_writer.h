// Writing Standard MIDI Files: tracks of timed channel and meta events, serialised as format 1.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// One event of a track at an absolute tick; bytes is the complete message (status first, or
// 0xFF type length data for a meta event).
struct MidiEvent {
    uint32_t tick = 0;
    uint32_t order = 0;          // keeps events at the same tick in the order they were added
    std::vector<uint8_t> bytes;
};

// A track being built; events may be added in any order, they are sorted on writing.
class MidiTrack {
public:
    void noteOn(uint32_t tick, int channel, int note, int velocity);
    void noteOff(uint32_t tick, int channel, int note);
    // A note of the given length in ticks (note-on, then note-off one tick before the next
    // note of the same key could start, so repeated notes never overlap).
    void note(uint32_t tick, uint32_t length, int channel, int note, int velocity);
    void programChange(uint32_t tick, int channel, int program);
    void controlChange(uint32_t tick, int channel, int controller, int value);
    void tempo(uint32_t tick, double beatsPerMinute);
    void timeSignature(uint32_t tick, int numerator, int denominatorPower);
    void trackName(const std::string& name);
    // A meta event of the given type holding text's bytes as they are (0x01 text, 0x05 lyric).
    void metaText(uint32_t tick, uint8_t type, const std::string& text);
    // Any channel message of size bytes (status first).
    void message(uint32_t tick, const uint8_t* bytes, int size);
    void message(uint32_t tick, std::initializer_list<uint8_t> bytes, int size) { message(tick, bytes.begin(), size); }
    // The tick of the last event (the end-of-track event goes there).
    uint32_t lastTick() const;
    const std::vector<MidiEvent>& events() const { return events_; }

private:
    void add(uint32_t tick, std::vector<uint8_t> bytes, bool offFirst = false);
    std::vector<MidiEvent> events_;
    uint32_t counter_ = 0;
};

// A format 1 file: the first track carries tempo and meter, the others the channels.
struct MidiSong {
    uint16_t ticksPerQuarter = 480;
    std::vector<MidiTrack> tracks;
};

// Appends value as a variable-length quantity (7 bits a byte, the first bytes flagged).
void putVariableLength(std::vector<uint8_t>& out, uint32_t value);

// The file's bytes: header chunk, then one track chunk per track, events sorted by tick with
// note-offs before note-ons at the same tick, each track closed by an end-of-track event.
std::vector<uint8_t> serialiseMidi(const MidiSong& song);
