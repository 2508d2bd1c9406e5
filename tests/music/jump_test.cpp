// Starting a song anywhere and pausing it, on the manual clock: a play from T gives the
// synthesizer the state a straight play has at T (tempo, programs, banks, controllers, parameters,
// pitch bend) and exactly the song's events from T on; pause holds the clock and cuts the sound,
// and takes no new live note; no note is left sounding. Also the segment's seconds-to-music-time conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "midi_bytes.h"
#include "model_synth.h"
#include "player/music/live_input.h"
#include "player/music/midi_file.h"
#include "player/music/performance.h"
#include "player/music/song_chase.h"

namespace {

constexpr int kRate = Performance::kSampleRate;
constexpr int kBeat = 768;

std::shared_ptr<Segment> segmentOf(const Bytes& bytes) {
    auto s = std::make_shared<Segment>();
    std::string error;
    EXPECT_TRUE(parseMidiFile(bytes.data(), bytes.size(), *s, error)) << error;
    return s;
}

// Two tracks at 768 per quarter. Before beat 8: tempo changes, programs with a bank, volume, pan,
// expression, sustain, modulation, the pitch-bend range (RPN 0), a non-registered parameter, a
// pitch bend; a note sounding across beat 8; after it, more notes, a program change, controllers
// and a tempo change.
Bytes chasedSong() {
    TrackBytes a;
    a.tempo(0, 500000)
        .event(0, {0xB0, 0, 1}).event(0, {0xB0, 32, 2}).event(0, {0xC0, 24})
        .event(0, {0xB0, 7, 90}).event(0, {0xB0, 10, 30})
        .event(0, {0x90, 60, 100}).event(kBeat, {0x80, 60, 0})
        .event(0, {0xB0, 101, 0}).event(0, {0xB0, 100, 0}).event(0, {0xB0, 6, 12}).event(0, {0xB0, 38, 0})
        .event(0, {0xB0, 99, 5}).event(0, {0xB0, 98, 7}).event(0, {0xB0, 6, 64})
        .tempo(kBeat, 400000).event(0, {0xB0, 11, 100}).event(0, {0xB0, 64, 127}).event(0, {0xB0, 1, 50})
        .event(kBeat, {0xC0, 26}).event(0, {0xE0, 0, 80})
        .event(kBeat, {0xB0, 7, 70})
        .event(3 * kBeat, {0x90, 64, 90})                         // beat 7.0: sounds across beat 8
        .event(kBeat, {0x90, 67, 80})                             // beat 8.0: from T on
        .event(kBeat / 2, {0x80, 64, 0}).event(0, {0xB0, 64, 0})
        .event(kBeat / 2, {0x80, 67, 0}).event(0, {0xC0, 40}).tempo(0, 600000).event(0, {0xE0, 0, 64})
        .event(0, {0x90, 69, 70}).event(kBeat, {0x80, 69, 0})
        .end(kBeat);
    TrackBytes b;
    b.event(0, {0xC9, 0}).event(0, {0xB9, 7, 100})
        .event(2 * kBeat, {0xC1, 56}).event(0, {0xB1, 10, 100})
        .event(5 * kBeat + kBeat / 2, {0x91, 72, 60})               // beat 7.5: still sounding at 8
        .event(kBeat, {0x81, 72, 0}).event(0, {0x99, 38, 100})
        .event(kBeat / 4, {0x89, 38, 0})
        .end();
    return midiFile(1, kBeat, {a, b});
}

constexpr MUSIC_TIME kT = 8 * kBeat;

// The events of a play from segment time `at` on, with their sample counted from the moment `at`.
std::vector<ModelSynth::Event> eventsFrom(const ModelSynth& synth, int64_t sampleAtT, size_t first) {
    std::vector<ModelSynth::Event> out(synth.events.begin() + long(first), synth.events.end());
    for (auto& e : out) e.sample -= sampleAtT;
    return out;
}

TEST(Jump, PlayingFromTGivesTheStateOfAStraightPlayAndTheEventsFromTOn) {
    auto segment = segmentOf(chasedSong());

    // Straight play up to T, then on to the end.
    ModelSynth straight;
    Performance a;
    a.setSynth(&straight);
    a.PlaySegmentEx(segment, 0);
    a.advanceTo(kT);
    const int64_t straightT = straight.frames;
    // The song's events at T itself go out with the next sample: none was sent yet.
    const size_t firstAfter = straight.events.size();
    const auto stateAtT = straight.channels;
    std::set<std::pair<int, int>> begunBefore = straight.sounding;
    ASSERT_EQ(begunBefore.size(), 2u) << "two notes sound across T";
    a.advanceSamples(10 * kRate);
    EXPECT_EQ(a.IsPlaying(nullptr), S_FALSE);
    EXPECT_TRUE(straight.sounding.empty());
    // The events from T on: the note-offs of notes begun before T belong to those notes.
    std::vector<ModelSynth::Event> expected;
    for (const auto& e : eventsFrom(straight, straightT, firstAfter)) {
        if (e.kind == '-' && begunBefore.erase({e.channel, e.a})) continue;
        expected.push_back(e);
    }

    // A play from T, after some other music, and a jump back from later in the song.
    for (MUSIC_TIME before : {0, 11 * kBeat}) {
        SCOPED_TRACE(before);
        ModelSynth jumped;
        Performance b;
        b.setSynth(&jumped);
        b.PlaySegmentEx(segment, 0);
        b.advanceTo(before + 100);
        MUSIC_TIME start = 0;
        ASSERT_EQ(b.PlaySegmentFrom(segment, kT, &start), S_OK);
        const size_t firstOfJump = jumped.events.size();
        b.advanceSamples(kRate / 10);   // the reset and the chased state, then the song's events at T
        EXPECT_EQ(jumped.resets, 1);
        ASSERT_GT(jumped.events.size(), firstOfJump);
        const int64_t jumpT = jumped.events[firstOfJump].sample;   // the moment T of the jump
        EXPECT_NEAR(b.musicTime() - start, kT + (jumped.frames - jumpT) * 150.0 * kBeat / (60.0 * kRate), 1.0);
        for (int c = 0; c < 16; ++c) EXPECT_TRUE(jumped.channels[size_t(c)] == stateAtT[size_t(c)]) << "channel " << c;
        b.advanceSamples(10 * kRate);
        EXPECT_EQ(b.IsPlaying(nullptr), S_FALSE);
        EXPECT_TRUE(jumped.sounding.empty()) << "no note hangs";
        // After the chased state, exactly the song's events from T on.
        const size_t chased = SongChase(*segment, kT).synthMessages().size();
        const auto got = eventsFrom(jumped, jumpT, firstOfJump + chased);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].kind, expected[i].kind);
            EXPECT_EQ(got[i].channel, expected[i].channel);
            EXPECT_EQ(got[i].a, expected[i].a);
            EXPECT_EQ(got[i].b, expected[i].b);
            // Same tempo: the same sample within rounding.
            EXPECT_NEAR(double(got[i].sample), double(expected[i].sample), 1.0);
        }
    }
}

TEST(Jump, TheToolsReceiveTheChasedTempoAndEveryPatchBeforeT) {
    auto segment = segmentOf(chasedSong());
    Performance p;
    struct Tool : IDirectMusicTool {
        std::vector<std::tuple<uint32_t, uint32_t, int, bool>> seen;   // type, channel, program or bpm, chased
        HRESULT QueryInterface(MusicGuid, void**) override { return E_NOINTERFACE; }
        uint32_t AddRef() override { return 1; }
        uint32_t Release() override { return 1; }
        HRESULT Init(ToolGraph*) override { return E_NOTIMPL; }
        HRESULT GetMsgDeliveryType(uint32_t* t) override { *t = DMUS_PMSGF_TOOL_IMMEDIATE; return S_OK; }
        HRESULT GetMediaTypeArraySize(uint32_t* n) override { *n = 2; return S_OK; }
        HRESULT GetMediaTypes(uint32_t* t, uint32_t) override { t[0] = DMUS_PMSGT_PATCH; t[1] = DMUS_PMSGT_TEMPO; return S_OK; }
        HRESULT ProcessPMsg(Performance*, DMUS_PMSG* m) override {
            m->pGraph->StampPMsg(m);
            const int value = m->dwType == DMUS_PMSGT_PATCH ? static_cast<DMUS_PATCH_PMSG*>(m)->byInstrument
                                                           : int(static_cast<DMUS_TEMPO_PMSG*>(m)->dblTempo);
            seen.emplace_back(m->dwType, m->dwPChannel, value, (m->dwFlags & DMUS_PMSGF_CHASED) != 0);
            return DMUS_S_REQUEUE;
        }
        HRESULT Flush(Performance*, DMUS_PMSG*, REFERENCE_TIME) override { return E_NOTIMPL; }
    } tool;
    p.graph().InsertTool(&tool, nullptr, 0, 0);
    p.PlaySegmentFrom(segment, kT);
    using S = std::tuple<uint32_t, uint32_t, int, bool>;
    // 150 bpm in force before T; the patches in song order; then T's own program and tempo.
    const std::vector<S> chased = {{DMUS_PMSGT_TEMPO, 0, 150, true}, {DMUS_PMSGT_PATCH, 0, 24, true},
                                   {DMUS_PMSGT_PATCH, 9, 0, true},   {DMUS_PMSGT_PATCH, 1, 56, true},
                                   {DMUS_PMSGT_PATCH, 0, 26, true}};
    ASSERT_GE(tool.seen.size(), chased.size());
    EXPECT_EQ(std::vector<S>(tool.seen.begin(), tool.seen.begin() + long(chased.size())), chased);
    for (size_t i = chased.size(); i < tool.seen.size(); ++i) EXPECT_FALSE(std::get<3>(tool.seen[i]));
}

TEST(Jump, PastTheEndPlaysNothingAndEnds) {
    auto segment = segmentOf(chasedSong());
    ModelSynth synth;
    Performance p;
    p.setSynth(&synth);
    p.PlaySegmentFrom(segment, segment->length + 5000);
    p.advanceSamples(kRate / 10);
    EXPECT_EQ(p.IsPlaying(nullptr), S_FALSE);
    for (const auto& e : synth.events) EXPECT_NE(e.kind, '+');
}

TEST(Pause, HoldsTheClockCutsTheSoundAndResumesFromTheSameTime) {
    auto segment = segmentOf(chasedSong());
    ModelSynth synth;
    Performance p;
    p.setSynth(&synth);
    p.PlaySegmentEx(segment, 0);
    p.advanceTo(7 * kBeat + kBeat / 2 + 10);   // beat 7.5: two notes sound
    ASSERT_EQ(synth.sounding.size(), 2u);
    p.setPaused(true);
    EXPECT_TRUE(p.paused());
    const MUSIC_TIME held = p.musicTime();
    const size_t eventsBefore = synth.events.size();
    p.advanceSamples(3 * kRate);
    p.advanceTo(held + 1000);   // returns at once while paused
    EXPECT_EQ(p.musicTime(), held);
    EXPECT_TRUE(synth.sounding.empty()) << "the sound stops at once";
    EXPECT_EQ(synth.soundOffs, 1);
    EXPECT_EQ(synth.events.size(), eventsBefore) << "nothing is sent while paused";
    EXPECT_EQ(p.IsPlaying(nullptr), S_OK);

    p.setPaused(false);
    const int64_t resumed = synth.frames;
    p.advanceTo(kT);
    p.advanceSamples(100);
    // The note at beat 8 comes a quarter beat after the resume at 150 bpm and master tempo 1.
    auto on = std::find_if(synth.events.begin() + long(eventsBefore), synth.events.end(),
                           [](const ModelSynth::Event& e) { return e.kind == '+' && e.a == 67; });
    ASSERT_NE(on, synth.events.end());
    EXPECT_NEAR(double(on->sample - resumed), (kT - held) * 60.0 / (150.0 * kBeat) * kRate, 2.0);
    p.advanceSamples(10 * kRate);
    EXPECT_TRUE(synth.sounding.empty()) << "no note hangs";
}

// A live keyboard played into a paused show: a new note is neither sounded nor kept for the
// recording; the note held into the pause still gets its note-off, and the pedal and controllers
// still reach the synthesizer at once. Resumed, notes play again.
TEST(Pause, LiveInputPlaysNoNewNoteButEndsTheHeldOnes) {
    ModelSynth synth;
    Performance p;
    p.setSynth(&synth);
    LiveInput input;
    input.attach(&p);
    liveInputTaken.store(1);
    auto play = [&](uint8_t status, uint8_t d1, uint8_t d2) {
        MidiMessage m;
        m.bytes[0] = status;
        m.bytes[1] = d1;
        m.bytes[2] = d2;
        m.size = 3;
        input.take(m);
        p.advanceSamples(256);
    };
    auto count = [&](char kind, int key) {
        return std::count_if(synth.events.begin(), synth.events.end(),
                             [&](const ModelSynth::Event& e) { return e.kind == kind && e.a == key; });
    };
    play(0x90, 60, 100);
    ASSERT_EQ(synth.sounding.count({0, 60}), 1u);
    p.setPaused(true);
    p.advanceSamples(256);
    EXPECT_TRUE(synth.sounding.empty());

    play(0x90, 62, 100);
    play(0xB0, 64, 127);
    play(0x80, 60, 0);
    EXPECT_EQ(count('+', 62), 0) << "no new note while paused";
    EXPECT_EQ(count('-', 60), 1) << "the held note still ends";
    EXPECT_EQ(count('c', 0xB0 | 64 << 8), 1) << "the pedal goes on";
    EXPECT_EQ(p.playNow(0x90, 63, 90), S_FALSE);
    EXPECT_EQ(p.playNow(0x80, 63, 0), S_OK);

    p.setPaused(false);
    play(0x90, 62, 100);
    EXPECT_EQ(count('+', 62), 1) << "resumed, notes play again";
    std::vector<int> kept;
    for (const TakenMessage& m : input.kept()) kept.push_back(m.bytes[0] << 8 | m.bytes[1]);
    EXPECT_EQ(kept, (std::vector<int>{0x903C, 0xB040, 0x803C, 0x903E})) << "the dropped note is not recorded";
    liveInputTaken.store(0);
}

TEST(SegmentTime, SecondsAndMusicTimeFollowTheTempoMap) {
    auto segment = segmentOf(chasedSong());   // 120 bpm for 2 beats, 150 bpm until beat 9, then 100
    struct Case { MUSIC_TIME time; double seconds; };
    const Case cases[] = {{0, 0.0}, {kBeat, 0.5}, {2 * kBeat, 1.0}, {3 * kBeat, 1.4}, {kT, 3.4},
                          {9 * kBeat, 3.8}, {10 * kBeat, 4.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(segment->secondsAt(c.time), c.seconds, 1e-9);
        EXPECT_EQ(segment->timeAtSeconds(c.seconds), c.time);
    }
    EXPECT_EQ(segment->timeAtSeconds(-3), 0);
    EXPECT_DOUBLE_EQ(segment->bpmAt(kT), 150.0);
    EXPECT_DOUBLE_EQ(segment->bpmAt(kT + 3 * kBeat / 2), 100.0);
}

}  // namespace
