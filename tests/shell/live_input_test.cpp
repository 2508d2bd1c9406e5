// The player's live input end to end: a real JACK server with its dummy driver, started and stopped
// here; the player taking its virtual input in an unattended run; a test client playing a scripted
// performance into it. The band's rows, the synthesizer's voices and the recording are checked.
#include "player/music/music_engine.h"
#include "tests/shell/live_jack_fixture.h"

using namespace live_test;

namespace {

// One message of the scripted performance, at its time from the start.
struct Scripted {
    double at;
    std::vector<unsigned char> bytes;
};

// A chord held with the sustain pedal, fast repeated notes, a program change, drums on channel 10
// and notes held for seconds.
std::vector<Scripted> performance() {
    std::vector<Scripted> s;
    s.push_back({0.00, {0xB0, 64, 127}});
    for (unsigned char n : {60, 64, 67}) s.push_back({0.05, {0x90, n, 90}});
    for (unsigned char n : {60, 64, 67}) s.push_back({0.40, {0x80, n, 0}});
    s.push_back({1.00, {0xB0, 64, 0}});
    for (int k = 0; k < 8; ++k) {
        s.push_back({1.20 + 0.08 * k, {0x90, 72, 100}});
        s.push_back({1.24 + 0.08 * k, {0x90, 72, 0}});   // a note-on of velocity 0 ends a note too
    }
    s.push_back({2.00, {0xC1, 40}});
    s.push_back({2.10, {0x91, 76, 80}});
    s.push_back({2.50, {0x81, 76, 0}});
    const unsigned char drums[] = {36, 38, 42};
    for (int k = 0; k < 3; ++k) {
        s.push_back({2.60 + 0.2 * k, {0x99, drums[k], 110}});
        s.push_back({2.65 + 0.2 * k, {0x89, drums[k], 0}});
    }
    s.push_back({3.20, {0x90, 48, 70}});
    s.push_back({3.30, {0x91, 69, 70}});
    s.push_back({5.20, {0x80, 48, 0}});
    s.push_back({5.50, {0x81, 69, 0}});
    return s;
}

}  // namespace

// Without a server the player says what it tried and ends before any window.
TEST_F(LiveJackTest, RefusesWithoutAServerAndWithoutSuchAPort) {
    player = startPlayer("--midi-in");
    EXPECT_EQ(waitEnd(player, 30s), 1);
    player = -1;
    EXPECT_NE(readText(dir + "/err").find("no JACK server runs (server '" + server + "')"), std::string::npos)
        << readText(dir + "/err");
    EXPECT_EQ(readText(dir + "/out").find("frames"), std::string::npos) << "the show should not have started";

    startServer();
    player = startPlayer("--midi-in 'no such keyboard'");
    EXPECT_EQ(waitEnd(player, 30s), 1);
    player = -1;
    EXPECT_NE(readText(dir + "/err").find("no MIDI input port is named like 'no such keyboard' (there are no ports) on the JACK"),
              std::string::npos)
        << readText(dir + "/err");
    player = startPlayer("--midi-in 7");
    EXPECT_EQ(waitEnd(player, 30s), 1);
    player = -1;
    EXPECT_NE(readText(dir + "/err").find("there is no MIDI input port 7"), std::string::npos) << readText(dir + "/err");
}

// The port list made for programs: each port's full name on a line of its own and nothing else;
// with no MIDI system, nothing on standard output and the reason on standard error.
TEST_F(LiveJackTest, ThePlainPortListHasOneFullNameALine) {
    player = startPlayer("--list-midi-ports --plain");
    EXPECT_EQ(waitEnd(player, 30s), 1);
    player = -1;
    EXPECT_EQ(readText(dir + "/out"), "");
    EXPECT_NE(readText(dir + "/err").find("no MIDI system: no JACK server runs"), std::string::npos)
        << readText(dir + "/err");

    startServer();
    JackKeyboard keyboard;
    ASSERT_TRUE(keyboard.ready()) << "the test keyboard's JACK client did not start";
    player = startPlayer("--list-midi-ports --plain");
    EXPECT_EQ(waitEnd(player, 30s), 0) << readText(dir + "/err");
    player = -1;
    EXPECT_EQ(readText(dir + "/out"), "KorvaneTestKeyboard:out\n");
}

TEST_F(LiveJackTest, AScriptedPerformanceReachesTheBandTheSynthesizerAndTheRecording) {
    startServer();
    player = startPlayer("--midi-in --record '" + dir + "/played.mid'");
    // The test client connects to the player's virtual input.
    JackKeyboard keyboard;
    ASSERT_NO_FATAL_FAILURE(connectKeyboard(keyboard));

    // Played on time; each message's time is taken as it is sent.
    const std::vector<Scripted> script = performance();
    std::vector<double> sentAt;
    const auto begin = Clock::now();
    for (const Scripted& m : script) {
        std::this_thread::sleep_until(begin + std::chrono::duration<double>(m.at));
        keyboard.send(m.bytes);
        sentAt.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    std::this_thread::sleep_for(2s);   // release tails die away
    kill(player, SIGTERM);
    ASSERT_EQ(waitEnd(player, 60s), 0) << readText(dir + "/err");
    player = -1;
    const std::string report = readText(dir + "/out");

    // Nothing hangs in the synthesizer.
    EXPECT_NE(report.find("korvane: live: 0 voices sounding"), std::string::npos) << report;

    // The band: every note-on starts its row within one tick and a little, every note-off ends it
    // (the chord's when the pedal is let go), and nothing ends a row before.
    const std::vector<DumpLine> dump = readDump(dir + "/dump");
    std::vector<DumpLine> in, rows;
    for (const DumpLine& d : dump) (d.what == "in" ? in : rows).push_back(d);
    ASSERT_EQ(in.size(), script.size()) << readText(dir + "/err");
    double pedalUp = 0;
    for (const DumpLine& d : in)
        if ((d.status & 0xF0) == 0xB0 && d.data2 == 0) pedalUp = d.ms;
    constexpr double kSlackMs = 15.0;   // a 5 ms tick, and a busy machine's scheduling
    std::vector<double> startDelays, endDelays;
    auto rowEvent = [&](const std::string& what, const DumpLine& note, double from) -> const DumpLine* {
        for (const DumpLine& r : rows)
            if (r.what == what && r.queue == note.queue && r.row == note.row && r.ms >= from) return &r;
        return nullptr;
    };
    int starts = 0, ends = 0;
    std::map<std::pair<std::string, int>, double> onAt;   // the last note-on of each row
    for (const DumpLine& d : in) {
        const int type = d.status & 0xF0;
        if (d.queue == "-") continue;
        if (type == 0x90 && d.data2 > 0) {
            onAt[{d.queue, d.row}] = d.ms;
            const DumpLine* start = rowEvent("start", d, d.ms);
            ASSERT_NE(start, nullptr) << "no row start for note " << d.data1 << " at " << d.ms;
            startDelays.push_back(start->ms - d.ms);
            ++starts;
        } else if ((type == 0x80 || type == 0x90) && d.queue != "2:kit") {
            const bool pedalled = d.data1 == 60 || d.data1 == 64 || d.data1 == 67;
            const double releasedAt = pedalled ? pedalUp : d.ms;
            const DumpLine* end = rowEvent("end", d, onAt[{d.queue, d.row}]);
            ASSERT_NE(end, nullptr) << "no row end for note " << d.data1 << " at " << d.ms;
            EXPECT_GE(end->ms, releasedAt - 0.001) << "note " << d.data1 << " ended early";
            endDelays.push_back(end->ms - releasedAt);
            ++ends;
        }
    }
    expectMostlyWithin(startDelays, kSlackMs, 200, "row_start_delay");
    expectMostlyWithin(endDelays, kSlackMs, 200, "row_end_delay");
    EXPECT_EQ(starts, 3 + 8 + 1 + 3 + 2);
    EXPECT_EQ(ends, 3 + 8 + 1 + 2);
    RecordProperty("report", report);

    // The recording plays back with the same notes, programs and timing (within 2 ms).
    Loader loader;
    std::shared_ptr<Segment> segment;
    ASSERT_GE(loader.LoadObjectFromFile(dir + "/played.mid", segment), 0) << loader.lastError();
    EXPECT_FALSE(fs::exists(dir + "/played.mid.part"));
    struct Note {
        int channel, key;
        double start, end;
    };
    std::vector<Note> sent, recorded;
    std::map<int, size_t> open;
    for (size_t i = 0; i < script.size(); ++i) {
        const auto& b = script[i].bytes;
        const int type = b[0] & 0xF0, channel = b[0] & 0x0F;
        if (type == 0x90 && b[2] > 0) {
            open[channel * 128 + b[1]] = sent.size();
            sent.push_back({channel, b[1], sentAt[i] - sentAt[0], 0});
        } else if (type == 0x80 || type == 0x90) {
            sent[open[channel * 128 + b[1]]].end = sentAt[i] - sentAt[0];
        }
    }
    constexpr double kUnitsPerSecond = DMUS_PPQ * 2.0;   // 120 beats per minute
    bool patched = false;
    for (const SegmentEvent& e : segment->events) {
        if (e.type == SegmentEvent::Note)
            recorded.push_back({e.channel, e.key, e.time / kUnitsPerSecond, (e.time + e.duration) / kUnitsPerSecond});
        if (e.type == SegmentEvent::Patch && e.channel == 1 && e.key == 40) patched = true;
    }
    EXPECT_TRUE(patched) << "the program change is not in the recording";
    ASSERT_EQ(recorded.size(), sent.size());
    auto order = [](const Note& a, const Note& b) { return a.start < b.start || (a.start == b.start && a.key < b.key); };
    std::sort(sent.begin(), sent.end(), order);
    std::sort(recorded.begin(), recorded.end(), order);
    // The recording's time 0 is its first message; the times are compared after the one shift that
    // suits them best (the median difference), as the file cannot know when the sender began.
    std::vector<double> differences;
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(recorded[i].channel, sent[i].channel);
        EXPECT_EQ(recorded[i].key, sent[i].key);
        differences.push_back(recorded[i].start - sent[i].start);
        differences.push_back(recorded[i].end - sent[i].end);
    }
    std::vector<double> sorted = differences;
    std::sort(sorted.begin(), sorted.end());
    const double shift = sorted[sorted.size() / 2];
    for (double& d : differences) d = (d - shift) * 1000;
    expectMostlyWithin(differences, 2.0, 50, "recording_difference");
}

// The delay figures (run by hand: --gtest_also_run_disabled_tests): 1000 notes played into the
// player, 25 a second; the player's report gives the 50th and 99th percentiles of the delay from a
// note-on's arrival to the synthesizer and to the band's row start.
TEST_F(LiveJackTest, DISABLED_DelaysOfAThousandNotes) {
    startServer();
    player = startPlayer("--midi-in");
    JackKeyboard keyboard;
    ASSERT_NO_FATAL_FAILURE(connectKeyboard(keyboard));
    const auto begin = Clock::now();
    for (int k = 0; k < 1000; ++k) {
        std::this_thread::sleep_until(begin + k * 40ms);
        keyboard.send({0x90, (unsigned char)(48 + k % 36), 90});
        std::this_thread::sleep_until(begin + k * 40ms + 20ms);
        keyboard.send({0x80, (unsigned char)(48 + k % 36), 0});
    }
    std::this_thread::sleep_for(1s);
    kill(player, SIGTERM);
    ASSERT_EQ(waitEnd(player, 60s), 0) << readText(dir + "/err");
    player = -1;
    std::printf("%s", readText(dir + "/out").c_str());
}
