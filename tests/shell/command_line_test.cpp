/*
 * Checks the way from a command line to the song that gets played. parsePlayerCommandLine either
 * fills a PlayerOptions or returns false with an error text; joinOperands then puts the operands
 * back into one string, and songPathFromCommandLine cuts the song's path out of that string, while
 * songToPlay does the same cut and also finds the default song. The larger tests are tables whose
 * loops make new options and a new error for each row, so no row sees what an earlier one left.
 * Many error texts are compared whole, so a change of wording in the parser must be made here too.
 */
#include "player/shell/command_line.h"

#include <gtest/gtest.h>

TEST(SongPath, FromTheCommandLine) {
    struct Case {
        const char* commandLine;
        const char* songPath;
    };
    // Three steps explain the rows: a short line gives the default, one quote comes off each end,
    // and the rest is cut right after the first .MID or .RMI. In the row with the word trailing,
    // the line does not end in a quote, so just the leading one is removed, and the cut after .MID
    // drops the other. The extension need not end a name: x.MIDI becomes x.MID, and /a.MID/b.mid
    // stops inside its folder part.
    const Case cases[] = {
        {"", "rocky_1.mid"},
        {"a", "rocky_1.mid"},
        {"a.mi", "rocky_1.mid"},                     // 4 characters or fewer: the default
        {".MID", "rocky_1.mid"},
        {"b.MID", "b.MID"},                          // 5 characters
        {"\"/songs/a b.MID\"", "/songs/a b.MID"},    // quoted path with a space
        {"/songs/x.MID -extra", "/songs/x.MID"},     // text after the extension is dropped
        {"/songs/x.RMI more.MID", "/songs/x.RMI"},   // the first extension wins
        {"/songs/x.mid", "/songs/x.mid"},            // lower case is no extension: all of it
        {"/songs/x.Mid -extra", "/songs/x.Mid -extra"},
        {"\"/songs/x.mid\"", "/songs/x.mid"},        // quotes still removed
        {"\"/songs/a.MID\" trailing", "/songs/a.MID"},
        {"\"/songs/open.mid", "/songs/open.mid"},    // only the leading quote
        {"/songs/close.mid\"", "/songs/close.mid"},  // a trailing quote alone is removed too
        {"\"\"\"\"\"", "\"\"\""},                     // one quote off each end only
        {"x.MIDI", "x.MID"},
        {"/a.MID/b.mid", "/a.MID"},
    };
    for (const Case& c : cases) EXPECT_EQ(songPathFromCommandLine(c.commandLine), c.songPath) << c.commandLine;
}

TEST(PlayerCommandLine, OptionsAndOperandsJoinedBySpaces) {
    // Options are picked out wherever they stand among the operands. The bare -- ends them and is
    // not kept itself, so --x after it is an operand although it looks like an option.
    const char* argv[] = {"korvane", "--batch", "/songs/a", "--window", "b.MID", "--size", "320x200", "--", "--x"};
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(parsePlayerCommandLine(9, argv, options, error)) << error;
    EXPECT_TRUE(options.batch);
    EXPECT_EQ(options.fullScreen, 0);
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 200);
    EXPECT_EQ(joinOperands(options.operands), "/songs/a b.MID --x");
    // The first operand has no extension, so the cut falls after b.MID: the joining space becomes
    // part of the path and --x is lost.
    EXPECT_EQ(songPathFromCommandLine(joinOperands(options.operands)), "/songs/a b.MID");
}

TEST(PlayerCommandLine, OverLongCommandLinesAndBadOptionsAreRefused) {
    std::string exactly999(999, 'a');
    std::string over(995, 'a');
    {
        // A single operand gets no joining space, so its 999 characters are exactly the longest
        // text accepted.
        const char* argv[] = {"korvane", exactly999.c_str()};
        PlayerOptions options;
        std::string error;
        EXPECT_TRUE(parsePlayerCommandLine(2, argv, options, error)) << error;
    }
    {
        // 995 + space + 4 = 1000 characters once joined.
        const char* argv[] = {"korvane", over.c_str(), "b.MI"};
        PlayerOptions options;
        std::string error;
        EXPECT_FALSE(parsePlayerCommandLine(3, argv, options, error));
        EXPECT_EQ(error, "the song path is too long (1000 characters; at most 999)");
    }
    // Refused for three reasons: a size without its height, an unknown option, and a value for an
    // option that takes none. The wording is left open here; there just has to be some.
    for (const char* bad : {"--size=12", "--loud", "--window=1"}) {
        const char* argv[] = {"korvane", bad};
        PlayerOptions options;
        std::string error;
        EXPECT_FALSE(parsePlayerCommandLine(2, argv, options, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_NE(playerUsage().find("--size WxH"), std::string::npos);
}

TEST(PlayerCommandLine, FormsMadeForPrograms) {
    // The first two rows swap the order: --plain is accepted before --list-midi-ports as well, so
    // the parser can't refuse it on sight and has to know the whole line first. A value may follow
    // its option after = or as the next argument.
    struct Case {
        std::vector<const char*> args;
        bool ok, plain, plainProgress;
        const char* error;
    } cases[] = {
        {{"--list-midi-ports", "--plain"}, true, true, false, ""},
        {{"--plain", "--list-midi-ports"}, true, true, false, ""},
        {{"--plain"}, false, false, false, "--plain is a form of --list-midi-ports"},
        {{"--plain", "song.mid"}, false, false, false, "--plain is a form of --list-midi-ports"},
        {{"--export-video", "a.mp4", "--progress=plain", "s.mid"}, true, false, true, ""},
        {{"--progress", "text", "s.mid"}, true, false, false, ""},
        {{"--progress=fancy"}, false, false, false, "--progress: expected text or plain, not 'fancy'"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"korvane"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        PlayerOptions options;
        std::string error;
        EXPECT_EQ(parsePlayerCommandLine(int(argv.size()), argv.data(), options, error), c.ok) << c.args[0];
        EXPECT_EQ(error, c.error);
        if (!c.ok) continue;
        EXPECT_EQ(options.plain, c.plain) << c.args[0];
        EXPECT_EQ(options.plainProgress, c.plainProgress) << c.args[0];
    }
    EXPECT_NE(playerUsage().find("--progress FORM"), std::string::npos);
    EXPECT_NE(playerUsage().find("--plain"), std::string::npos);
}

// --start starts the live show; every offline render, the sound alone included, takes --from, and
// says so.
TEST(PlayerCommandLine, StartIsRefusedWithEveryOfflineRender) {
    for (const char* render : {"--render-frames", "--export-video", "--render-audio"}) {
        // The same output name serves the three options: the clash with --start is what gets
        // reported, even where --render-audio is given an .mp4 name.
        const char* argv[] = {"korvane", render, "out.mp4", "--start", "30", "song.mid"};
        PlayerOptions options;
        std::string error;
        EXPECT_FALSE(parsePlayerCommandLine(6, argv, options, error)) << render;
        EXPECT_EQ(error, "--start is for the live show; an offline render starts with --from") << render;
    }
    const char* argv[] = {"korvane", "--render-audio", "out.wav", "--from", "30", "--to", "40", "song.mid"};
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(parsePlayerCommandLine(8, argv, options, error)) << error;
    EXPECT_DOUBLE_EQ(options.renderFrom, 30);
    EXPECT_DOUBLE_EQ(options.renderTo, 40);
}

TEST(SongToPlay, TheDefaultSongIsFoundBesideTheProgramWhenNotInTheCurrentFolder) {
    // The test program's folder has no rocky_1.mid and neither has the current folder of the test.
    const std::string beside = songToPlay("");
    // The folder depends on where the test program lies, so the name is searched for and not
    // compared whole. The slash matters: a bare rocky_1.mid, with no folder before it, would fail.
    EXPECT_NE(beside.find("/rocky_1.mid"), std::string::npos) << beside;
    EXPECT_EQ(songToPlay("/songs/a b.MID --x"), "/songs/a b.MID");
}

TEST(PlayerCommandLine, MuteAndSoloTakeChannelListsAndAreRefusedBeforeAnythingStarts) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        // Bit sets with channel n at bit n - 1: channels 1 and 10 give 0x0001 + 0x0200 = 0x0201,
        // and 3 and 4 give 0x0004 + 0x0008 = 0x000C. In an accepted row, zero means the option was
        // not given.
        ChannelSet muted, soloed;
        const char* error;
    } cases[] = {
        {{"--mute", "2", "s.mid"}, true, 0x0002, 0, ""},
        {{"--solo=1,10", "--render-audio", "o.wav", "s.mid"}, true, 0, 0x0201, ""},
        {{"--mute", "3", "--solo", "3,4", "--export-video", "o.mp4", "s.mid"}, true, 0x0004, 0x000C, ""},
        {{"--mute", "17", "s.mid"}, false, 0, 0,
         "--mute: expected MIDI channels from 1 to 16 separated by commas, such as 2,10, not '17'"},
        {{"--solo", "0", "s.mid"}, false, 0, 0,
         "--solo: expected MIDI channels from 1 to 16 separated by commas, such as 2,10, not '0'"},
        {{"--mute", "2", "--midi-in"}, false, 0, 0, "--mute and --solo silence channels of a song; --midi-in plays no song"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"korvane"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        PlayerOptions options;
        std::string error;
        EXPECT_EQ(parsePlayerCommandLine(int(argv.size()), argv.data(), options, error), c.ok) << c.args[1];
        EXPECT_EQ(error, c.error);
        if (!c.ok) continue;
        // A channel named by both options stays in both sets: with --mute 3 and --solo 3,4 the
        // parser keeps 0x0004 beside 0x000C and does not settle which of the two wins.
        EXPECT_EQ(options.mutedChannels, c.muted) << c.args[1];
        EXPECT_EQ(options.soloChannels, c.soloed) << c.args[1];
    }
    EXPECT_NE(playerUsage().find("--mute CH[,CH...]"), std::string::npos);
    EXPECT_NE(playerUsage().find("--solo CH[,CH...]"), std::string::npos);
}

// Every time option takes seconds or minutes:seconds; --loop takes two, the second after the
// first, and only for the live show of a song.
TEST(PlayerCommandLine, TimesAndTheLoop) {
    struct Case {
        std::vector<const char*> args;
        // Seconds, whichever form was typed: 1:20 is 1 * 60 + 20 = 80 and 2:30.5 is 150.5. The two
        // ends of a loop are read separately, so 0-0:03 may mix the forms.
        double from, to;       // the loop's marks, or --from and --to of a render (ok cases)
        const char* error;     // empty: accepted
    } cases[] = {
        {{"--loop", "1:20-1:35.5", "s.mid"}, 80, 95.5, ""},
        {{"--loop=80-95.5", "s.mid"}, 80, 95.5, ""},
        {{"--loop", "0-0:03", "s.mid"}, 0, 3, ""},
        {{"--render-audio", "o.wav", "--from", "1:00", "--to", "2:30.5", "s.mid"}, 60, 150.5, ""},
        {{"--loop", "95", "s.mid"}, 0, 0, "--loop: expected START-END as song times, such as 1:20-1:35.5 or 80-95.5, not '95'"},
        {{"--loop", "-3-5", "s.mid"}, 0, 0, "--loop: expected START-END as song times, such as 1:20-1:35.5 or 80-95.5, not '-3-5'"},
        {{"--loop", "1:75-2:00", "s.mid"}, 0, 0, "--loop: the seconds of minutes:seconds must be below 60, not '1:75'"},
        {{"--loop", "30-20", "s.mid"}, 0, 0, "--loop: the loop's end must come after its start, not '30-20'"},
        {{"--loop", "20-20", "s.mid"}, 0, 0, "--loop: the loop's end must come after its start, not '20-20'"},
        {{"--start", "1:2:3", "s.mid"}, 0, 0, "--start: expected seconds (95.5) or minutes:seconds (1:35.5), not '1:2:3'"},
        {{"--to", "abc", "s.mid"}, 0, 0, "--to: expected seconds (95.5) or minutes:seconds (1:35.5), not 'abc'"},
        {{"--loop", "1-2", "--start", "5", "s.mid"}, 0, 0, "--loop starts the show at the loop's start; it takes no --start"},
        {{"--loop", "1-2", "--midi-in"}, 0, 0, "--loop plays a passage of a song over and over; --midi-in plays no song"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<const char*> argv{"korvane"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        PlayerOptions options;
        std::string error;
        // An empty error text doubles as the sign that the row must be accepted, so the table
        // needs no separate flag.
        EXPECT_EQ(parsePlayerCommandLine(int(argv.size()), argv.data(), options, error), !*c.error);
        EXPECT_EQ(error, c.error);
        if (*c.error) continue;
        // The render's range and the loop's marks are different fields; a sound file name in the
        // options tells which pair the row filled.
        const bool render = !options.renderAudio.empty();
        EXPECT_DOUBLE_EQ(render ? options.renderFrom : options.loopFrom, c.from);
        EXPECT_DOUBLE_EQ(render ? options.renderTo : options.loopTo, c.to);
    }
    // An export has an end: every offline render refuses the loop.
    for (const char* render : {"--render-frames", "--export-video", "--render-audio"}) {
        // 10-20 is a loop the live show would take, so the refusal comes from the render option
        // beside it.
        const char* argv[] = {"korvane", render, "out.mp4", "--loop", "10-20", "song.mid"};
        PlayerOptions options;
        std::string error;
        EXPECT_FALSE(parsePlayerCommandLine(6, argv, options, error)) << render;
        EXPECT_EQ(error, "--loop plays a passage over and over in the live show; an offline render has an end: give --from and --to")
            << render;
    }
    EXPECT_NE(playerUsage().find("--loop A-B"), std::string::npos);
    EXPECT_NE(playerUsage().find("minutes:seconds (1:35.5)"), std::string::npos);
}

TEST(PlayerCommandLine, LyricsAreOnOrOffAndTheHelpNamesKeyL) {
    const struct {
        const char* value;
        bool ok, shown;
    } cases[] = {{"on", true, true}, {"off", true, false}, {"no", false, true}};
    for (const auto& c : cases) {
        const char* argv[] = {"korvane", "--lyrics", c.value, "song.kar"};
        PlayerOptions options;
        std::string error;
        EXPECT_EQ(parsePlayerCommandLine(4, argv, options, error), c.ok) << c.value;
        if (c.ok) {
            EXPECT_EQ(options.lyrics, c.shown) << c.value;
        } else {
            EXPECT_EQ(error, "--lyrics: expected on or off, not '" + std::string(c.value) + "'");
        }
    }
    PlayerOptions defaults;
    // The words are shown when --lyrics is not given.
    EXPECT_TRUE(defaults.lyrics);
    EXPECT_NE(playerUsage().find("--lyrics on|off"), std::string::npos);
    EXPECT_NE(playerUsage().find("L show/hide the words"), std::string::npos);
    // A karaoke file is played as it is named.
    EXPECT_EQ(songPathFromCommandLine("/songs/Été à Zürich.kar"), "/songs/Été à Zürich.kar");
}
