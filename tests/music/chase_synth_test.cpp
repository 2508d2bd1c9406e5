// A jump leaves a real FluidSynth exactly as a straight play leaves it at the same moment: for a
// table of orderings that trip a chase that folds the messages by rules of its own (a bank select
// after its program, bank selects on the drum channel, reset-all-controllers after the effect
// sends, parameters set through data entry and increments, a pedal held across the moment, mono
// mode, a tempo change at the moment), every controller, the pitch bend and its range, the mode,
// the program and the preset really selected are compared.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "midi_bytes.h"
#include "player/music/fluid_synth_output.h"
#include "player/music/midi_file.h"
#include "player/music/performance.h"

namespace {

const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kBeat = 768;
constexpr int kRate = Performance::kSampleRate;

// A stand-in SoundFont that holds only a few presets of bank 8 (the small test SoundFont has no
// melodic bank beside bank 0): enough to see which preset a bank select and a program change
// really pick. Its presets make no sound.
class BankVariations {
public:
    static constexpr int kBank = 8;
    static constexpr int kPrograms[] = {4, 5, 16};

    // Adds the stand-in to synth, searched before the SoundFonts loaded already.
    static void addTo(fluid_synth_t* synth) {
        fluid_sfont_t* sfont = new_fluid_sfont(&name, &preset, nullptr, nullptr, &freeSfont);
        ASSERT_NE(sfont, nullptr);
        ASSERT_NE(fluid_synth_add_sfont(synth, sfont), FLUID_FAILED);
    }

private:
    static const char* name(fluid_sfont_t*) { return "bank variations"; }
    static const char* presetName(fluid_preset_t*) { return "variation"; }
    static int presetBank(fluid_preset_t*) { return kBank; }
    static int presetNumber(fluid_preset_t* p) { return int(reinterpret_cast<intptr_t>(fluid_preset_get_data(p))); }
    static int silentNote(fluid_preset_t*, fluid_synth_t*, int, int, int) { return FLUID_OK; }
    static void freePreset(fluid_preset_t* p) { delete_fluid_preset(p); }
    static fluid_preset_t* preset(fluid_sfont_t* sfont, int bank, int number) {
        if (bank != kBank) return nullptr;
        for (int p : kPrograms) {
            if (p != number) continue;
            fluid_preset_t* made = new_fluid_preset(sfont, &presetName, &presetBank, &presetNumber, &silentNote, &freePreset);
            if (made) fluid_preset_set_data(made, reinterpret_cast<void*>(intptr_t(number)));
            return made;
        }
        return nullptr;
    }
    static int freeSfont(fluid_sfont_t* sfont) {
        delete_fluid_sfont(sfont);
        return 0;
    }
};

std::unique_ptr<FluidSynthOutput> makeSynth() {
    std::string error;
    auto synth = FluidSynthOutput::create(kSoundFont, error);
    EXPECT_TRUE(synth) << error;
    if (synth) BankVariations::addTo(synth->handle());
    return synth;
}

// What FluidSynth holds for one channel, through its own getters.
struct ChannelState {
    int cc[128] = {};
    int bend = 0, bendRange = 0;
    int basicChannel = 0, mode = 0, modeChannels = 0;
    int sfont = 0, bank = 0, program = 0;         // what the channel was told
    int presetBank = -1, presetNumber = -1;       // the preset it really plays
    bool operator==(const ChannelState& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

ChannelState stateOf(fluid_synth_t* synth, int channel) {
    ChannelState s;
    for (int n = 0; n < 128; ++n) fluid_synth_get_cc(synth, channel, n, &s.cc[n]);
    fluid_synth_get_pitch_bend(synth, channel, &s.bend);
    fluid_synth_get_pitch_wheel_sens(synth, channel, &s.bendRange);
    fluid_synth_get_basic_channel(synth, channel, &s.basicChannel, &s.mode, &s.modeChannels);
    fluid_synth_get_program(synth, channel, &s.sfont, &s.bank, &s.program);
    if (fluid_preset_t* preset = fluid_synth_get_channel_preset(synth, channel)) {
        s.presetBank = fluid_preset_get_banknum(preset);
        s.presetNumber = fluid_preset_get_num(preset);
    }
    return s;
}

std::string describe(const ChannelState& s) {
    std::string out = "bend " + std::to_string(s.bend) + " range " + std::to_string(s.bendRange) + " basic " +
                      std::to_string(s.basicChannel) + " mode " + std::to_string(s.mode) + "/" +
                      std::to_string(s.modeChannels) + " program " + std::to_string(s.sfont) + "/" + std::to_string(s.bank) + ":" +
                      std::to_string(s.program) + " preset " + std::to_string(s.presetBank) + ":" +
                      std::to_string(s.presetNumber) + " cc";
    for (int n = 0; n < 128; ++n)
        if (s.cc[n] != 0) out += " " + std::to_string(n) + "=" + std::to_string(s.cc[n]);
    return out;
}

struct Case {
    const char* name;
    TrackBytes track;                // the messages up to the moment, then a little more
    std::vector<int> channels;       // the channels it sets
};

// The moment of the jump: beat 4. Every case puts its messages before it (some at it) and notes
// and changes after it, so that a jump back from later has something to undo.
constexpr MUSIC_TIME kT = 4 * kBeat;

TrackBytes after(TrackBytes t, uint8_t channel) {
    const uint8_t cc = uint8_t(0xB0 | channel);
    return t.event(kBeat, {cc, 0, 0}).event(0, {uint8_t(0xC0 | channel), 40}).event(0, {cc, 7, 20})
        .event(0, {cc, 91, 3}).event(0, {uint8_t(0xE0 | channel), 0, 10}).event(0, {cc, 101, 0}).event(0, {cc, 100, 0})
        .event(0, {cc, 6, 24}).event(0, {cc, 127, 0})
        .event(0, {uint8_t(0x90 | channel), 60, 90}).event(kBeat, {uint8_t(0x80 | channel), 60, 0});
}

std::vector<Case> cases() {
    std::vector<Case> out;
    {
        TrackBytes t;   // program 4, then bank 8: the bank waits for the next program change
        t.event(0, {0xC0, 4}).event(kBeat, {0xB0, 0, 8}).event(3 * kBeat, {0xB0, 7, 99});
        out.push_back({"bank select after its program", after(t, 0), {0}});
    }
    {
        TrackBytes t;   // bank 8, program 4, bank 0: the program of bank 8 stays
        t.event(0, {0xB0, 0, 8}).event(0, {0xC0, 4}).event(kBeat, {0xB0, 0, 0}).event(0, {0xB0, 32, 3})
            .event(3 * kBeat, {0xB0, 7, 98});
        out.push_back({"bank select before its program and back", after(t, 0), {0}});
    }
    {
        TrackBytes t;   // the drum channel: kits chosen by program, bank selects around them
        t.event(0, {0xB9, 0, 8}).event(0, {0xC9, 16}).event(kBeat, {0xB9, 0, 0}).event(0, {0xC9, 8})
            .event(kBeat, {0xB9, 0, 8}).event(2 * kBeat, {0xB9, 10, 30});
        out.push_back({"bank selects on the drum channel", after(t, 9), {9}});
    }
    {
        TrackBytes t;   // reset-all-controllers keeps the effect sends, sound controllers, balance
        t.event(0, {0xB2, 91, 100}).event(0, {0xB2, 93, 80}).event(0, {0xB2, 94, 7}).event(0, {0xB2, 74, 30})
            .event(0, {0xB2, 71, 90}).event(0, {0xB2, 8, 20}).event(0, {0xB2, 39, 5}).event(0, {0xB2, 42, 6})
            .event(0, {0xB2, 1, 60}).event(0, {0xB2, 11, 90}).event(0, {0xB2, 64, 127}).event(0, {0xE2, 0, 90})
            .event(0, {0xD2, 70}).event(kBeat, {0xB2, 121, 0}).event(kBeat, {0xB2, 92, 40}).event(2 * kBeat, {0xB2, 1, 5});
        out.push_back({"reset-all-controllers after the effect sends", after(t, 2), {2}});
    }
    {
        TrackBytes t;   // the bend range through RPN 0 with data entry and increments; an NRPN;
                        // fine tuning; then the selection cleared
        t.event(0, {0xB3, 101, 0}).event(0, {0xB3, 100, 0}).event(0, {0xB3, 6, 5}).event(0, {0xB3, 96, 0})
            .event(0, {0xB3, 96, 0}).event(0, {0xB3, 97, 0}).event(kBeat, {0xB3, 99, 1}).event(0, {0xB3, 98, 8})
            .event(0, {0xB3, 6, 70}).event(0, {0xB3, 38, 3}).event(kBeat, {0xB3, 101, 0}).event(0, {0xB3, 100, 1})
            .event(0, {0xB3, 6, 80}).event(0, {0xB3, 38, 11}).event(kBeat, {0xB3, 101, 127}).event(0, {0xB3, 100, 127})
            .event(0, {0xE3, 0, 100}).event(kBeat, {0xB3, 6, 1});   // at T, with nothing selected
        out.push_back({"parameters with data entry and increments", after(t, 3), {3}});
    }
    {
        TrackBytes t;   // the sustain pedal goes down under a note and is still held at T
        t.event(0, {0xC4, 0}).event(0, {0x94, 60, 100}).event(kBeat, {0xB4, 64, 127}).event(kBeat, {0x84, 60, 0})
            .event(0, {0xB4, 66, 127}).event(kBeat, {0x94, 64, 80}).event(kBeat, {0x84, 64, 0});
        out.push_back({"pedal held across the moment", after(t, 4), {4}});
    }
    {
        TrackBytes t;   // mono mode on channel 0 (the basic channel) over two channels, then
                        // omni off; a legato pedal on channel 5
        t.event(0, {0xB0, 126, 2}).event(kBeat, {0xB0, 124, 0}).event(0, {0xB5, 68, 127})
            .event(0, {0x95, 62, 90}).event(kBeat, {0x85, 62, 0}).event(kBeat, {0xB5, 126, 0});
        out.push_back({"mono mode", t.end(), {0, 1, 5}});
    }
    {
        TrackBytes t;   // tempo and controllers at the moment itself
        t.tempo(0, 500000).event(0, {0xC6, 10}).event(4 * kBeat, {0xB6, 7, 44}).tempo(0, 300000)
            .event(0, {0xC6, 12}).event(0, {0xE6, 0, 20});
        out.push_back({"a tempo change at the moment", after(t, 6), {6}});
    }
    return out;
}

std::shared_ptr<Segment> segmentOf(const TrackBytes& track) {
    TrackBytes t = track;
    auto segment = std::make_shared<Segment>();
    std::string error;
    const Bytes bytes = midiFile(0, kBeat, {t.end()});
    EXPECT_TRUE(parseMidiFile(bytes.data(), bytes.size(), *segment, error)) << error;
    return segment;
}

// Music time passed over one second of sound after the moment.
MUSIC_TIME unitsInASecond(Performance& p) {
    const MUSIC_TIME before = p.musicTime();
    p.advanceSamples(kRate);
    return p.musicTime() - before;
}

TEST(ChaseOnFluidSynth, AJumpLeavesTheSynthesizerAsAStraightPlayDoes) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const auto segment = segmentOf(c.track);
        // The straight play: from the start up to the moment, the messages at it included.
        auto straightSynth = makeSynth();
        ASSERT_TRUE(straightSynth);
        Performance straight;
        straight.setSynth(straightSynth.get());
        straight.PlaySegmentEx(segment, 0);
        straight.advanceTo(kT);
        straight.advanceSamples(1);
        // Jumps to the moment: into a fresh play, and back from later in the song.
        for (MUSIC_TIME playedBefore : {-1, kT + 2 * kBeat}) {
            SCOPED_TRACE(playedBefore);
            auto jumpedSynth = makeSynth();
            ASSERT_TRUE(jumpedSynth);
            Performance jumped;
            jumped.setSynth(jumpedSynth.get());
            if (playedBefore >= 0) {
                jumped.PlaySegmentEx(segment, 0);
                jumped.advanceTo(playedBefore);
            }
            ASSERT_EQ(jumped.PlaySegmentFrom(segment, kT), S_OK);
            jumped.advanceSamples(1);
            for (int channel = 0; channel < 16; ++channel) {
                const ChannelState want = stateOf(straightSynth->handle(), channel);
                const ChannelState got = stateOf(jumpedSynth->handle(), channel);
                EXPECT_TRUE(got == want) << "channel " << channel << "\n straight: " << describe(want)
                                         << "\n jumped:   " << describe(got);
            }
            // The tempo of the moment runs on.
            Performance reference;
            reference.PlaySegmentEx(segment, 0);
            reference.advanceTo(kT);
            EXPECT_NEAR(unitsInASecond(jumped), unitsInASecond(reference), 1);
        }
    }
}

// The cases are made to matter: each sets its channels away from their state at start.
TEST(ChaseOnFluidSynth, EveryCaseLeavesItsChannelsChanged) {
    auto fresh = makeSynth();
    ASSERT_TRUE(fresh);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        auto synth = makeSynth();
        ASSERT_TRUE(synth);
        Performance p;
        p.setSynth(synth.get());
        p.PlaySegmentEx(segmentOf(c.track), 0);
        p.advanceTo(kT);
        p.advanceSamples(1);
        for (int channel : c.channels)
            EXPECT_FALSE(stateOf(synth->handle(), channel) == stateOf(fresh->handle(), channel)) << channel;
    }
}

}  // namespace
