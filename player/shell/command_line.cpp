/*
 * Turns the program's arguments into a PlayerOptions and works out which song file to play. A
 * table of option specs pairs each name and help text with a function that stores the value; the
 * parser runs those functions, and the usage text is made from the same table. Single values are
 * checked as they are read, while combinations are checked afterwards, when the order in which the
 * options were given no longer matters. The remaining operands are joined into one string, from
 * which the song path is cut.
 */
#include "player/shell/command_line.h"

#include "platform/paths.h"
#include "platform/video_file.h"
#include "player/music/song_time_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {
// A loop "A-B": two song times, the second after the first.
bool parseLoop(const std::string& text, double& from, double& to, std::string& error) {
    // Exactly one dash is accepted, so a time with a minus sign is refused too. In "1:20-1:35.5"
    // the dash is at index 4, which gives "1:20" (80 s) and "1:35.5" (95.5 s).
    const size_t dash = text.find('-');
    if (dash == std::string::npos || text.find('-', dash + 1) != std::string::npos) {
        error = "expected START-END as song times, such as 1:20-1:35.5 or 80-95.5, not '" + text + "'";
        return false;
    }
    // Both times are written straight to the caller's variables, so they may have changed even
    // when the result is false.
    if (!parseSongTime(text.substr(0, dash), from, error) || !parseSongTime(text.substr(dash + 1), to, error))
        return false;
    // Equal times are refused as well: 80-80 would be a loop of no length.
    if (to > from) return true;
    error = "the loop's end must come after its start, not '" + text + "'";
    return false;
}
}  // namespace

// Each handler keeps a pointer to options, so the object must outlive the returned list. A handler
// returns true when it accepts the value; the flag handlers use the value of their assignment,
// which is true, as that result.
std::vector<OptionSpec> playerOptionSpecs(PlayerOptions& options) {
    PlayerOptions* o = &options;
    return {
        {"help", "", "show this help and end", [o](const std::string&, std::string&) { return o->help = true; }},
        {"version", "", "show the version and end", [o](const std::string&, std::string&) { return o->version = true; }},
        {"batch", "", "unattended run: messages only on standard error, no settings dialog",
         [o](const std::string&, std::string&) { return o->batch = true; }},
        {"window", "", "play in a window (overrides the settings file)",
         [o](const std::string&, std::string&) { o->fullScreen = 0; return true; }},
        {"fullscreen", "", "play full screen (overrides the settings file)",
         [o](const std::string&, std::string&) { o->fullScreen = 1; return true; }},
        {"size", "WxH", "window or display mode size (overrides the settings file)",
         [o](const std::string& value, std::string& error) {
             // Width and height are filled by the same call that checks the text, so no separate
             // conversion can disagree with the check.
             if (parseSize(value, o->width, o->height)) return true;
             error = "expected WIDTHxHEIGHT, such as 800x600, not '" + value + "'";
             return false;
         }},
        {"soundfont", "PATH", "General MIDI SoundFont (default $KORVANE_SOUNDFONT, then the system's)",
         [o](const std::string& value, std::string&) { o->soundFont = value; return !value.empty(); }},
        {"dump-segment", "", "print the song's notes, patches and tempos in music time and end",
         [o](const std::string&, std::string&) { return o->dumpSegment = true; }},
        {"render-audio", "OUT.wav", "render the song to a 44.1 kHz stereo WAV file and end",
         [o](const std::string& value, std::string&) { o->renderAudio = value; return true; }},
        {"render-frames", "DIR", "render the show on the music clock as DIR/frame-000000.png ... and end",
         [o](const std::string& value, std::string& error) {
             // Stored before the check; an empty folder name is refused because
             // frameRenderSettings passes it on as the place to write to.
             o->renderFrames = value;
             if (!value.empty()) return true;
             error = "needs a folder";
             return false;
         }},
        {"export-video", "OUT", "render the show with its sound as one video file (.mp4, .mkv or .mov) and end",
         [o](const std::string& value, std::string& error) {
             // The container name is needed only for the call and then dropped. Checking it here
             // reports an unsuitable file name before any rendering starts.
             std::string container;
             o->exportVideo = value;
             if (!value.empty()) return videoContainerForPath(value, container, error);
             error = "needs a file name";
             return false;
         }},
        {"fps", "N", "frames per second of --render-frames (1 to 240, default 25) or --export-video (default 30)",
         [o](const std::string& value, std::string& error) {
             long fps = 0;
             // The comma makes the handler return true after the assignment, whatever number was
             // stored.
             if (parseInteger(value, 1, 240, fps)) return o->renderFps = int(fps), true;
             error = "expected a whole number from 1 to 240, not '" + value + "'";
             return false;
         }},
        {"from", "TIME", "song time an offline render starts at, as --start does (default 0)",
         [o](const std::string& value, std::string& error) { return parseSongTime(value, o->renderFrom, error); }},
        {"view", "N", "camera view an offline render holds (0 to 10; default: the automatic camera)",
         [o](const std::string& value, std::string& error) {
             long view = 0;
             // Here the comma is essential: view 0 is valid, and returning the assignment alone
             // would turn that 0 into false and refuse it.
             if (parseInteger(value, 0, 10, view)) return o->renderView = int(view), true;
             error = "expected a view number from 0 to 10, not '" + value + "'";
             return false;
         }},
        {"start", "TIME", "start the live show this far into the song, with the band and sound of that moment",
         [o](const std::string& value, std::string& error) { return parseSongTime(value, o->startSeconds, error); }},
        {"loop", "A-B", "start the live show at song time A and play A to B over and over (keys [ ] \\ set A, set B, end)",
         [o](const std::string& value, std::string& error) { return parseLoop(value, o->loopFrom, o->loopTo, error); }},
        {"to", "TIME", "song time an offline render ends at: its last frame, or the end of its sound (default: the end of the show)",
         [o](const std::string& value, std::string& error) { return parseSongTime(value, o->renderTo, error); }},
        {"part", "N", "play along: channel N (1-16) of SONG is played from the MIDI input (as --midi-in opens it), the band plays the rest",
         [o](const std::string& value, std::string& error) {
             // Channels are kept as the user counts them, 1 to 16, which leaves 0 free to mean
             // that no part is played.
             long channel = 0;
             if (parseInteger(value, 1, 16, channel)) return o->part = int(channel), true;
             error = "expected a MIDI channel from 1 to 16, not '" + value + "'";
             return false;
         }},
        {"midi-in", "[PORT]", "play what a MIDI input plays: PORT (a number or part of a name), else a virtual input \"Korvane\" with every keyboard connected; with --part only as --midi-in=PORT",
         [o](const std::string& value, std::string&) {
             // The wish for live input is kept apart from the port, because an empty port is a
             // valid choice: it stands for the virtual input.
             o->midiIn = true;
             o->midiPort = value;
             return true;
         }},
        {"list-midi-ports", "", "print the MIDI input ports and end",
         [o](const std::string&, std::string&) { return o->listMidiPorts = true; }},
        {"plain", "", "with --list-midi-ports: one full port name a line, nothing else (no MIDI system: exit 1)",
         [o](const std::string&, std::string&) { return o->plain = true; }},
        {"progress", "FORM", "progress on standard error: text (default) or plain, a line \"progress 0.425\" at least every second",
         [o](const std::string& value, std::string& error) {
             // The stored flag is false for "text", so the handler must return true separately, as
             // the comma does. The lyrics option below needs the same for "off".
             if (value == "text" || value == "plain") return o->plainProgress = value == "plain", true;
             error = "expected text or plain, not '" + value + "'";
             return false;
         }},
        {"mute", "CH[,CH...]", "leave these MIDI channels (1-16) silent; their instruments stay on stage at rest",
         [o](const std::string& value, std::string& error) { return parseChannelList(value, o->mutedChannels, error); }},
        {"solo", "CH[,CH...]", "play only these MIDI channels (1-16); the others stay silent and at rest",
         [o](const std::string& value, std::string& error) { return parseChannelList(value, o->soloChannels, error); }},
        {"lyrics", "on|off", "show the song's words (lyric events or karaoke text) over the stage (default on; key L)",
         [o](const std::string& value, std::string& error) {
             if (value == "on" || value == "off") return o->lyrics = value == "on", true;
             error = "expected on or off, not '" + value + "'";
             return false;
         }},
        {"record", "OUT.mid", "with --midi-in or --part: write what was played as a Standard MIDI File (a part at the song's times)",
         [o](const std::string& value, std::string& error) {
             // An empty name has to be refused, since the checks after parsing take an empty
             // record field to mean that the option was not given.
             o->record = value;
             if (!value.empty()) return true;
             error = "needs a file name";
             return false;
         }},
    };
}

// Copies the offline render options into the form the renderer takes. An --fps value wins; without
// one the rate depends on the kind of output, so --export-video alone gets kDefaultVideoFps and
// --render-frames alone gets kDefaultFrameFps.
FrameRenderSettings frameRenderSettings(const PlayerOptions& options) {
    FrameRenderSettings settings;
    settings.folder = options.renderFrames;
    settings.videoFile = options.exportVideo;
    settings.fps = options.renderFps > 0             ? options.renderFps
                   : !options.exportVideo.empty() ? kDefaultVideoFps
                                                   : kDefaultFrameFps;
    // Passed on as they stand, so the values PlayerOptions starts with must mean "not given" to
    // the renderer too.
    settings.from = options.renderFrom;
    settings.to = options.renderTo;
    settings.view = options.renderView;
    return settings;
}

// Works in three steps: adjust a bare --midi-in, parse, then check which options go together.
// Handlers write into options directly, so after a false return it is partly filled and should not
// be used. The first rule broken supplies the message.
bool parsePlayerCommandLine(int argc, const char* const* argv, PlayerOptions& options, std::string& error) {
    // With --part a song follows: a bare --midi-in is the virtual input and takes no operand.
    std::vector<const char*> args(argv, argv + argc);
    // Arguments from "--" on are operands and must not be taken for options. Comparing with a
    // std::string compares the text; two char pointers would be compared by address.
    const auto optionsEnd = std::find(args.begin(), args.end(), std::string("--"));
    // Matches "--part" alone or with "=" (the 7 characters of "--part="), so a longer name that
    // merely begins with it does not count.
    const bool part = std::any_of(args.begin(), optionsEnd, [](const char* a) {
        return std::strcmp(a, "--part") == 0 || std::strncmp(a, "--part=", 7) == 0;
    });
    // In "--part 2 --midi-in song.mid" the option would otherwise take song.mid as its port. As
    // "--midi-in=" it has an empty value, and song.mid stays an operand. The number of arguments
    // does not change, so argc still fits.
    if (part) std::replace_if(args.begin(), optionsEnd, [](const char* a) { return std::strcmp(a, "--midi-in") == 0; }, "--midi-in=");
    if (!parseOptions(argc, args.data(), playerOptionSpecs(options), options.operands, error)) return false;
    // These checks come before the general ones, so that a wrong use of --part gets a message that
    // names it.
    if (options.part > 0) {
        if (options.operands.empty()) {
            error = "--part plays along with a song: name the song, as in korvane --part 2 song.mid";
            return false;
        }
        if (!options.renderFrames.empty() || !options.exportVideo.empty() || !options.renderAudio.empty() ||
            options.dumpSegment) {
            error = "--part plays a channel from a keyboard, which needs a live show: not with --render-frames, "
                    "--export-video, --render-audio or --dump-segment";
            return false;
        }
        // Playing along implies live input. It has to be set before the --record check below,
        // which asks for midiIn; the rules for live input alone are kept off by their test for
        // part 0.
        options.midiIn = true;
    }
    if (!options.exportVideo.empty() && !options.renderFrames.empty()) {
        error = "--export-video and --render-frames cannot be given together";
        return false;
    }
    // Part 0 together with midiIn means a keyboard with no song, so everything that presumes a
    // song or an offline output is refused, including any operand.
    if (options.midiIn && options.part == 0 && (!options.renderFrames.empty() || !options.exportVideo.empty() ||
                           !options.renderAudio.empty() || options.dumpSegment || !options.operands.empty() ||
                           options.startSeconds > 0)) {
        error = "--midi-in plays the MIDI input live: it takes no song, no start point and no offline render "
                "(--part N plays along with a song)";
        return false;
    }
    if (options.midiIn && options.part == 0 && (options.mutedChannels || options.soloChannels)) {
        error = "--mute and --solo silence channels of a song; --midi-in plays no song";
        return false;
    }
    // Reached with midiIn set by either option, so "--part 2 --record out.mid song.mid" passes.
    if (!options.record.empty() && !options.midiIn) {
        error = "--record writes what is played live: it needs --midi-in or --part";
        return false;
    }
    // Tests the value and not whether the option was typed: "--start 0" counts as the normal
    // beginning and is let through.
    if (options.startSeconds > 0 &&
        (!options.exportVideo.empty() || !options.renderFrames.empty() || !options.renderAudio.empty())) {
        error = "--start is for the live show; an offline render starts with --from";
        return false;
    }
    // A loop end of 0 or more means that a loop was given, so the field must start out negative.
    // The end is tested because a loop may well begin at 0.
    if (options.loopTo >= 0 && (!options.exportVideo.empty() || !options.renderFrames.empty() ||
                                !options.renderAudio.empty())) {
        error = "--loop plays a passage over and over in the live show; an offline render has an end: give --from and --to";
        return false;
    }
    // As above, only a start later than 0 clashes with the loop.
    if (options.loopTo >= 0 && options.startSeconds > 0) {
        error = "--loop starts the show at the loop's start; it takes no --start";
        return false;
    }
    if (options.loopTo >= 0 && options.midiIn && options.part == 0) {
        error = "--loop plays a passage of a song over and over; --midi-in plays no song";
        return false;
    }
    // --plain changes the output of another option and would have no effect alone, so it is
    // refused instead of being ignored.
    if (options.plain && !options.listMidiPorts) {
        error = "--plain is a form of --list-midi-ports";
        return false;
    }
    // Measured after joining, so the added spaces count: "my" and "song.mid" make 2 + 1 + 8 = 11
    // characters. A length equal to the limit is still accepted.
    size_t length = joinOperands(options.operands).size();
    if (length > kMaxCommandLineLength) {
        error = "the song path is too long (" + std::to_string(length) + " characters; at most " +
                std::to_string(kMaxCommandLineLength) + ")";
        return false;
    }
    return true;
}

// The specs need an object for their handlers to point to, so a local one stands in; it lives
// until describeOptions has returned its text. Since the option list comes from the parser's own
// table, a new option appears here without further work.
std::string playerUsage() {
    PlayerOptions unused;
    return "Usage: korvane [options] [SONG]\n"
           "Plays the Standard MIDI File SONG (default " + std::string(kDefaultSongName) +
           ") with an animated band.\n\nOptions:\n" + describeOptions(playerOptionSpecs(unused)) +
           "\nKeys: space stop/play, left/right slower/faster, P or Pause pause/resume, Page Down/Up jump 10 s\n"
           "(60 s with Shift), Home to the start, a click on the fill bar jumps there, Escape end,\n"
           "1-6 9 0 camera views, L show/hide the words; [ sets the loop's start A, ] its end B and loops A to B,\n"
           "\\ ends the loop (read by place: the keys right of P and above Enter on a US keyboard, whatever the\n"
           "layout prints).\n"
           "Times (--start, --from, --to, --loop) are seconds (95.5) or minutes:seconds (1:35.5).\n"
           "\nLive input: --midi-in [PORT] plays a MIDI keyboard alone (no song, no --start); --part N SONG\n"
           "plays SONG with the keyboard on its channel N (--start, --loop, --record, --mute and --solo allowed;\n"
           "the port only as --midi-in=PORT). --record OUT.mid needs one of them.\n";
}

// Puts one space between operands, so a path typed without quotes, such as My Song.mid, becomes
// one path again. Several spaces in a row are not restored, as they were lost when the arguments
// were split. No operands give an empty string.
std::string joinOperands(const std::vector<std::string>& operands) {
    std::string joined;
    for (const std::string& operand : operands) {
        if (!joined.empty()) joined += ' ';
        joined += operand;
    }
    return joined;
}

std::string songPathFromCommandLine(const std::string& commandLine) {
    const size_t length = commandLine.size();
    // Four characters or fewer cannot hold a name and an extension. The test also protects length
    // - 4 below, which is unsigned and would wrap to a huge number for a shorter string.
    if (length <= 4) return kDefaultSongName;
    // Stop at the first ".MID" or ".RMI"; the search ends four characters before the end, where
    // the last four characters are taken as they are.
    size_t stop = 0;
    // For "a.MID", of length 5, index 0 does not match and the loop ends at stop = 1; taking stop
    // + 4 = 5 characters still gives the whole name.
    while (stop < length - 4) {
        if (commandLine.compare(stop, 4, ".MID") == 0 || commandLine.compare(stop, 4, ".RMI") == 0) break;
        ++stop;
    }
    std::string path = commandLine.substr(0, stop + 4);
    // Each quote is removed by itself, because the cut may have dropped the closing one: "A.MID"
    // in quotes is cut after the D and has just the opening quote left.
    if (!path.empty() && path.front() == '"') path.erase(0, 1);
    if (!path.empty() && path.back() == '"') path.pop_back();
    return path;
}

// Looks for the default song among the data files when it is not in the current folder. Any other
// path is returned unchanged even if no such file exists, so that the caller deals with the name
// the user gave.
std::string songToPlay(const std::string& commandLine) {
    std::string path = songPathFromCommandLine(commandLine);
    std::error_code ec;
    // The form of exists() with an error code does not throw; a path that cannot be examined
    // counts as absent and leads to the data file too.
    if (path == kDefaultSongName && !std::filesystem::exists(path, ec)) path = findDataFile(kDefaultSongName);
    return path;
}
