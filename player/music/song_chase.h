// Chasing a song: what a play from the song's start leaves behind at a moment T (the tempo, and on
// every MIDI channel the bank, program, controllers, registered and non-registered parameters,
// pitch bend and channel pressure), folded from the song's messages before T; and the messages
// that give a freshly reset synthesizer that state. Notes are not chased: a note that started
// before T is not sounded.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "player/music/segment.h"

class SongChase {
public:
    // Folds the segment's messages before `at`.
    SongChase(const Segment& segment, MUSIC_TIME at);
    // Folds one more message (in song order).
    void apply(const SegmentEvent& event);
    // The tempo in force (120 when the song set none).
    double bpm() const { return bpm_; }
    // Patch and controller messages (type Patch or Midi, time 0) that give a reset synthesizer the
    // chased state, channel by channel: bank select, program, the other controllers, each
    // parameter set through data entry, the parameter selection last made, pitch bend, pressure.
    std::vector<SegmentEvent> synthMessages() const;

private:
    static constexpr int kChannels = 16;
    struct Channel {
        int program = -1;                      // -1 = never changed
        std::array<int16_t, 128> controller;   // last value of each plain controller; -1 = never set
        // Parameter number (bit 14 set for a non-registered one) -> data entry MSB and LSB (-1 = none).
        std::map<int, std::array<int16_t, 2>> parameters;
        int16_t rpn[2] = {127, 127};           // registered parameter selected (CC 101, 100)
        int16_t nrpn[2] = {127, 127};          // non-registered parameter selected (CC 99, 98)
        bool rpnSet = false, nrpnSet = false;  // a selection was ever made
        bool nrpnActive = false;               // the last selection made was non-registered
        int16_t bend[2] = {-1, -1};            // pitch bend LSB, MSB; -1 = never bent
        int16_t pressure = -1;                 // channel pressure
        Channel() { controller.fill(-1); }
    };
    void controlChange(Channel& c, int number, int value);

    double bpm_ = 120.0;
    std::array<Channel, kChannels> channels_;
};
