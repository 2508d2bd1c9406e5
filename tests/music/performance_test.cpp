// The performance on the manual clock: exact music time across tempo changes and master tempo,
// ahead-of-time delivery to the tools, output at exact samples, stop at the next beat; and the
// engine wrapper's song operations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "midi_bytes.h"
#include "platform/files.h"
#include "player/music/band_state.h"
#include "player/music/midi_file.h"
#include "player/music/music_engine.h"
#include "player/music/performance.h"

namespace {

constexpr int kRate = Performance::kSampleRate;

std::shared_ptr<Segment> segmentOf(const Bytes& bytes) {
    auto s = std::make_shared<Segment>();
    std::string error;
    EXPECT_TRUE(parseMidiFile(bytes.data(), bytes.size(), *s, error)) << error;
    return s;
}

// 120 bpm, then 60 bpm at beat 1, then 240 bpm at beat 2; a note on each of the first four beats
// at 768 ticks per quarter, and the song ends at beat 7.
Bytes tempoSong() {
    TrackBytes t;
    t.tempo(0, 500000).event(0, {0xC0, 0}).event(0, {0x90, 60, 100})
        .tempo(768, 1000000).event(0, {0x90, 62, 90}).event(0, {0x80, 60, 0})
        .tempo(768, 250000).event(0, {0x90, 64, 80}).event(0, {0x80, 62, 0})
        .event(768, {0x90, 65, 70}).event(0, {0x80, 64, 0})
        .event(384, {0x80, 65, 0})
        .end(4 * 768 - 384);
    return midiFile(0, 768, {t});
}

// Records what reaches the synthesizer, with the sample it reached it at.
class RecordingSynth : public SynthSink {
public:
    struct Call { char kind; int channel, key; int64_t sample; };
    std::vector<Call> calls;
    int64_t frames = 0;
    void noteOn(int c, int k, int) override { calls.push_back({'+', c, k, frames}); }
    void noteOff(int c, int k) override { calls.push_back({'-', c, k, frames}); }
    void programChange(int c, int p) override { calls.push_back({'p', c, p, frames}); }
    void channelMessage(int, int, int) override {}
    void allNotesOff() override { calls.push_back({'x', 0, 0, frames}); }
    void render(float*, int n) override { frames += n; }
};

// A tool that records every message it receives, with the music time at receipt.
class RecordingTool : public IDirectMusicTool {
public:
    struct Seen { uint32_t type; MUSIC_TIME time, duration, receivedAt; int key; };
    std::vector<Seen> seen;
    HRESULT QueryInterface(MusicGuid, void**) override { return E_NOINTERFACE; }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    HRESULT Init(ToolGraph*) override { return E_NOTIMPL; }
    HRESULT GetMsgDeliveryType(uint32_t* t) override { *t = DMUS_PMSGF_TOOL_IMMEDIATE; return S_OK; }
    HRESULT GetMediaTypeArraySize(uint32_t* n) override { *n = 3; return S_OK; }
    HRESULT GetMediaTypes(uint32_t* types, uint32_t n) override {
        if (n != 3) return E_FAIL;
        types[0] = DMUS_PMSGT_NOTE; types[1] = DMUS_PMSGT_PATCH; types[2] = DMUS_PMSGT_TEMPO;
        return S_OK;
    }
    HRESULT ProcessPMsg(Performance* p, DMUS_PMSG* m) override {
        m->pGraph->StampPMsg(m);
        MUSIC_TIME now = 0;
        p->GetTime(nullptr, &now);
        Seen s{m->dwType, m->mtTime, 0, now, -1};
        if (m->dwType == DMUS_PMSGT_NOTE) {
            s.duration = static_cast<DMUS_NOTE_PMSG*>(m)->mtDuration;
            s.key = static_cast<DMUS_NOTE_PMSG*>(m)->wMusicValue;
        }
        seen.push_back(s);
        return freeNotes && m->dwType == DMUS_PMSGT_NOTE ? DMUS_S_FREE : DMUS_S_REQUEUE;
    }
    HRESULT Flush(Performance*, DMUS_PMSG*, REFERENCE_TIME) override { return E_NOTIMPL; }
    uint32_t refs = 1;
    bool freeNotes = false;
};

TEST(Performance, ManualClockIsExactAcrossTempoChangesAndMasterTempo) {
    Performance p;
    EXPECT_EQ(p.musicTime(), 0);
    p.PlaySegmentEx(segmentOf(tempoSong()), 0);
    p.advanceSamples(kRate / 2);                 // half a second at 120 bpm: one beat
    EXPECT_EQ(p.musicTime(), 768);
    p.advanceSamples(kRate);                     // a second at 60 bpm: one beat
    EXPECT_EQ(p.musicTime(), 1536);
    p.advanceSamples(kRate / 4);                 // a quarter of a second at 240 bpm: one beat
    EXPECT_EQ(p.musicTime(), 2304);
    float two = 2.0f;
    ASSERT_EQ(p.SetGlobalParam(GUID_PerfMasterTempo, &two, sizeof two), S_OK);
    p.advanceSamples(kRate / 4);                 // twice as fast: two beats
    EXPECT_EQ(p.musicTime(), 3840);
    p.advanceTo(10000);
    EXPECT_EQ(p.musicTime(), 10000);
    EXPECT_EQ(p.IsPlaying(nullptr), S_FALSE);    // the song (8 beats) is over
    // The clock runs on at the last tempo and master tempo while nothing plays.
    p.advanceSamples(kRate);
    EXPECT_EQ(p.musicTime(), 10000 + 2 * 3072);
    // Bad master tempos are refused and change nothing.
    for (float bad : {0.0f, -1.0f, 101.0f, NAN}) EXPECT_EQ(p.SetGlobalParam(GUID_PerfMasterTempo, &bad, 4), E_INVALIDARG);
    EXPECT_EQ(p.SetGlobalParam(GUID_PerfMasterTempo, &two, 2), E_INVALIDARG);
    float now = 0;
    p.GetGlobalParam(GUID_PerfMasterTempo, &now, sizeof now);
    EXPECT_EQ(now, 2.0f);
}

// A device that is opened but never pulls: the test renders by hand. It holds `lag` frames that
// have been rendered but not yet heard.
class HeldBackDevice : public AudioDriver {
public:
    explicit HeldBackDevice(int lag) : lag_(lag) {}
    bool open(Performance&, std::string&) override { return true; }
    void close() override {}
    int latencyFrames() const override { return lag_; }

private:
    int lag_;
};

// On the audio clock the time reported is the time heard: the samples rendered less what the
// device still holds. One second rendered at 120 bpm (1536 units a second), in 441-frame buffers.
TEST(Performance, TheAudioClockReportsTheTimeHeardNotTheTimeRendered) {
    for (int lag : {0, 4410}) {
        Performance p;
        ASSERT_EQ(p.InitAudio(0, 16, 0, std::make_unique<HeldBackDevice>(lag)), S_OK);
        std::vector<float> buffer(2 * 441);
        for (int i = 0; i < 100; ++i) p.renderAudio(buffer.data(), 441);
        MUSIC_TIME now = 0;
        p.GetTime(nullptr, &now);
        // Between the start of the last buffer and its end (a buffer is 15.36 units), less the
        // lag: 4410 frames are 153.6 units.
        const double lagUnits = lag * 1536.0 / kRate;
        EXPECT_GE(now, std::floor(1536.0 * 99 / 100 - lagUnits)) << lag;
        EXPECT_LE(now, std::ceil(1536.0 - lagUnits)) << lag;
        p.CloseDown();
    }
}

TEST(Performance, NotesReachTheToolsAheadAndTheSynthesizerOnTheirSample) {
    RecordingTool tool;
    RecordingSynth synth;
    Performance p;
    p.graph().InsertTool(&tool, nullptr, 0, 0);
    p.setSynth(&synth);
    auto segment = segmentOf(tempoSong());
    p.advanceSamples(1000);      // the song starts later than 0
    MUSIC_TIME start = p.musicTime() + 1;   // 1000 samples is not a whole unit: the next one
    p.PlaySegmentEx(segment, 0);
    while (p.IsPlaying(segment.get()) == S_OK) p.advanceSamples(300);

    std::vector<RecordingTool::Seen> notes;
    for (const auto& s : tool.seen)
        if (s.type == DMUS_PMSGT_NOTE) notes.push_back(s);
    ASSERT_EQ(notes.size(), 4u);
    const MUSIC_TIME times[] = {0, 768, 1536, 2304}, durations[] = {768, 768, 768, 384};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(notes[i].time, start + times[i]) << i;
        EXPECT_EQ(notes[i].duration, durations[i]) << i;
        EXPECT_LE(notes[i].receivedAt, notes[i].time) << i;
        if (i > 0) {
            EXPECT_LT(notes[i].receivedAt, notes[i].time - 500) << "note " << i << " reached the tool late";
        }
    }
    for (size_t i = 1; i < tool.seen.size(); ++i) EXPECT_LE(tool.seen[i - 1].time, tool.seen[i].time);

    // Sample of each note-on: 1000 + the sample of its music time through the tempo map.
    // start is at sample 1000 + 1 unit; 120 bpm: 57.421875 samples a unit.
    double startSample = 1000 + (start * 60.0 * kRate / (120.0 * 768) - 1000) ;
    const double onSamples[] = {startSample, startSample + kRate / 2.0, startSample + kRate * 1.5,
                                startSample + kRate * 1.75};
    std::vector<int64_t> ons;
    for (const auto& c : synth.calls)
        if (c.kind == '+') ons.push_back(c.sample);
    ASSERT_EQ(ons.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(double(ons[i]), onSamples[i], 1.0) << i;
    EXPECT_EQ(synth.calls.front().kind, 'p');
}

TEST(Performance, AToolThatFreesAMessageKeepsItFromTheSynthesizer) {
    RecordingTool tool;
    tool.freeNotes = true;
    RecordingSynth synth;
    Performance p;
    p.graph().InsertTool(&tool, nullptr, 0, 0);
    p.setSynth(&synth);
    p.PlaySegmentEx(segmentOf(tempoSong()), 0);
    p.advanceTo(8 * 768);
    for (const auto& c : synth.calls) EXPECT_NE(c.kind, '+');
}

TEST(Performance, StopAtTheNextBeatAndStopNow) {
    // Notes on every half beat for 4 beats.
    TrackBytes t;
    for (int i = 0; i < 8; ++i) t.event(i == 0 ? 0 : 100, {0x90, uint8_t(60 + i), 100}).event(284, {0x80, uint8_t(60 + i), 0});
    auto segment = segmentOf(midiFile(0, 768, {t.end()}));
    RecordingSynth synth;
    RecordingTool tool;
    Performance p;
    p.setSynth(&synth);
    p.graph().InsertTool(&tool, nullptr, 0, 0);
    p.PlaySegmentEx(segment, 0);
    p.advanceTo(1000);
    ASSERT_EQ(p.Stop(segment.get(), 0, DMUS_SEGF_BEAT), S_OK);
    EXPECT_EQ(p.IsPlaying(segment.get()), S_OK);       // plays on up to the beat
    p.advanceTo(1535);
    EXPECT_EQ(p.IsPlaying(segment.get()), S_OK);
    p.advanceTo(1537);
    EXPECT_EQ(p.IsPlaying(segment.get()), S_FALSE);
    p.advanceTo(4000);
    // Notes before beat 2 sounded; the note at beat 2 and later never did; everything ended there.
    int64_t beat2 = 1536LL * kRate / 1536;
    int ons = 0;
    bool ended = false;
    for (const auto& c : synth.calls) {
        if (c.kind == '+') { ++ons; EXPECT_LT(c.sample, beat2); }
        if (c.kind == 'x') { ended = true; EXPECT_NEAR(double(c.sample), double(beat2), 1.0); }
    }
    EXPECT_EQ(ons, 4);
    EXPECT_TRUE(ended);
    // The tools got the notes of the prepare window before the stop (1536 units at 120 bpm), no more.
    for (const auto& s : tool.seen) EXPECT_LE(s.time, 1000 + 1536);

    // Playing again, then stopping now: at once, and every note ends.
    synth.calls.clear();
    p.PlaySegmentEx(segment, 0);
    p.advanceSamples(1000);
    EXPECT_EQ(p.Stop(nullptr, 0, 0), S_OK);
    EXPECT_EQ(p.IsPlaying(nullptr), S_FALSE);
    p.advanceSamples(100);
    ASSERT_FALSE(synth.calls.empty());
    EXPECT_EQ(synth.calls.back().kind, 'x');
}

TEST(Performance, SegmentEndFlagQueuesAfterThePlayingSegment) {
    auto segment = segmentOf(tempoSong());
    RecordingTool tool;
    Performance p;
    p.graph().InsertTool(&tool, nullptr, 0, 0);
    p.PlaySegmentEx(segment, 0);
    p.PlaySegmentEx(segment, DMUS_SEGF_SEGMENTEND);
    p.advanceTo(20 * 768);
    std::vector<MUSIC_TIME> ons;
    for (const auto& s : tool.seen)
        if (s.type == DMUS_PMSGT_NOTE) ons.push_back(s.time);
    EXPECT_EQ(ons, (std::vector<MUSIC_TIME>{0, 768, 1536, 2304, 5376, 6144, 6912, 7680}));
}

// ---- The engine wrapper and the note tool in the graph ------------------------------------

class MusicEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetBandStateForTests();
        ASSERT_EQ(startMusicEngine(nullptr), 0);
        dir_ = ::testing::TempDir();
    }
    void TearDown() override { stopMusicEngine(); }
    std::string write(const std::string& name, const Bytes& bytes) {
        std::string path = dir_ + "/" + name, error;
        EXPECT_TRUE(writeWholeFile(path, bytes.data(), bytes.size(), error)) << error;
        return path;
    }
    std::string dir_;
};

TEST_F(MusicEngineTest, LoadSongNamesAndFailures) {
    std::string path = write("engine_song.mid", tempoSong());
    ASSERT_EQ(loadSong(path), 0);
    EXPECT_EQ(songName, "engine_song.mid");
    EXPECT_EQ(songLength.load(), 7 * 768);
    ASSERT_NE(currentSong.load(), nullptr);
    EXPECT_FALSE(currentSong.load()->isPlaying());

    EXPECT_EQ(loadSong(dir_ + "/missing.mid"), 1);
    EXPECT_EQ(currentSong.load(), nullptr);
    EXPECT_EQ(songName, "missing.mid");
    EXPECT_NE(lastSongError().find("missing.mid"), std::string::npos);
    EXPECT_EQ(loadSong("plain.mid"), 1);
    EXPECT_EQ(songName, "plain.mid");
    EXPECT_EQ(loadSong(write("not_midi.mid", Bytes{'n', 'o', 'p', 'e'})), 1);
    EXPECT_NE(lastSongError().find("not a MIDI file"), std::string::npos);
    EXPECT_EQ(loadSong(std::string(MAX_PATH, 'a')), 1);
    EXPECT_NE(lastSongError().find("too long"), std::string::npos);
    EXPECT_EQ(playSong(), CO_E_NOTINITIALIZED);
}

TEST_F(MusicEngineTest, SongSegmentRefusesToPlayBeforeDownload) {
    auto segment = segmentOf(tempoSong());
    SongSegment withoutPerformance(nullptr, nullptr, segment);
    EXPECT_FALSE(withoutPerformance.isPlaying());
    EXPECT_EQ(withoutPerformance.play(0, nullptr), CO_E_NOTINITIALIZED);
    SongSegment song(musicPerformance, musicEngine->loader(), segment);
    EXPECT_EQ(song.play(0, nullptr), E_FAIL);
    ASSERT_EQ(song.download(nullptr), S_OK);
    EXPECT_EQ(song.play(0, nullptr), S_OK);
    EXPECT_TRUE(song.isPlaying());
    EXPECT_EQ(song.stop(0), S_OK);
    EXPECT_FALSE(song.isPlaying());
}

TEST_F(MusicEngineTest, PlaySongFeedsTheNoteToolAheadOfTime) {
    ASSERT_EQ(loadSong(write("engine_tool.mid", tempoSong())), 0);
    musicPerformance->advanceTo(5000);
    ASSERT_EQ(playSong(), 0);
    EXPECT_EQ(playStartTime.load(), 5000);
    EXPECT_TRUE(currentSong.load()->isPlaying());
    // The clock stood just past 5000: the song starts on the next unit. At the start the
    // messages of the prepare window (1536 units at 120 bpm) are handed over, in order: each note
    // gets the length lead of the tempo in force at its own time.
    ASSERT_EQ(pianoInstances.count(), 1);
    EXPECT_EQ(channelKindTable[0].load(), KindPiano);
    PianoInstance& piano = pianoInstances[0];
    EXPECT_EQ(piano.noteLength[39][0].load(), 768 - 60);   // key 60 at 5001, 120 bpm
    EXPECT_EQ(piano.startCountdown[39][0].load(), 1);      // due now
    EXPECT_EQ(piano.noteLength[41][0].load(), 768 - 30);   // key 62 at 5769, 60 bpm
    EXPECT_EQ(piano.startCountdown[41][0].load(), 769);
    EXPECT_EQ(piano.noteLength[43][0].load(), 0);          // key 64 at 6537: not yet
    EXPECT_EQ(lengthLead.load(), 30);                      // the 240 bpm at 6537 is just beyond it
    // Key 64 is handed over as soon as it enters the window, about 1536 units ahead, after the
    // tempo change at its time.
    musicPerformance->advanceTo(5000 + 100);
    EXPECT_EQ(lengthLead.load(), 120);
    EXPECT_EQ(piano.noteLength[43][0].load(), 768 - 120);
    EXPECT_NEAR(piano.startCountdown[43][0].load(), 1536, 18);   // 512-sample steps
    musicPerformance->advanceTo(5000 + 8 * 768);
    EXPECT_FALSE(currentSong.load()->isPlaying());
}

}  // namespace
