#include "player/music/song_chase.h"

#include <algorithm>
#include <bitset>

namespace {
constexpr int kChannels = 16;
// Per channel, the plain values a message can hold: controllers 0..127, then pitch bend, channel
// pressure and the key pressure of each key.
constexpr int kBendSlot = 128, kPressureSlot = 129, kKeyPressureSlot = 130;
constexpr int kSlots = kKeyPressureSlot + 128;

// Controllers whose message does more than hold a value: bank select (read by the next program
// change), data entry and increments (they change the selected parameter), the parameter
// selection, and the channel mode messages (sound off, reset, local control, notes off, omni,
// mono, poly). Every other controller only holds its value, so its last message before T is the
// one that counts.
bool holdsOnlyAValue(int controller) {
    switch (controller) {
    case 0: case 6: case 32: case 38: case 96: case 97: case 98: case 99: case 100: case 101: return false;
    default: return controller < 120;
    }
}

// The value slot a message sets, or -1 when it is not a plain value.
int valueSlot(const SegmentEvent& e) {
    if (e.type != SegmentEvent::Midi) return -1;
    switch (e.status & 0xF0) {
    case 0xA0: return kKeyPressureSlot + (e.key & 0x7F);
    case 0xB0: return holdsOnlyAValue(e.key & 0x7F) ? e.key & 0x7F : -1;
    case 0xD0: return kPressureSlot;
    case 0xE0: return kBendSlot;
    default: return -1;
    }
}

// 0 for a bank select MSB, 1 for its LSB, else -1.
int bankSelect(const SegmentEvent& e) {
    if (e.type != SegmentEvent::Midi || (e.status & 0xF0) != 0xB0) return -1;
    return e.key == 0 ? 0 : e.key == 32 ? 1 : -1;
}

// Channel messages that leave a state behind: programs, and every channel message but the notes.
bool leavesState(const SegmentEvent& e) {
    if (e.channel >= kChannels) return false;
    if (e.type == SegmentEvent::Patch) return true;
    return e.type == SegmentEvent::Midi && (e.status & 0xF0) >= 0xA0;
}
}  // namespace

SongChase::SongChase(const Segment& segment, MUSIC_TIME at) {
    const auto& events = segment.events;
    size_t end = 0;
    while (end < events.size() && events[end].time < at) {
        if (events[end].type == SegmentEvent::Tempo && events[end].bpm > 0) bpm_ = events[end].bpm;
        ++end;
    }
    // From the last message back, what a later message overwrites is left out: a plain value set
    // again later; a program changed again later; a bank select made again later before the
    // program change that reads it (or with none after it).
    struct Later {
        std::bitset<kSlots> value;   // a later message sets this plain value
        bool program = false;        // a later program change is kept
        bool bank[2] = {};           // a later bank select (MSB, LSB) comes before that program change
    };
    Later later[kChannels];
    for (size_t i = end; i-- > 0;) {
        const SegmentEvent& e = events[i];
        if (!leavesState(e)) continue;
        Later& l = later[e.channel];
        if (e.type == SegmentEvent::Patch) {
            if (l.program) continue;
            l.program = true;
            l.bank[0] = l.bank[1] = false;   // the bank selects before it are the ones it reads
        } else if (const int bank = bankSelect(e); bank >= 0) {
            if (l.bank[bank]) continue;
            l.bank[bank] = true;
        } else if (const int slot = valueSlot(e); slot >= 0) {
            if (l.value[size_t(slot)]) continue;
            l.value[size_t(slot)] = true;
        }
        messages_.push_back(e);
    }
    std::reverse(messages_.begin(), messages_.end());
}
