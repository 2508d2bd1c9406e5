#include "player/music/song_chase.h"

namespace {
// Controllers that are not plain values: data entry, increment and decrement, parameter selection,
// and the channel mode messages (sound off, reset, notes off, modes).
bool isPlainController(int number) {
    return number != 6 && number != 38 && (number < 96 || number > 101) && number < 120;
}

SegmentEvent controllerMessage(int channel, int number, int value) {
    SegmentEvent e;
    e.type = SegmentEvent::Midi;
    e.channel = uint8_t(channel);
    e.status = uint8_t(0xB0 | channel);
    e.key = uint8_t(number);
    e.velocity = uint8_t(value);
    return e;
}
}  // namespace

SongChase::SongChase(const Segment& segment, MUSIC_TIME at) {
    for (const SegmentEvent& e : segment.events) {
        if (e.time >= at) break;
        apply(e);
    }
}

void SongChase::apply(const SegmentEvent& e) {
    if (e.type == SegmentEvent::Tempo) {
        if (e.bpm > 0) bpm_ = e.bpm;
        return;
    }
    if (e.channel >= kChannels) return;
    Channel& c = channels_[e.channel];
    if (e.type == SegmentEvent::Patch) {
        c.program = e.key & 0x7F;
        return;
    }
    if (e.type != SegmentEvent::Midi) return;
    switch (e.status & 0xF0) {
    case 0xB0: controlChange(c, e.key & 0x7F, e.velocity & 0x7F); break;
    case 0xD0: c.pressure = int16_t(e.key & 0x7F); break;
    case 0xE0:
        c.bend[0] = int16_t(e.key & 0x7F);
        c.bend[1] = int16_t(e.velocity & 0x7F);
        break;
    default: break;   // key pressure belongs to a note
    }
}

void SongChase::controlChange(Channel& c, int number, int value) {
    switch (number) {
    case 101: c.rpn[0] = int16_t(value); c.rpnSet = true; c.nrpnActive = false; return;
    case 100: c.rpn[1] = int16_t(value); c.rpnSet = true; c.nrpnActive = false; return;
    case 99: c.nrpn[0] = int16_t(value); c.nrpnSet = true; c.nrpnActive = true; return;
    case 98: c.nrpn[1] = int16_t(value); c.nrpnSet = true; c.nrpnActive = true; return;
    case 6:
    case 38: {
        const int16_t* selected = c.nrpnActive ? c.nrpn : c.rpn;
        if (selected[0] == 127 && selected[1] == 127) return;   // no parameter selected
        const int key = (c.nrpnActive ? 1 << 14 : 0) | (selected[0] << 7) | selected[1];
        auto it = c.parameters.try_emplace(key, std::array<int16_t, 2>{-1, -1}).first;
        it->second[number == 6 ? 0 : 1] = int16_t(value);
        return;
    }
    case 121:
        // Reset all controllers: everything but bank, volume and pan goes back to its default.
        for (int n = 0; n < 128; ++n)
            if (n != 0 && n != 32 && n != 7 && n != 10) c.controller[size_t(n)] = -1;
        c.bend[0] = c.bend[1] = -1;
        c.pressure = -1;
        c.rpn[0] = c.rpn[1] = c.nrpn[0] = c.nrpn[1] = 127;
        return;
    default:
        if (isPlainController(number)) c.controller[size_t(number)] = int16_t(value);
        return;
    }
}

std::vector<SegmentEvent> SongChase::synthMessages() const {
    std::vector<SegmentEvent> out;
    for (int ch = 0; ch < kChannels; ++ch) {
        const Channel& c = channels_[size_t(ch)];
        for (int bank : {0, 32})
            if (c.controller[size_t(bank)] >= 0) out.push_back(controllerMessage(ch, bank, c.controller[size_t(bank)]));
        if (c.program >= 0) {
            SegmentEvent e;
            e.type = SegmentEvent::Patch;
            e.channel = uint8_t(ch);
            e.key = uint8_t(c.program);
            out.push_back(e);
        }
        for (int n = 1; n < 128; ++n)
            if (n != 32 && c.controller[size_t(n)] >= 0) out.push_back(controllerMessage(ch, n, c.controller[size_t(n)]));
        for (const auto& [key, data] : c.parameters) {
            const bool nrpn = (key & (1 << 14)) != 0;
            out.push_back(controllerMessage(ch, nrpn ? 99 : 101, (key >> 7) & 0x7F));
            out.push_back(controllerMessage(ch, nrpn ? 98 : 100, key & 0x7F));
            if (data[0] >= 0) out.push_back(controllerMessage(ch, 6, data[0]));
            if (data[1] >= 0) out.push_back(controllerMessage(ch, 38, data[1]));
        }
        // The selection last made stays selected, as after the straight play.
        auto select = [&](bool nrpn) {
            const int16_t* s = nrpn ? c.nrpn : c.rpn;
            out.push_back(controllerMessage(ch, nrpn ? 99 : 101, s[0]));
            out.push_back(controllerMessage(ch, nrpn ? 98 : 100, s[1]));
        };
        if (c.rpnSet || c.nrpnSet) {
            const bool inactiveSet = c.nrpnActive ? c.rpnSet : c.nrpnSet;
            if (inactiveSet) select(!c.nrpnActive);
            select(c.nrpnActive);
        }
        if (c.bend[0] >= 0) {
            SegmentEvent e;
            e.type = SegmentEvent::Midi;
            e.channel = uint8_t(ch);
            e.status = uint8_t(0xE0 | ch);
            e.key = uint8_t(c.bend[0]);
            e.velocity = uint8_t(c.bend[1]);
            out.push_back(e);
        }
        if (c.pressure >= 0) {
            SegmentEvent e;
            e.type = SegmentEvent::Midi;
            e.channel = uint8_t(ch);
            e.status = uint8_t(0xD0 | ch);
            e.key = uint8_t(c.pressure);
            out.push_back(e);
        }
    }
    return out;
}
