// The live show's options: --midi-in with or without its port, --record, --list-midi-ports, and the
// combinations refused; choosing a MIDI port by number or part of its name.
#include "platform/midi_input.h"
#include "player/shell/command_line.h"

#include <gtest/gtest.h>

namespace {
// Puts a program name in front of the arguments, since the parser takes them argv-style and does
// not count the first entry as an operand. The vector comes by value, so the insertion leaves the
// caller's case table as it was.
bool parse(std::vector<const char*> args, PlayerOptions& options, std::string& error) {
    args.insert(args.begin(), "korvane");
    return parsePlayerCommandLine(int(args.size()), args.data(), options, error);
}
}  // namespace

// A bare --midi-in looks at the argument after it: "2" becomes the port, while "--batch" is left
// to be read as an option of its own, giving an empty port and batch set.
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
    // Each row gets fresh options, so a flag set by one row cannot make the next one pass.
    for (const auto& c : cases) {
        PlayerOptions options;
        std::string error;
        ASSERT_TRUE(parse(c.args, options, error)) << error;
        EXPECT_EQ(options.midiIn, c.midiIn);
        EXPECT_EQ(options.midiPort, c.port);
        EXPECT_EQ(options.batch, c.batch);
        // Shows that the word after --midi-in was used up as the port and not also kept as a song.
        EXPECT_TRUE(options.operands.empty());
    }
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--list-midi-ports"}, options, error));
    EXPECT_TRUE(options.listMidiPorts);
    // The word after --midi-in is an option here, so no port is taken and "out.mid" goes to
    // --record. The options object is the one from the parse before, so only the field this parse
    // sets is checked.
    ASSERT_TRUE(parse({"--midi-in", "--record", "out.mid"}, options, error));
    EXPECT_EQ(options.record, "out.mid");
}

// In the song row, --batch stands between --midi-in and "song.mid"; directly after --midi-in the
// name would be taken as the port and no song would be left to refuse.
TEST(LiveOptions, ALiveShowTakesNoSongNoStartNoOfflineRenderAndRecordNeedsIt) {
    const struct {
        std::vector<const char*> args;
        const char* reason;
    } cases[] = {
        {{"--record", "out.mid"}, "needs --midi-in or --part"},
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
        // Ties the refusal to its cause: a line turned down for some other reason fails here.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// --part N SONG plays along: it opens the MIDI input, takes a song, --start and --record, and a
// port only as --midi-in=PORT (a bare --midi-in never takes the song for its port).
TEST(LiveOptions, PartPlaysAlongWithASongAndNamesAPortOnlyWithEquals) {
    // In the third row --part comes after "--midi-in song.mid", and the name must still end up as
    // the song, so the order of the two options makes no difference. After "--", even "--midi-in"
    // is an operand.
    const struct {
        std::vector<const char*> args;
        int part;
        std::string port;
        std::vector<std::string> operands;
    } cases[] = {
        {{"--part", "2", "song.mid"}, 2, "", {"song.mid"}},
        {{"--part", "2", "--midi-in", "song.mid"}, 2, "", {"song.mid"}},
        {{"--midi-in", "song.mid", "--part", "2"}, 2, "", {"song.mid"}},
        {{"--part", "2", "--midi-in=USB Keys", "my song.mid"}, 2, "USB Keys", {"my song.mid"}},
        {{"--part=16", "--record", "out.mid", "--start", "30", "--mute", "1", "song.mid"}, 16, "", {"song.mid"}},
        {{"--part", "1", "--", "--midi-in"}, 1, "", {"--midi-in"}},
        {{"--part", "3", "--loop", "1:00-1:10", "song.mid"}, 3, "", {"song.mid"}},
    };
    for (const auto& c : cases) {
        PlayerOptions options;
        std::string error;
        ASSERT_TRUE(parse(c.args, options, error)) << error;
        EXPECT_EQ(options.part, c.part);
        // Holds for rows without --midi-in too, because --part alone turns the input on.
        EXPECT_TRUE(options.midiIn);
        EXPECT_EQ(options.midiPort, c.port);
        EXPECT_EQ(options.operands, c.operands);
    }
    PlayerOptions options;
    std::string error;
    // The table checks only part, port and operands; this parse checks that --record and --start
    // keep their values beside --part.
    ASSERT_TRUE(parse({"--part=16", "--record", "out.mid", "--start", "30", "song.mid"}, options, error)) << error;
    EXPECT_EQ(options.record, "out.mid");
    EXPECT_EQ(options.startSeconds, 30);
}

// 0 and 17 lie just outside the channel range, whose ends 1 and 16 are accepted in the test above.
// Rows with an offline option do name a song, so the missing song cannot be what refuses them.
TEST(LiveOptions, PartIsRefusedWithoutASongOutsideOneToSixteenAndInOfflineRenders) {
    const struct {
        std::vector<const char*> args;
        const char* reason;
    } cases[] = {
        {{"--part", "2"}, "--part plays along with a song: name the song"},
        {{"--part", "2", "--midi-in"}, "name the song"},
        {{"--part", "0", "song.mid"}, "--part: expected a MIDI channel from 1 to 16, not '0'"},
        {{"--part", "17", "song.mid"}, "from 1 to 16, not '17'"},
        {{"--part", "two", "song.mid"}, "from 1 to 16, not 'two'"},
        {{"--part", "2", "--render-frames", "dir", "song.mid"}, "which needs a live show"},
        {{"--part", "2", "--export-video", "a.mp4", "song.mid"}, "which needs a live show"},
        {{"--part", "2", "--render-audio", "a.wav", "song.mid"}, "which needs a live show"},
        {{"--part", "2", "--dump-segment", "song.mid"}, "which needs a live show"},
    };
    for (const auto& c : cases) {
        PlayerOptions options;
        std::string error;
        EXPECT_FALSE(parse(c.args, options, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Ports count from 0, and a number wins over a name: "2" gives port 2 although the name of port 1
// contains "20:0". With three ports, "3" is the first number past the end.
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
        // An empty reason is found at the start of any string, so this line only tests the rows
        // that expect -1.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    // With an empty list even a name search must give -1, and the message says that there are no
    // ports.
    EXPECT_EQ(findMidiPort({}, "Keys", error), -1);
    EXPECT_NE(error.find("(there are no ports)"), std::string::npos) << error;
}
