// Playing along end to end: a real JACK server with its dummy driver, started and stopped here; the
// player playing a short song with its channel 2 left to a test keyboard of our own, which plays on
// channel 1; the show ends by itself at the song's end; the recording and the summary line.
#include "player/music/midi_file.h"
#include "player/music/music_engine.h"
#include "tests/music/midi_bytes.h"
#include "tests/shell/live_jack_fixture.h"

#include <regex>

using namespace live_test;

namespace {
constexpr int kRate = 48000;
constexpr uint16_t kDivision = 480;   // the song's ticks per quarter note, which the recording keeps

// About 9 s: 100 beats per minute for 8 beats (4.8 s), then 150 for 10 (4 s). Channel 1 a piano
// holding chords, channel 2 a violin on a quarter-note line: the part.
Bytes songFile() {
    TrackBytes tempo;
    tempo.tempo(0, 600000).tempo(8 * kDivision, 400000).end(10 * kDivision);
    TrackBytes piano;
    piano.event(0, {0xC0, 0});
    for (int bar = 0; bar < 18; bar += 2)
        piano.event(0, {0x90, 48, 70}).event(2 * kDivision, {0x80, 48, 0});
    piano.end();
    TrackBytes violin;
    violin.event(0, {0xC1, 40}).event(0, {0xB1, 7, 100});
    for (int beat = 0; beat < 18; ++beat)
        violin.event(0, {0x91, uint8_t(60 + beat % 5), 90}).event(kDivision, {0x81, uint8_t(60 + beat % 5), 0});
    violin.end();
    return midiFile(1, kDivision, {tempo, piano, violin});
}

bool writeSongFile(const std::string& path, std::string& error) {
    const Bytes song = songFile();
    return writeWholeFile(path, song.data(), song.size(), error);
}

// The song times of the notes a recording holds, each checked to be on channel 2.
std::vector<double> recordedNoteStarts(const std::string& path) {
    Loader loader;
    std::shared_ptr<Segment> recorded;
    if (loader.LoadObjectFromFile(path, recorded) < 0) {
        ADD_FAILURE() << loader.lastError();
        return {};
    }
    std::vector<double> starts;
    for (const SegmentEvent& e : recorded->events)
        if (e.type == SegmentEvent::Note) {
            EXPECT_EQ(e.channel, 1);
            starts.push_back(recorded->secondsAt(e.time));
        }
    return starts;
}
}  // namespace

TEST_F(LiveJackTest, AKeyboardPlaysAPartOfTheSongIntoTheRecordingAtTheSongsTimes) {
    std::string error;
    const Bytes song = songFile();
    ASSERT_TRUE(writeWholeFile(dir + "/song.mid", song.data(), song.size(), error)) << error;
    startServer(kRate, 64);
    // A bare --midi-in before the song: the virtual input, not a port named like the song.
    player = startPlayer("--part 2 --record '" + dir + "/part.mid' --midi-in '" + dir + "/song.mid'");
    JackKeyboard keyboard;
    ASSERT_NO_FATAL_FAILURE(connectKeyboard(keyboard));

    // Four notes on channel 1, one second apart by the keyboard's own frames.
    const int keys[4] = {60, 62, 64, 65};
    keyboard.begin();
    for (int k = 0; k < 4; ++k) {
        keyboard.at(int64_t(k) * kRate, {0x90, (unsigned char)keys[k], 100});
        keyboard.at(int64_t(k) * kRate + kRate / 4, {0x80, (unsigned char)keys[k], 0});
    }
    // The show ends by itself at the song's end.
    const int status = waitEnd(player, 120s);
    player = -1;
    const std::string err = readText(dir + "/err");
    ASSERT_EQ(status, 0) << err;
    ASSERT_TRUE(keyboard.sent());

    // The summary: the four notes played, each either hit or extra.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(err, m, std::regex("part on channel 2: (\\d+) notes played; (\\d+) of (\\d+) notes of "
                                                     "the song hit, (\\d+) missed; (\\d+) extra; ")))
        << err;
    EXPECT_EQ(std::stoi(m[1]), 4) << err;
    EXPECT_EQ(std::stoi(m[2]) + std::stoi(m[5]), 4) << err;
    EXPECT_EQ(std::stoi(m[2]) + std::stoi(m[4]), std::stoi(m[3])) << err;
    EXPECT_GE(std::stoi(m[3]), 10) << "the song's part was played for most of its length: " << err;

    // The recording: the song's division and tempo map, the four notes on channel 2 one second of
    // the song apart.
    const std::string bytes = readText(dir + "/part.mid");
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ((uint8_t(bytes[12]) << 8) | uint8_t(bytes[13]), kDivision);
    Loader loader;
    std::shared_ptr<Segment> recorded;
    ASSERT_GE(loader.LoadObjectFromFile(dir + "/part.mid", recorded), 0) << loader.lastError();
    EXPECT_FALSE(fs::exists(dir + "/part.mid.part"));
    Segment original;
    ASSERT_TRUE(parseMidiFile(song.data(), song.size(), original, error)) << error;
    ASSERT_EQ(recorded->tempoMap.size(), original.tempoMap.size());
    for (size_t i = 0; i < original.tempoMap.size(); ++i) {
        EXPECT_EQ(recorded->tempoMap[i].time, original.tempoMap[i].time);
        EXPECT_NEAR(recorded->tempoMap[i].bpm, original.tempoMap[i].bpm, 1e-6);
    }
    std::vector<double> starts;
    for (const SegmentEvent& e : recorded->events)
        if (e.type == SegmentEvent::Note) {
            EXPECT_EQ(e.channel, 1);
            EXPECT_EQ(e.key, keys[starts.size() % 4]);
            starts.push_back(recorded->secondsAt(e.time));
        }
    ASSERT_EQ(starts.size(), 4u) << err;
    for (size_t k = 1; k < starts.size(); ++k) EXPECT_NEAR(starts[k] - starts[k - 1], 1.0, 0.010) << "note " << k;
    // The song had started when they came, and had not ended.
    EXPECT_GT(starts.front(), 0.0);
    EXPECT_LT(starts.back(), original.seconds());
}

// --start with --part: the song and the keyboard's part start there; the recording has the notes at
// the song's times after it.
TEST_F(LiveJackTest, APartPlayedFromALaterStartIsRecordedAtTheSongsTimes) {
    std::string error;
    ASSERT_TRUE(writeSongFile(dir + "/song.mid", error)) << error;
    startServer(kRate, 64);
    player = startPlayer("--part 2 --start 0:04 --record '" + dir + "/part.mid' '" + dir + "/song.mid'");
    JackKeyboard keyboard;
    ASSERT_NO_FATAL_FAILURE(connectKeyboard(keyboard));
    keyboard.begin();
    for (int k = 0; k < 2; ++k) {
        keyboard.at(int64_t(k) * kRate / 2, {0x95, (unsigned char)(70 + k), 100});
        keyboard.at(int64_t(k) * kRate / 2 + kRate / 8, {0x85, (unsigned char)(70 + k), 0});
    }
    ASSERT_EQ(waitEnd(player, 120s), 0) << readText(dir + "/err");
    player = -1;
    const std::vector<double> starts = recordedNoteStarts(dir + "/part.mid");
    ASSERT_EQ(starts.size(), 2u) << readText(dir + "/err");
    EXPECT_GT(starts[0], 4.0);
    EXPECT_NEAR(starts[1] - starts[0], 0.5, 0.010);
}

// A part played over a loop: every pass follows the last in the recording, in one take, so the
// keyboard's notes keep their spacing across the wraps; the first lies within the loop at the
// song's time; the show runs on until it is ended.
TEST_F(LiveJackTest, APartPlayedOverALoopKeepsEveryPassOneAfterAnother) {
    std::string error;
    ASSERT_TRUE(writeSongFile(dir + "/song.mid", error)) << error;
    startServer(kRate, 64);
    player = startPlayer("--part 2 --loop 1-3 --record '" + dir + "/part.mid' '" + dir + "/song.mid'");
    JackKeyboard keyboard;
    ASSERT_NO_FATAL_FAILURE(connectKeyboard(keyboard));
    keyboard.begin();
    for (int k = 0; k < 4; ++k) {
        keyboard.at(int64_t(k) * kRate, {0x90, (unsigned char)(60 + k), 100});
        keyboard.at(int64_t(k) * kRate + kRate / 8, {0x80, (unsigned char)(60 + k), 0});
    }
    ASSERT_TRUE(waitFor([&] { return keyboard.sent(); }, 30s));
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(endPlayer(), 0) << readText(dir + "/err");
    const std::string bytes = readText(dir + "/part.mid");
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ((uint8_t(bytes[10]) << 8) | uint8_t(bytes[11]), 2) << "a tempo track and one take";
    const std::vector<double> starts = recordedNoteStarts(dir + "/part.mid");
    ASSERT_EQ(starts.size(), 4u);
    // Within the loop; a wrap starts the song 50 ms before A, as every jump does, so a note just
    // after a wrap may come a little before A.
    EXPECT_GE(starts[0], 0.9) << "the first within the loop";
    EXPECT_LE(starts[0], 3.05) << "the first within the loop";
    // Each after the last, never overlapping: a second apart by the keyboard, more across a wrap
    // when the sound device's clock runs fast (the song then got further in that second).
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], 0.98) << i;
        EXPECT_LE(starts[i] - starts[i - 1], 2.0) << i;
    }
    EXPECT_NE(readText(dir + "/err").find("part on channel 2: 4 notes played"), std::string::npos) << readText(dir + "/err");
}

// A part the song never plays, or a song that cannot be read, is refused before the window opens
// and before the MIDI input is looked for (no server runs here).
TEST_F(LiveJackTest, APartTheSongDoesNotPlayIsRefusedBeforeTheWindow) {
    std::string error;
    ASSERT_TRUE(writeSongFile(dir + "/song.mid", error)) << error;
    const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'n', 'g'};
    ASSERT_TRUE(writeWholeFile(dir + "/junk.mid", junk, sizeof junk, error)) << error;
    const struct {
        std::string args, message;
    } cases[] = {
        {"--part 5 '" + dir + "/song.mid'", "song.mid: channel 5 plays no notes, so there is no part to play along (the song plays channels 1, 2)"},
        {"--part 2 '" + dir + "/junk.mid'", "junk.mid"},
    };
    for (const auto& c : cases) {
        player = startPlayer(c.args);
        EXPECT_EQ(waitEnd(player, 30s), 1);
        player = -1;
        const std::string err = readText(dir + "/err");
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(err.find("JACK"), std::string::npos) << "refused before the input: " << err;
        EXPECT_EQ(readText(dir + "/out").find("frames"), std::string::npos) << "the show should not have started";
    }
}
