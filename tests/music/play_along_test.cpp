// Playing along: who keeps what on the part's channel, how the part is scored against the song,
// the song's clock for the keyboard's messages, and a song played on the manual clock with its
// channel 2 from a keyboard: what reaches the synthesizer, the pause, a jump and the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <unistd.h>

#include "midi_bytes.h"
#include "player/music/band_state.h"
#include "player/music/channel_silence.h"
#include "player/music/live_input.h"
#include "player/music/midi_file.h"
#include "player/music/note_tool.h"
#include "player/music/part_filter.h"
#include "player/music/part_score.h"
#include "player/music/performance.h"
#include "player/music/song_clock.h"

namespace fs = std::filesystem;

namespace {

TEST(PartFilter, EachSideKeepsWhatIsItsOwn) {
    const struct {
        uint8_t status, data1;
        PartSide side;
    } cases[] = {
        {0x90, 60, PartSide::Keyboard}, {0x80, 60, PartSide::Keyboard}, {0xA3, 60, PartSide::Keyboard},
        {0xD0, 40, PartSide::Keyboard}, {0xE5, 0, PartSide::Keyboard},  {0xB0, 1, PartSide::Keyboard},
        {0xB0, 64, PartSide::Keyboard}, {0xB0, 120, PartSide::Keyboard}, {0xC0, 5, PartSide::Song},
        {0xB0, 0, PartSide::Song},      {0xB0, 32, PartSide::Song},      {0xB0, 7, PartSide::Song},
        {0xB0, 10, PartSide::Song},     {0xB0, 11, PartSide::Song},      {0xB0, 91, PartSide::Song},
        {0xB0, 95, PartSide::Song},     {0xB0, 101, PartSide::Song},     {0xB0, 100, PartSide::Song},
        {0xB0, 6, PartSide::Song},      {0xB0, 38, PartSide::Song},      {0xB0, 96, PartSide::Song},
        {0xB0, 121, PartSide::Song},    {0xB0, 123, PartSide::Neither},  {0xB0, 126, PartSide::Neither},
        {0xB0, 66, PartSide::Either},   {0xB0, 2, PartSide::Either},     {0xF0, 0, PartSide::Neither},
    };
    for (const auto& c : cases) EXPECT_EQ(int(partSideOf(c.status, c.data1)), int(c.side)) << int(c.status) << "/" << int(c.data1);

    // The keyboard's messages move onto the part's channel; the song's own are left out.
    uint8_t note[3] = {0x93, 60, 100};
    ASSERT_TRUE(keyboardMessageForPart(note, 3, 1));
    EXPECT_EQ(note[0], 0x91);
    uint8_t sustain[3] = {0xB0, 66, 127};
    ASSERT_TRUE(keyboardMessageForPart(sustain, 3, 15));
    EXPECT_EQ(sustain[0], 0xBF);
    uint8_t program[2] = {0xC0, 5};
    EXPECT_FALSE(keyboardMessageForPart(program, 2, 1));
    uint8_t volume[3] = {0xB1, 7, 20};
    EXPECT_FALSE(keyboardMessageForPart(volume, 3, 1));

    // The song keeps, on the part's channel, its notes and what is its own; other channels keep all.
    Segment song;
    auto add = [&](SegmentEvent::Type type, int channel, uint8_t status, uint8_t key) {
        SegmentEvent e;
        e.type = type;
        e.channel = uint8_t(channel);
        e.status = status;
        e.key = key;
        song.events.push_back(e);
    };
    add(SegmentEvent::Patch, 1, 0, 40);
    add(SegmentEvent::Midi, 1, 0xB1, 7);
    add(SegmentEvent::Midi, 1, 0xB1, 64);
    add(SegmentEvent::Midi, 1, 0xE1, 0);
    add(SegmentEvent::Midi, 1, 0xB1, 123);
    add(SegmentEvent::Note, 1, 0, 60);
    add(SegmentEvent::Midi, 2, 0xB2, 64);
    keepSongSideOfPart(song, 1);
    std::vector<std::tuple<int, int, int>> left;
    for (const SegmentEvent& e : song.events) left.emplace_back(e.type, e.channel, e.key);
    const std::vector<std::tuple<int, int, int>> expected = {{SegmentEvent::Patch, 1, 40},
                                                             {SegmentEvent::Midi, 1, 7},
                                                             {SegmentEvent::Note, 1, 60},
                                                             {SegmentEvent::Midi, 2, 64}};
    EXPECT_EQ(left, expected);
}

TEST(PartScore, NearestPairsFirstEachNoteOnceWithinTheWindow) {
    const struct {
        const char* what;
        std::vector<PartNote> song, keyboard;
        int hit, missed, extra;
        double medianMs;
    } cases[] = {
        {"nothing", {}, {}, 0, 0, 0, 0},
        {"all on time", {{1, 60}, {2, 62}}, {{1.02, 60}, {1.99, 62}}, 2, 0, 0, 5},
        {"another key", {{1, 60}}, {{1, 61}}, 0, 1, 1, 0},
        {"at the window's edge", {{1, 60}, {2, 60}}, {{1.1, 60}, {2.101, 60}}, 1, 1, 1, 100},
        // The keyboard note between two song notes goes to the nearer; the other song note is
        // left to the keyboard note near it.
        {"nearest first", {{1.0, 60}, {1.15, 60}}, {{1.09, 60}, {0.95, 60}}, 2, 0, 0, -55},
        // Two keyboard notes near one song note: one hits, the other is extra.
        {"each once", {{1.0, 60}}, {{1.03, 60}, {0.98, 60}}, 1, 0, 1, -20},
        {"one song note twice played", {{1.0, 60}, {3.0, 60}}, {{1.05, 60}, {1.06, 60}, {3.2, 60}}, 1, 1, 2, 50},
        // A passage played twice (a jump back): each pass's notes are met only by that pass's.
        {"two passes", {{1.0, 60, 0}, {1.0, 60, 1}}, {{1.02, 60, 0}, {1.04, 60, 0}, {0.97, 60, 1}}, 2, 0, 1, -5},
    };
    for (const auto& c : cases) {
        const PartScore score = scorePart(c.song, c.keyboard);
        EXPECT_EQ(score.played, int(c.keyboard.size())) << c.what;
        EXPECT_EQ(score.hit, c.hit) << c.what;
        EXPECT_EQ(score.missed, c.missed) << c.what;
        EXPECT_EQ(score.extra, c.extra) << c.what;
        EXPECT_NEAR(score.medianErrorMs, c.medianMs, 1e-6) << c.what;
    }
    PartScore score;
    score.played = 5;
    score.hit = 3;
    score.missed = 1;
    score.extra = 2;
    score.medianErrorMs = -12.4;
    EXPECT_EQ(describePartScore(score, 2),
              "part on channel 2: 5 notes played; 3 of 4 notes of the song hit, 1 missed; 2 extra; median timing error "
              "-12 ms (early)");
    EXPECT_EQ(describePartScore(PartScore{}, 9),
              "part on channel 9: 0 notes played; 0 of 0 notes of the song hit, 0 missed; 0 extra; no notes hit");
}

// The song's clock as a keyboard's messages see it: between changes of course it runs on the
// steady clock at the rate read; the stretches played follow the song's own readings.
TEST(SongClock, RunsAtTheRateReadAndKeepsTheStretchesPlayed) {
    SongCourse course{1, 10.0, 1.0};
    SongClock clock([&] { return course; });
    constexpr int64_t kSecond = 1000000000;
    EXPECT_TRUE(clock.follow(100 * kSecond));
    EXPECT_DOUBLE_EQ(clock.secondsAt(100 * kSecond + kSecond / 2), 10.5);
    EXPECT_DOUBLE_EQ(clock.secondsAt(100 * kSecond - kSecond / 4), 9.75);
    course.seconds = 12.1;   // the sound device's clock ran a little faster: the anchor holds
    EXPECT_FALSE(clock.follow(102 * kSecond));
    EXPECT_DOUBLE_EQ(clock.secondsAt(102 * kSecond), 12.0);
    course = {2, 12.2, 2.0};   // the tempo factor doubles: the stretch goes on
    EXPECT_TRUE(clock.follow(102 * kSecond + kSecond / 10));
    EXPECT_DOUBLE_EQ(clock.secondsAt(103 * kSecond + kSecond / 10), 14.2);
    course = {3, 40.0, 2.0};   // a jump: a stretch of its own
    EXPECT_TRUE(clock.follow(104 * kSecond));
    course = {4, 41.0, 0.0};   // paused
    EXPECT_TRUE(clock.follow(104 * kSecond + kSecond / 2));
    EXPECT_DOUBLE_EQ(clock.secondsAt(110 * kSecond), 41.0);
    const std::vector<std::pair<double, double>> played = {{10.0, 12.2}, {40.0, 41.0}};
    EXPECT_EQ(clock.played(), played);
    EXPECT_EQ(clock.stretch(), 1);
}

// A synthesizer that keeps what it was sent: (kind, channel, first data, second data).
class KeptSynth : public SynthSink {
public:
    using Event = std::tuple<char, int, int, int>;
    std::vector<Event> events;
    void noteOn(int c, int k, int v) override { events.emplace_back('+', c, k, v); }
    void noteOff(int c, int k) override { events.emplace_back('-', c, k, 0); }
    void programChange(int c, int p) override { events.emplace_back('p', c, p, 0); }
    void channelMessage(int status, int d1, int d2) override { events.emplace_back(char(status & 0xF0), status & 0x0F, d1, d2); }
    void allNotesOff() override { events.emplace_back('o', 0, 0, 0); }
    void reset() override { events.emplace_back('r', 0, 0, 0); }
    void render(float*, int) override {}
    // The events on channel, of kind.
    std::vector<Event> on(int channel, char kind) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (std::get<1>(e) == channel && std::get<0>(e) == kind) out.push_back(e);
        return out;
    }
};

constexpr int kDivision = 480;
constexpr double kUnitsPerSecond = DMUS_PPQ * 2.0;   // 120 beats per minute

// Four seconds at 120 beats per minute: channel 1 a piano; channel 2 (the part) a violin at volume
// 100 and pan 30, a note each half second, with its own pedal, pitch bend and all notes off.
Bytes partSong() {
    TrackBytes piano;
    piano.event(0, {0xC0, 0}).event(0, {0x90, 48, 80}).event(8 * kDivision, {0x80, 48, 0}).end();
    TrackBytes violin;
    violin.event(0, {0xC1, 40}).event(0, {0xB1, 7, 100}).event(0, {0xB1, 10, 30});
    for (int beat = 0; beat < 8; ++beat) {
        violin.event(0, {0x91, uint8_t(60 + beat), 90});
        if (beat == 1) violin.event(0, {0xB1, 64, 127});
        if (beat == 2) violin.event(0, {0xE1, 0, 80});
        if (beat == 6) violin.event(0, {0xB1, 123, 0});
        violin.event(kDivision / 2, {0x81, uint8_t(60 + beat), 0});
        violin.event(kDivision / 2, {0xB1, 11, 120});
    }
    violin.end();
    return midiFile(1, kDivision, {piano, violin});
}

// A song on the manual clock with its channel 2 played from a keyboard, as a play-along show sets
// it up: the note tool in the graph, the song's side of the part kept, the part silenced in the
// song, the input moved onto channel 2 and timed by the song's clock (read from the performance:
// one course per start or jump, and the pause).
class PlayAlongTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetBandStateForTests();
        const Bytes bytes = partSong();
        segment = std::make_shared<Segment>();
        std::string error;
        ASSERT_TRUE(parseMidiFile(bytes.data(), bytes.size(), *segment, error)) << error;
        keepSongSideOfPart(*segment, 1);
        silencedChannels.store(0x0002);
        NoteTool* tool = new NoteTool();
        performance.graph().InsertTool(tool, nullptr, 0, 0);
        tool->Release();
        performance.setSynth(&synth);
        input.attach(&performance);
        input.playAlong(1, &clock);
        liveInputTaken.store(1);
    }
    void TearDown() override {
        liveInputTaken.store(0);
        silencedChannels.store(0);
        resetBandStateForTests();
    }
    void play() {
        performance.PlaySegmentFrom(segment, 0, &start);
        ++course;
    }
    void jumpTo(double seconds) {
        performance.PlaySegmentFrom(segment, MUSIC_TIME(seconds * kUnitsPerSecond), &start);
        ++course;
    }
    // The keyboard's message at its own time t (seconds), once the song has got there.
    void key(double t, std::initializer_list<uint8_t> bytes) {
        MidiMessage m;
        m.seconds = t;
        m.arrivedNs = int64_t(t * 1e9);
        m.size = int(bytes.size());
        std::copy(bytes.begin(), bytes.end(), m.bytes);
        input.take(m);
        performance.advanceSamples(64);
    }
    // Records the keyboard at the song's times into dir/name (the folder made).
    bool recordInto(RecordingWriter& recording, const std::string& dir, const std::string& name, std::string& error) {
        fs::create_directories(dir);
        RecordingTimeline timeline;
        timeline.songTimes = true;
        timeline.ticksPerQuarter = kDivision;
        timeline.tempoMap = segment->tempoMap;
        if (!recording.open(dir + "/" + name, error, timeline)) return false;
        input.record(&recording);
        return true;
    }
    // A loop's wrap from where the song has got to back to `seconds`: a jump, with the passes
    // counted.
    void wrapTo(double seconds) {
        passes += (performance.musicTime() - start) / kUnitsPerSecond - seconds;
        jumpTo(seconds);
    }
    // Plays the song on by `seconds` (keyboard time passes with it).
    void advance(double seconds) { performance.advanceSamples(int64_t(seconds * Performance::kSampleRate)); }

    std::shared_ptr<Segment> segment;
    KeptSynth synth;
    Performance performance;
    LiveInput input;
    MUSIC_TIME start = 0;
    uint64_t course = 0;
    SongClock clock{[this] {
        SongCourse now;
        const bool paused = performance.paused();
        now.course = course * 2 + (paused ? 1 : 0);
        now.seconds = (performance.musicTime() - start) / kUnitsPerSecond;
        now.rate = paused ? 0 : 1;
        now.passSeconds = passes;
        return now;
    }};
    double passes = 0;   // what a loop's wraps went back, as the show's course gives it
};

TEST_F(PlayAlongTest, TheSongsPartIsSilentItsSoundStaysAndTheKeyboardPlaysIt) {
    play();
    advance(0.7);
    key(0.7, {0x90, 72, 100});   // sent on channel 1: played on channel 2
    key(0.7, {0xC0, 5});         // the keyboard's program and volume are not its own
    key(0.7, {0xB0, 7, 20});
    key(0.8, {0xB0, 64, 127});
    key(0.9, {0x80, 72, 0});
    key(1.0, {0xB0, 64, 0});
    advance(4.0);
    EXPECT_EQ(performance.IsPlaying(nullptr), S_FALSE);

    // Of the song's part only its own side reaches the synthesizer: program, volume, pan,
    // expression; no note, pedal, bend or all notes off.
    EXPECT_EQ(synth.on(1, 'p'), (std::vector<KeptSynth::Event>{{'p', 1, 40, 0}}));
    EXPECT_EQ(synth.on(1, char(0xB0)),
              (std::vector<KeptSynth::Event>{{char(0xB0), 1, 7, 100}, {char(0xB0), 1, 10, 30}, {char(0xB0), 1, 11, 120},
                                             {char(0xB0), 1, 64, 127}, {char(0xB0), 1, 64, 0}, {char(0xB0), 1, 11, 120},
                                             {char(0xB0), 1, 11, 120}, {char(0xB0), 1, 11, 120}, {char(0xB0), 1, 11, 120},
                                             {char(0xB0), 1, 11, 120}, {char(0xB0), 1, 11, 120}, {char(0xB0), 1, 11, 120}}));
    EXPECT_TRUE(synth.on(1, char(0xE0)).empty());
    // The keyboard's note, on channel 2 with the violin, and nothing of it on channel 1.
    EXPECT_EQ(synth.on(1, '+'), (std::vector<KeptSynth::Event>{{'+', 1, 72, 100}}));
    EXPECT_EQ(synth.on(1, '-'), (std::vector<KeptSynth::Event>{{'-', 1, 72, 0}}));
    EXPECT_EQ(synth.on(0, '+'), (std::vector<KeptSynth::Event>{{'+', 0, 48, 80}}));
    // The band shows the part as the violin, the keyboard's program change did not change it.
    EXPECT_EQ(channelKindTable[1].load(), programToKind[40]);
}

// Paused, the keyboard's note is neither sounded nor recorded; after a jump the pedal held goes on
// (the jump reset the synthesizer), and the recording's times follow the song.
TEST_F(PlayAlongTest, PauseAndJumpDuringThePart) {
    const std::string dir = (fs::path(::testing::TempDir()) / ("play_along_test-" + std::to_string(getpid()))).string();
    RecordingWriter recording;
    std::string error;
    ASSERT_TRUE(recordInto(recording, dir, "part.mid", error)) << error;

    play();
    advance(0.5);
    key(0.5, {0x90, 60, 90});
    key(0.6, {0xB0, 64, 127});
    key(0.75, {0x80, 60, 0});
    performance.setPaused(true);
    key(0.9, {0x90, 62, 90});
    key(1.0, {0x80, 62, 0});
    performance.setPaused(false);
    jumpTo(3.0);
    const size_t afterJump = synth.events.size();
    key(1.1, {0x90, 64, 90});
    key(1.3, {0x80, 64, 0});
    advance(0.5);
    key(1.6, {0xB0, 64, 0});
    input.record(nullptr);
    ASSERT_TRUE(recording.finish(error)) << error;

    EXPECT_TRUE(synth.on(1, '+') == (std::vector<KeptSynth::Event>{{'+', 1, 60, 90}, {'+', 1, 64, 90}}))
        << "no note sounds while paused";
    // After the jump's reset, the pedal goes down again before the keyboard's next note.
    const auto reset = std::find(synth.events.begin(), synth.events.end(), KeptSynth::Event{'r', 0, 0, 0});
    ASSERT_NE(reset, synth.events.end());
    const auto pedal = std::find(reset, synth.events.end(), KeptSynth::Event{char(0xB0), 1, 64, 127});
    const auto note = std::find(reset, synth.events.end(), KeptSynth::Event{'+', 1, 64, 90});
    ASSERT_NE(pedal, synth.events.end());
    EXPECT_LT(pedal, note);
    EXPECT_GE(size_t(note - synth.events.begin()), afterJump);

    Segment recorded;
    ASSERT_TRUE(loadMidiFile(dir + "/part.mid", recorded, error)) << error;
    std::vector<std::tuple<int, int, double>> notes;   // channel, key, start in seconds
    for (const SegmentEvent& e : recorded.events)
        if (e.type == SegmentEvent::Note) notes.emplace_back(e.channel, e.key, recorded.secondsAt(e.time));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(std::get<1>(notes[0]), 60);
    EXPECT_NEAR(std::get<2>(notes[0]), 0.5, 0.005);
    EXPECT_EQ(std::get<1>(notes[1]), 64);
    EXPECT_NEAR(std::get<2>(notes[1]), 3.0, 0.005);
    for (const auto& n : notes) EXPECT_EQ(std::get<0>(n), 1);
    fs::remove_all(dir);
}

// A loop's passes follow one another in the recording, in one take, while the part is still
// scored at the song's own times.
TEST_F(PlayAlongTest, ALoopsPassesFollowOneAnotherInTheRecording) {
    const std::string dir = (fs::path(::testing::TempDir()) / ("play_along_loop-" + std::to_string(getpid()))).string();
    RecordingWriter recording;
    std::string error;
    ASSERT_TRUE(recordInto(recording, dir, "loop.mid", error)) << error;

    play();
    advance(1.0);
    key(1.0, {0x90, 60, 90});
    key(1.2, {0x80, 60, 0});
    advance(0.5 - 2 * 64.0 / Performance::kSampleRate);
    wrapTo(0.5);   // at 1.5 s back to 0.5 s
    advance(0.2);
    key(1.7, {0x90, 62, 90});
    key(1.8, {0x80, 62, 0});
    advance(0.8 - 2 * 64.0 / Performance::kSampleRate);
    wrapTo(0.5);   // at 1.5 s again: the third pass
    advance(0.1);
    key(2.6, {0x90, 64, 90});
    key(2.7, {0x80, 64, 0});
    input.record(nullptr);
    ASSERT_TRUE(recording.finish(error)) << error;

    Segment recorded;
    ASSERT_TRUE(loadMidiFile(dir + "/loop.mid", recorded, error)) << error;
    std::vector<std::pair<int, double>> notes;   // key, start in seconds
    for (const SegmentEvent& e : recorded.events)
        if (e.type == SegmentEvent::Note) notes.emplace_back(e.key, recorded.secondsAt(e.time));
    ASSERT_EQ(notes.size(), 3u);
    const double expected[] = {1.0, 1.7, 2.6};
    for (size_t i = 0; i < notes.size(); ++i) EXPECT_NEAR(notes[i].second, expected[i], 0.005) << notes[i].first;
    std::ifstream file(dir + "/loop.mid", std::ios::binary);
    char header[12] = {};
    file.read(header, sizeof header);
    EXPECT_EQ(uint8_t(header[10]) << 8 | uint8_t(header[11]), 2) << "one take: the tempo track and the part's";
    // The score reads the keyboard's notes at the song's times.
    std::vector<double> kept;
    for (const TakenMessage& m : input.kept())
        if ((m.bytes[0] & 0xF0) == 0x90) kept.push_back(m.seconds);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_NEAR(kept[1], 0.7, 0.005);
    EXPECT_NEAR(kept[2], 0.6, 0.005);
    fs::remove_all(dir);
}

}  // namespace

// An input that says where its time stamps count from: a first message read late (a busy input
// thread) does not move the notes after it; every note lies at its own stamp, so the part keeps
// the spacing it was played with.
TEST_F(PlayAlongTest, NotesKeepTheirStampsSpacingWhenTheFirstIsReadLate) {
    struct StampedInput : MidiInput {
        std::string systemName() const override { return "stamped"; }
        std::vector<std::string> ports() override { return {}; }
        bool open(const std::string&, MidiReceiver, std::string&) override { return true; }
        std::string describe() const override { return "stamped"; }
        void close() override {}
        int64_t stampOriginNs() const override { return 0; }
    } stamped;
    std::string error;
    ASSERT_TRUE(input.open(stamped, "", error)) << error;
    play();
    advance(1.0);
    const struct {
        double stamp, readLate;
    } notes[] = {{1.0, 0.030}, {1.5, 0.0}, {2.0, 0.012}};
    for (const auto& n : notes) {
        MidiMessage m;
        m.seconds = n.stamp;
        m.arrivedNs = int64_t((n.stamp + n.readLate) * 1e9);
        m.size = 3;
        m.bytes[0] = 0x90;
        m.bytes[1] = 60;
        m.bytes[2] = 100;
        input.take(m);
        advance(0.5);
    }
    std::vector<double> starts;
    for (const TakenMessage& m : input.kept())
        if (m.bytes[0] == 0x91 && m.bytes[2] > 0) starts.push_back(m.seconds);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[1] - starts[0], 0.5, 1e-6);
    EXPECT_NEAR(starts[2] - starts[1], 0.5, 1e-6);
}
