// The live show's options: --midi-in with or without its port, --record, --list-midi-ports, and the
// combinations refused; choosing a MIDI port by number or part of its name.
#include "platform/midi_input.h"
#include "player/shell/command_line.h"

#include <gtest/gtest.h>

namespace {
bool parse(std::vector<const char*> args, PlayerOptions& options, std::string& error) {
    args.insert(args.begin(), "korvane");
    return parsePlayerCommandLine(int(args.size()), args.data(), options, error);
}
}  // namespace

TEST(LiveOptions, MidiInTakesAPortOnlyWhenOneFollows) {
    const struct {
        std::vector<const char*> args;
        bool midiIn;
        std::string port;
        bool batch;
    } cases[] = {
        {{"--midi-in"}, true, "", false},
        {{"--midi-in", "--batch"}, true, "", true},
        {{"--midi-in", "2"}, true, "2", false},
        {{"--midi-in", "USB Keys", "--batch"}, true, "USB Keys", true},
        {{"--midi-in=Keys"}, true, "Keys", false},
        {{"--batch"}, false, "", true},
    };
    for (const auto& c : cases) {
        PlayerOptions options;
        std::string error;
        ASSERT_TRUE(parse(c.args, options, error)) << error;
        EXPECT_EQ(options.midiIn, c.midiIn);
        EXPECT_EQ(options.midiPort, c.port);
        EXPECT_EQ(options.batch, c.batch);
        EXPECT_TRUE(options.operands.empty());
    }
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--list-midi-ports"}, options, error));
    EXPECT_TRUE(options.listMidiPorts);
    ASSERT_TRUE(parse({"--midi-in", "--record", "out.mid"}, options, error));
    EXPECT_EQ(options.record, "out.mid");
}

TEST(LiveOptions, ALiveShowTakesNoSongNoStartNoOfflineRenderAndRecordNeedsIt) {
    const struct {
        std::vector<const char*> args;
        const char* reason;
    } cases[] = {
        {{"--record", "out.mid"}, "needs --midi-in"},
        {{"--midi-in", "--render-frames", "dir"}, "no offline render"},
        {{"--midi-in", "--export-video", "a.mp4"}, "no offline render"},
        {{"--midi-in", "--render-audio", "a.wav"}, "no offline render"},
        {{"--midi-in", "--batch", "song.mid"}, "takes no song"},
        {{"--midi-in", "--start", "30"}, "no start point"},
        {{"--midi-in", "--record"}, "needs a value"},
    };
    for (const auto& c : cases) {
        PlayerOptions options;
        std::string error;
        EXPECT_FALSE(parse(c.args, options, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(MidiPortChoice, ByNumberOrByAPartOfTheName) {
    const std::vector<std::string> ports = {"Midi Through:Midi Through Port-0 14:0", "USB Keys:USB Keys MIDI 1 20:0",
                                            "system:midi_capture_1"};
    const struct {
        std::string spec;
        int port;
        const char* reason;
    } cases[] = {
        {"0", 0, ""},           {"2", 2, ""},           {"USB", 1, ""},       {"capture", 2, ""},
        {"3", -1, "there is no MIDI input port 3 (3 ports)"},
        {"Piano", -1, "no MIDI input port is named like 'Piano'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(findMidiPort(ports, c.spec, error), c.port) << c.spec;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(findMidiPort({}, "Keys", error), -1);
    EXPECT_NE(error.find("(there are no ports)"), std::string::npos) << error;
}
