// The live input against what a real keyboard and a real JACK server do: messages at chosen frames
// inside a period, keyboards that leave with notes held, the server stopping, bursts larger than
// the input's buffer, all notes off, a recording path that cannot be written, and the player
// killed in the middle of a recorded show. A server at 44.1 kHz and 256 frames a period.
#include "player/music/music_engine.h"
#include "tests/shell/live_jack_fixture.h"

#include <cstring>

using namespace live_test;

namespace {
constexpr int kRate = 44100, kPeriod = 256;
constexpr double kUnitsPerSecond = DMUS_PPQ * 2.0;   // music time of a recording (120 beats per minute)

using Bytes = std::vector<unsigned char>;

// The "in" lines of a dump, and the number a report line gives after `label`.
std::vector<DumpLine> messagesIn(const std::vector<DumpLine>& dump) {
    std::vector<DumpLine> in;
    for (const DumpLine& d : dump)
        if (d.what == "in") in.push_back(d);
    return in;
}
long long reportNumber(const std::string& report, const std::string& before) {
    const size_t at = report.find(before);
    return at == std::string::npos ? -1 : std::atoll(report.c_str() + at + before.size());
}
// The first "end" of a row at or after ms.
const DumpLine* rowEnd(const std::vector<DumpLine>& dump, const DumpLine& note, double ms) {
    for (const DumpLine& d : dump)
        if (d.what == "end" && d.queue == note.queue && d.row == note.row && d.ms >= ms) return &d;
    return nullptr;
}
const DumpLine* find(const std::vector<DumpLine>& in, int status, int key, int velocityAtLeast = 0) {
    for (const DumpLine& d : in)
        if (d.status == status && d.data1 == key && d.data2 >= velocityAtLeast) return &d;
    return nullptr;
}
std::shared_ptr<Segment> load(const std::string& path) {
    Loader loader;
    std::shared_ptr<Segment> segment;
    EXPECT_GE(loader.LoadObjectFromFile(path, segment), 0) << loader.lastError();
    return segment;
}
}  // namespace

class LiveFaultsTest : public LiveJackTest {
protected:
    // The player's report after the show, checked for what every show must end with: nothing
    // sounding, no row held on the band.
    std::string expectNothingHeld() {
        const std::string report = readText(dir + "/out");
        EXPECT_NE(report.find("korvane: live: 0 voices sounding"), std::string::npos) << report;
        EXPECT_NE(report.find("korvane: live: 0 notes held on the band"), std::string::npos) << report;
        return report;
    }
};

// A recording into a folder that is a file is refused before the show, naming the path.
TEST_F(LiveFaultsTest, ARecordingThatCannotBeWrittenIsRefusedBeforeTheShow) {
    std::string error;
    ASSERT_TRUE(writeWholeFile(dir + "/a file", "x", 1, error)) << error;
    player = startPlayer("--midi-in --record '" + dir + "/a file/played.mid'");
    EXPECT_EQ(waitEnd(player, 30s), 1);
    player = -1;
    EXPECT_NE(readText(dir + "/err").find(dir + "/a file/played.mid.part: Not a directory"), std::string::npos)
        << readText(dir + "/err");
    EXPECT_EQ(readText(dir + "/out").find("frames"), std::string::npos) << "the show should not have started";
}

// Two followed ports (a bridged keyboard "a2j:keys" and pads "a2j:pads"): notes 2.5 ms apart
// inside one period keep their distance; a pedal pressed in the period of a note-off holds the
// note, live and in the recording; when the keyboard leaves with notes held and the pedal down,
// its notes end, and the pads, which stay, play on.
TEST_F(LiveFaultsTest, ExactTimesAndAKeyboardThatLeaves) {
    startServer(kRate, kPeriod);
    player = startPlayer("--midi-in --record '" + dir + "/played.mid'");
    JackKeyboard keyboard("a2j", {"keys", "pads"});
    ASSERT_TRUE(keyboard.ready());
    ASSERT_NO_FATAL_FAILURE(waitUntilTaking());
    ASSERT_TRUE(waitFor([&] { return keyboard.connected(0) && keyboard.connected(1); }, 10s))
        << "the player did not follow the ports";
    std::this_thread::sleep_for(300ms);

    const int frames[] = {0, 110, 220, 330, 441};   // three in the first period, two in the next
    for (int k = 0; k < 5; ++k) keyboard.at(frames[k], {0x90, uint8_t(60 + 2 * k), 90});
    for (int k = 0; k < 5; ++k) keyboard.at(kRate / 2, {0x80, uint8_t(60 + 2 * k), 0});
    const int64_t pedalPeriod = 200 * kPeriod;
    keyboard.at(kRate, {0x90, 72, 90});
    keyboard.at(pedalPeriod + 10, {0xB0, 64, 127});
    keyboard.at(pedalPeriod + 100, {0x80, 72, 0});
    keyboard.at(pedalPeriod + 10 + kRate * 3 / 2, {0xB0, 64, 0});
    const int64_t leaving = 4 * kRate;
    keyboard.at(leaving, {0xB0, 64, 127});
    keyboard.at(leaving, {0x90, 48, 80});
    keyboard.at(leaving, {0x90, 52, 80});
    keyboard.at(leaving, {0x91, 55, 80}, 1);
    keyboard.begin();
    ASSERT_TRUE(waitFor([&] { return keyboard.sent(); }, 20s));
    std::this_thread::sleep_for(500ms);
    keyboard.removePort(0);
    std::this_thread::sleep_for(1500ms);   // the pads play on after
    keyboard.send({0x91, 57, 80}, 1);
    std::this_thread::sleep_for(300ms);
    keyboard.send({0x81, 55, 0}, 1);
    keyboard.send({0x81, 57, 0}, 1);
    std::this_thread::sleep_for(2s);   // release tails die away
    ASSERT_EQ(endPlayer(), 0) << readText(dir + "/err");
    EXPECT_NE(readText(dir + "/err").find("MIDI input 'a2j:keys' is gone"), std::string::npos) << readText(dir + "/err");
    expectNothingHeld();

    const std::vector<DumpLine> dump = readDump(dir + "/dump");
    const std::vector<DumpLine> in = messagesIn(dump);
    // Times: the offsets of the timeline, to well under a millisecond.
    const DumpLine* first = find(in, 0x90, 60, 1);
    ASSERT_NE(first, nullptr);
    for (int k = 0; k < 5; ++k) {
        const DumpLine* note = find(in, 0x90, 60 + 2 * k, 1);
        ASSERT_NE(note, nullptr) << k;
        EXPECT_NEAR((note->seconds - first->seconds) * 1000, frames[k] * 1000.0 / kRate, 0.1) << "note " << k;
    }
    // The keyboard's notes and pedal ended when it left, after its last message; the pads' note
    // ended at its own note-off.
    const DumpLine* padsOn = find(in, 0x91, 55, 1);
    const DumpLine* padsOff = find(in, 0x81, 55);
    ASSERT_TRUE(padsOn && padsOff);
    for (int key : {48, 52}) {
        const DumpLine* off = find(in, 0x80, key);
        ASSERT_NE(off, nullptr) << "note " << key << " was not ended when the keyboard left";
        EXPECT_LT(off->ms, padsOff->ms);
        EXPECT_GT(off->ms, padsOn->ms + 400);
    }
    const DumpLine* padsEnd = rowEnd(dump, *padsOn, padsOn->ms);
    ASSERT_NE(padsEnd, nullptr);
    EXPECT_GE(padsEnd->ms, padsOff->ms - 0.001) << "the pads' note ended with the keyboard";
    ASSERT_NE(find(in, 0x91, 57, 1), nullptr) << "the pads did not play on";

    // The recording: the same distances (a tick is 1/960 s), and note 72 held by the pedal.
    const std::shared_ptr<Segment> segment = load(dir + "/played.mid");
    ASSERT_TRUE(segment);
    std::map<int, std::pair<double, double>> notes;   // key: start, end (seconds)
    double pedalDown = -1, pedalUp = -1;
    for (const SegmentEvent& e : segment->events) {
        if (e.type == SegmentEvent::Note && e.channel == 0 && !notes.count(e.key))
            notes[e.key] = {e.time / kUnitsPerSecond, (e.time + e.duration) / kUnitsPerSecond};
        if (e.type == SegmentEvent::Midi && e.key == 64 && pedalUp < 0) {
            if (e.velocity >= 64 && pedalDown < 0) pedalDown = e.time / kUnitsPerSecond;
            if (e.velocity < 64 && pedalDown >= 0) pedalUp = e.time / kUnitsPerSecond;
        }
    }
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR((notes[60 + 2 * k].first - notes[60].first) * 1000, frames[k] * 1000.0 / kRate, 1.0) << k;
    ASSERT_TRUE(notes.count(72));
    EXPECT_LT(pedalDown, notes[72].second) << "the pedal came before the note-off, as played";
    EXPECT_NEAR(pedalUp - pedalDown, 1.5, 0.05);
}

// A client that connected itself to the virtual input: all notes off, all sound off and reset
// all controllers end the band's rows; a burst of 20,000 messages on 16 channels is taken whole or
// its losses counted; the client leaving with notes held and the pedal down ends them.
TEST_F(LiveFaultsTest, ControllersThatEndNotesABurstAndAClientThatLeaves) {
    startServer(kRate, kPeriod);
    player = startPlayer("--midi-in");
    auto keyboard = std::make_unique<JackKeyboard>();
    ASSERT_NO_FATAL_FAILURE(connectKeyboard(*keyboard));
    int sent = 0;
    auto send = [&](const Bytes& bytes) {
        keyboard->send(bytes);
        ++sent;
    };
    // Notes held by their keys, and by the pedal, then each controller.
    struct Case {
        uint8_t controller;
        bool pedal;
    } cases[] = {{123, false}, {120, false}, {120, true}, {121, true}};
    uint8_t channel = 2;
    for (const Case& c : cases) {
        if (c.pedal) send({uint8_t(0xB0 | channel), 64, 127});
        for (uint8_t key : {60, 64, 67}) send({uint8_t(0x90 | channel), key, 90});
        if (c.pedal)
            for (uint8_t key : {60, 64, 67}) send({uint8_t(0x80 | channel), key, 0});
        std::this_thread::sleep_for(300ms);
        send({uint8_t(0xB0 | channel), c.controller, 0});
        ++channel;
    }
    // The burst: note-ons and note-offs on every channel, 100 a period.
    const int kBurst = 20000;
    for (int i = 0; i < kBurst; i += 2) {
        // (The drums' hi-hat: a cymbal would ring on past the end.)
        const uint8_t c = uint8_t((i / 2) % 16), key = c == 9 ? 42 : uint8_t(36 + (i / 32) % 48);
        keyboard->at(i / 100 * kPeriod, {uint8_t(0x90 | c), key, 70});
        keyboard->at(i / 100 * kPeriod, {uint8_t(0x80 | c), key, 0});
    }
    sent += kBurst;
    keyboard->begin();
    ASSERT_TRUE(waitFor([&] { return keyboard->sent(); }, 60s));
    // Held as the client leaves.
    send({0xB5, 64, 127});
    send({0x95, 60, 90});
    send({0x95, 67, 90});
    std::this_thread::sleep_for(500ms);
    keyboard.reset();
    std::this_thread::sleep_for(3s);   // release tails die away
    ASSERT_EQ(endPlayer(), 0) << readText(dir + "/err");
    const std::string report = expectNothingHeld();
    const long long taken = reportNumber(report, "korvane: live: "), lost = reportNumber(report, "note-ons, ");
    // Taken: what was sent, and what ended what the client held as it left: two notes, channel
    // 6's pedal, and channel 5's (all sound off leaves the pedal down).
    EXPECT_EQ(taken + lost, sent + 4) << report;
    RecordProperty("burst_lost", std::to_string(lost));
}

// The input's buffer made small: a burst larger than it loses messages, which are counted and
// reported, and every note held through the input is ended, so that none sticks.
TEST_F(LiveFaultsTest, MessagesLostToAFullBufferAreCountedAndEndTheHeldNotes) {
    startServer(kRate, kPeriod);
    player = startPlayer("--midi-in", "export KORVANE_LIVE_RING=16;");
    JackKeyboard keyboard;
    ASSERT_NO_FATAL_FAILURE(connectKeyboard(keyboard));
    for (int i = 0; i < 1000; ++i) {
        keyboard.at(0, {0x90, uint8_t(40 + i % 40), 80});
        keyboard.at(0, {0x80, uint8_t(40 + i % 40), 0});
    }
    keyboard.begin();
    ASSERT_TRUE(waitFor([&] { return keyboard.sent(); }, 20s));
    std::this_thread::sleep_for(3s);
    ASSERT_EQ(endPlayer(), 0) << readText(dir + "/err");
    EXPECT_NE(readText(dir + "/err").find("MIDI messages are being lost"), std::string::npos) << readText(dir + "/err");
    const std::string report = expectNothingHeld();
    EXPECT_GT(reportNumber(report, "note-ons, "), 0) << report;
}

// The server stops with notes held: the player says so, the notes end, and the show goes on
// silent until it is ended.
TEST_F(LiveFaultsTest, TheServerStoppingEndsTheHeldNotes) {
    startServer(kRate, kPeriod);
    player = startPlayer("--midi-in --record '" + dir + "/played.mid'");
    JackKeyboard keyboard;
    ASSERT_NO_FATAL_FAILURE(connectKeyboard(keyboard));
    keyboard.send({0xB0, 64, 127});
    keyboard.send({0x90, 60, 90});
    keyboard.send({0x90, 64, 90});
    std::this_thread::sleep_for(500ms);
    stopServer();
    ASSERT_TRUE(waitFor([&] { return readText(dir + "/err").find("the JACK server has stopped") != std::string::npos; }, 10s))
        << readText(dir + "/err");
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(waitpid(player, nullptr, WNOHANG), 0) << "the show should go on";
    ASSERT_EQ(endPlayer(), 0) << readText(dir + "/err");
    expectNothingHeld();
    EXPECT_TRUE(fs::exists(dir + "/played.mid"));
}

// The player killed 10 s into a recorded show leaves played.mid.part, which plays what was played
// up to the last half second.
TEST_F(LiveFaultsTest, AShowKilledLeavesAPartFileThatPlays) {
    startServer(kRate, kPeriod);
    player = startPlayer("--midi-in --record '" + dir + "/played.mid'");
    JackKeyboard keyboard;
    ASSERT_NO_FATAL_FAILURE(connectKeyboard(keyboard));
    // A note every quarter second for 10 s.
    for (int k = 0; k < 40; ++k) {
        keyboard.at(k * kRate / 4, {0x90, uint8_t(48 + k % 24), 90});
        keyboard.at(k * kRate / 4 + kRate / 8, {0x80, uint8_t(48 + k % 24), 0});
    }
    keyboard.begin();
    ASSERT_TRUE(waitFor([&] { return keyboard.sent(); }, 30s));
    kill(player, SIGKILL);
    waitEnd(player, 10s);
    player = -1;
    ASSERT_TRUE(fs::exists(dir + "/played.mid.part"));
    EXPECT_FALSE(fs::exists(dir + "/played.mid"));
    const std::shared_ptr<Segment> segment = load(dir + "/played.mid.part");
    ASSERT_TRUE(segment);
    // Every note up to 8 s, in order. (Their times follow the server's clock, which a dummy driver
    // on a busy machine lets drift from its frames by tens of milliseconds.)
    std::vector<int> keys;
    double last = -1;
    for (const SegmentEvent& e : segment->events)
        if (e.type == SegmentEvent::Note) {
            keys.push_back(e.key);
            EXPECT_GT(e.time / kUnitsPerSecond, last);
            last = e.time / kUnitsPerSecond;
        }
    ASSERT_GE(keys.size(), 33u) << "less than the first 8 s";
    for (size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(keys[k], 48 + int(k) % 24) << k;
}

// The memory figure (run by hand: --gtest_also_run_disabled_tests): a recorded show of three hours
// of a keyboard's aftertouch at 1,000 messages a second, played 86 times as fast (500 messages a
// period). The player's resident memory is printed at each tenth of the way: it stays flat.
TEST_F(LiveFaultsTest, DISABLED_AThreeHourShowOfAftertouchKeepsItsMemory) {
    startServer(kRate, kPeriod);
    player = startPlayer("--midi-in --record '" + dir + "/played.mid'");
    JackKeyboard keyboard;
    ASSERT_NO_FATAL_FAILURE(connectKeyboard(keyboard));
    auto residentKb = [&](const char* field) {
        std::istringstream status(readText("/proc/" + std::to_string(player) + "/status"));
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
        return -1L;
    };
    const long kMessages = 3L * 3600 * 1000;
    keyboard.send({0x90, 60, 90});
    keyboard.begin();
    for (long i = 0; i < kMessages; ++i) {
        keyboard.at(i / 500 * kPeriod, {0xD0, uint8_t(i % 128)});
        if (i % (kMessages / 10) == 0)
            std::printf("%5.1f hours played: resident %ld kB (peak %ld kB)\n", double(i) / 3.6e6, residentKb("VmRSS:"),
                        residentKb("VmHWM:"));
    }
    ASSERT_TRUE(waitFor([&] { return keyboard.sent(); }, 600s));
    std::this_thread::sleep_for(1s);
    std::printf("  3.0 hours played: resident %ld kB (peak %ld kB)\n", residentKb("VmRSS:"), residentKb("VmHWM:"));
    keyboard.send({0x80, 60, 0});
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(endPlayer(), 0) << readText(dir + "/err");
    std::printf("%s%s", readText(dir + "/out").c_str(), readText(dir + "/err").c_str());
}
