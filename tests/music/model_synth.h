// A synthesizer modelled plainly from the MIDI rules, for comparing what plays reach it: each
// channel's program, controllers, parameters and bend, the notes sounding, and every event with
// the sample it came at.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "player/music/performance.h"

// Written independently of the chase.
class ModelSynth : public SynthSink {
public:
    struct Channel {
        int program = 0;
        std::map<int, int> controllers;           // plain controllers (not data entry or selection)
        std::map<int, std::array<int, 2>> params; // (nrpn << 14 | msb << 7 | lsb) -> data MSB, LSB
        int select[4] = {127, 127, 127, 127};     // CC 101, 100, 99, 98
        bool nrpn = false;                        // the last selection was non-registered
        int bend = 8192;
        bool operator==(const Channel& o) const {
            return std::tie(program, controllers, params, nrpn, bend) ==
                       std::tie(o.program, o.controllers, o.params, o.nrpn, o.bend) &&
                   std::equal(select, select + 4, o.select);
        }
    };
    struct Event {
        char kind;        // '+' on, '-' off, 'p' program, 'c' controller or bend
        int channel, a, b;
        int64_t sample;
    };
    std::array<Channel, 16> channels;
    std::set<std::pair<int, int>> sounding;
    std::vector<Event> events;
    int64_t frames = 0;
    int resets = 0, soundOffs = 0;

    void noteOn(int c, int k, int v) override {
        sounding.insert({c, k});
        events.push_back({'+', c, k, v, frames});
    }
    void noteOff(int c, int k) override {
        sounding.erase({c, k});
        events.push_back({'-', c, k, 0, frames});
    }
    void programChange(int c, int p) override {
        channels[size_t(c)].program = p;
        events.push_back({'p', c, p, 0, frames});
    }
    void channelMessage(int status, int d1, int d2) override {
        Channel& c = channels[size_t(status & 0x0F)];
        events.push_back({'c', status & 0x0F, (status & 0xF0) | d1 << 8, d2, frames});
        if ((status & 0xF0) == 0xE0) {
            c.bend = d1 | d2 << 7;
            return;
        }
        if ((status & 0xF0) != 0xB0) return;
        switch (d1) {
        case 101: c.select[0] = d2; c.nrpn = false; break;
        case 100: c.select[1] = d2; c.nrpn = false; break;
        case 99: c.select[2] = d2; c.nrpn = true; break;
        case 98: c.select[3] = d2; c.nrpn = true; break;
        case 6:
        case 38: {
            const int* s = c.nrpn ? c.select + 2 : c.select;
            auto& p = c.params.try_emplace((c.nrpn ? 1 << 14 : 0) | s[0] << 7 | s[1], std::array<int, 2>{-1, -1}).first->second;
            p[d1 == 6 ? 0 : 1] = d2;
            break;
        }
        default: c.controllers[d1] = d2;
        }
    }
    void allNotesOff() override { sounding.clear(); }
    void allSoundOff() override {
        sounding.clear();
        ++soundOffs;
    }
    void reset() override {
        sounding.clear();
        channels = {};
        ++resets;
    }
    void render(float*, int n) override { frames += n; }
};
