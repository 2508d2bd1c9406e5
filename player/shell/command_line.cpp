#include "player/shell/command_line.h"

#include "platform/paths.h"
#include "platform/video_file.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
// A time in seconds: a plain non-negative decimal number such as 12 or 12.5.
bool parseSeconds(const std::string& text, double& out, std::string& error) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(value) && value >= 0 &&
        text.find_first_not_of("0123456789.") == std::string::npos) {
        out = value;
        return true;
    }
    error = "expected a number of seconds, such as 12.5, not '" + text + "'";
    return false;
}
}  // namespace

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
             o->renderFrames = value;
             if (!value.empty()) return true;
             error = "needs a folder";
             return false;
         }},
        {"export-video", "OUT", "render the show with its sound as one video file (.mp4, .mkv or .mov) and end",
         [o](const std::string& value, std::string& error) {
             std::string container;
             o->exportVideo = value;
             if (!value.empty()) return videoContainerForPath(value, container, error);
             error = "needs a file name";
             return false;
         }},
        {"fps", "N", "frames per second of --render-frames (1 to 240, default 25) or --export-video (default 30)",
         [o](const std::string& value, std::string& error) {
             long fps = 0;
             if (parseInteger(value, 1, 240, fps)) return o->renderFps = int(fps), true;
             error = "expected a whole number from 1 to 240, not '" + value + "'";
             return false;
         }},
        {"from", "SECONDS", "song time an offline render starts at, as --start does (default 0)",
         [o](const std::string& value, std::string& error) { return parseSeconds(value, o->renderFrom, error); }},
        {"view", "N", "camera view an offline render holds (0 to 10; default: the automatic camera)",
         [o](const std::string& value, std::string& error) {
             long view = 0;
             if (parseInteger(value, 0, 10, view)) return o->renderView = int(view), true;
             error = "expected a view number from 0 to 10, not '" + value + "'";
             return false;
         }},
        {"start", "SECONDS", "start the live show this far into the song, with the band and sound of that moment",
         [o](const std::string& value, std::string& error) { return parseSeconds(value, o->startSeconds, error); }},
        {"to", "SECONDS", "song time an offline render ends at: its last frame, or the end of its sound (default: the end of the show)",
         [o](const std::string& value, std::string& error) { return parseSeconds(value, o->renderTo, error); }},
        {"midi-in", "[PORT]", "play what a MIDI input plays: PORT (a number or part of a name), else a virtual input \"Korvane\" with every keyboard connected",
         [o](const std::string& value, std::string&) {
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
             if (value == "text" || value == "plain") return o->plainProgress = value == "plain", true;
             error = "expected text or plain, not '" + value + "'";
             return false;
         }},
        {"mute", "CH[,CH...]", "leave these MIDI channels (1-16) silent; their instruments stay on stage at rest",
         [o](const std::string& value, std::string& error) { return parseChannelList(value, o->mutedChannels, error); }},
        {"solo", "CH[,CH...]", "play only these MIDI channels (1-16); the others stay silent and at rest",
         [o](const std::string& value, std::string& error) { return parseChannelList(value, o->soloChannels, error); }},
        {"record", "OUT.mid", "with --midi-in: write what was played as a Standard MIDI File at the end",
         [o](const std::string& value, std::string& error) {
             o->record = value;
             if (!value.empty()) return true;
             error = "needs a file name";
             return false;
         }},
    };
}

FrameRenderSettings frameRenderSettings(const PlayerOptions& options) {
    FrameRenderSettings settings;
    settings.folder = options.renderFrames;
    settings.videoFile = options.exportVideo;
    settings.fps = options.renderFps > 0             ? options.renderFps
                   : !options.exportVideo.empty() ? kDefaultVideoFps
                                                   : kDefaultFrameFps;
    settings.from = options.renderFrom;
    settings.to = options.renderTo;
    settings.view = options.renderView;
    return settings;
}

bool parsePlayerCommandLine(int argc, const char* const* argv, PlayerOptions& options, std::string& error) {
    if (!parseOptions(argc, argv, playerOptionSpecs(options), options.operands, error)) return false;
    if (!options.exportVideo.empty() && !options.renderFrames.empty()) {
        error = "--export-video and --render-frames cannot be given together";
        return false;
    }
    if (options.midiIn && (!options.renderFrames.empty() || !options.exportVideo.empty() ||
                           !options.renderAudio.empty() || options.dumpSegment || !options.operands.empty() ||
                           options.startSeconds > 0)) {
        error = "--midi-in plays the MIDI input live: it takes no song, no start point and no offline render";
        return false;
    }
    if (options.midiIn && (options.mutedChannels || options.soloChannels)) {
        error = "--mute and --solo silence channels of a song; --midi-in plays no song";
        return false;
    }
    if (!options.record.empty() && !options.midiIn) {
        error = "--record writes what is played live: it needs --midi-in";
        return false;
    }
    if (options.startSeconds > 0 &&
        (!options.exportVideo.empty() || !options.renderFrames.empty() || !options.renderAudio.empty())) {
        error = "--start is for the live show; an offline render starts with --from";
        return false;
    }
    if (options.plain && !options.listMidiPorts) {
        error = "--plain is a form of --list-midi-ports";
        return false;
    }
    size_t length = joinOperands(options.operands).size();
    if (length > kMaxCommandLineLength) {
        error = "the song path is too long (" + std::to_string(length) + " characters; at most " +
                std::to_string(kMaxCommandLineLength) + ")";
        return false;
    }
    return true;
}

std::string playerUsage() {
    PlayerOptions unused;
    return "Usage: korvane [options] [SONG]\n"
           "Plays the Standard MIDI File SONG (default " + std::string(kDefaultSongName) +
           ") with an animated band.\n\nOptions:\n" + describeOptions(playerOptionSpecs(unused)) +
           "\nKeys: space stop/play, left/right slower/faster, P or Pause pause/resume, Page Down/Up jump 10 s\n"
           "(60 s with Shift), Home to the start, a click on the fill bar jumps there, Escape end,\n"
           "1-6 9 0 camera views.\n";
}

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
    if (length <= 4) return kDefaultSongName;
    // Stop at the first ".MID" or ".RMI"; the search ends four characters before the end, where
    // the last four characters are taken as they are.
    size_t stop = 0;
    while (stop < length - 4) {
        if (commandLine.compare(stop, 4, ".MID") == 0 || commandLine.compare(stop, 4, ".RMI") == 0) break;
        ++stop;
    }
    std::string path = commandLine.substr(0, stop + 4);
    if (!path.empty() && path.front() == '"') path.erase(0, 1);
    if (!path.empty() && path.back() == '"') path.pop_back();
    return path;
}

std::string songToPlay(const std::string& commandLine) {
    std::string path = songPathFromCommandLine(commandLine);
    std::error_code ec;
    if (path == kDefaultSongName && !std::filesystem::exists(path, ec)) path = findDataFile(kDefaultSongName);
    return path;
}
