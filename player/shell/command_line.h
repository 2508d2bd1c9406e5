// The player's command line: `korvane [options] [SONG]`. Options come from one table (add a row to
// playerOptionSpecs and a field to PlayerOptions for a new option); the operands, joined by single
// spaces, are the command line that the song path is taken from.
#pragma once

#include "platform/option_parser.h"
#include "player/music/channel_silence.h"
#include "player/shell/offline_render.h"

#include <cstddef>
#include <string>
#include <vector>

// What the options asked for.
struct PlayerOptions {
    bool help = false;              // --help: print the usage and end
    bool version = false;           // --version: print the version and end
    bool batch = false;             // --batch: no message boxes, no settings dialog; frame count at the end
    int fullScreen = -1;            // --window (0) / --fullscreen (1); -1 = as the settings file says
    int width = 0;                  // --size WxH; 0 = as the settings file says
    int height = 0;
    std::string soundFont;          // --soundfont PATH; empty = $KORVANE_SOUNDFONT or the system's
    bool dumpSegment = false;       // --dump-segment: print the song's messages and end
    std::string renderAudio;        // --render-audio OUT.wav: render the song to a WAV file and end
    std::string renderFrames;       // --render-frames DIR: render the show's frames as PNG files and end
    std::string exportVideo;        // --export-video OUT: render the show with its sound as a video file and end
    int renderFps = 0;              // --fps N: frames per second of song time; 0 = the default of the render
    double renderFrom = 0;          // --from S: song time of the first rendered frame
    int renderView = -1;            // --view N: camera view held by --render-frames; -1 = automatic
    double renderTo = -1;           // --to S: last song time rendered; negative = until the show ends
    bool midiIn = false;            // --midi-in [PORT]: play the MIDI input instead of a song
    std::string midiPort;           // its PORT (a number or part of a name); empty = the virtual input
    int part = 0;                   // --part N: the song's channel N (1-16) played from the MIDI input; 0 = none
    bool listMidiPorts = false;     // --list-midi-ports: print the MIDI input ports and end
    bool plain = false;             // --plain: with --list-midi-ports, one full port name a line and nothing else
    bool plainProgress = false;     // --progress=plain: progress lines made for programs ("progress 0.425")
    std::string record;             // --record OUT.mid: write what was played live as a MIDI file
    double startSeconds = 0;        // --start S: song time the live show starts at
    double loopFrom = 0;            // --loop A-B: the live show starts at A and plays A to B over and over
    double loopTo = -1;             // B; negative = no loop
    ChannelSet mutedChannels = 0;   // --mute CH[,CH...]: channels left silent
    ChannelSet soloChannels = 0;    // --solo CH[,CH...]: the only channels heard (none = all)
    bool lyrics = true;             // --lyrics on|off: the song's words shown from the start
    std::vector<std::string> operands;  // what is left after the options
};

// The song played when the command line has 4 characters or fewer.
constexpr const char* kDefaultSongName = "rocky_1.mid";
// The longest command line the player takes (its song path buffer holds 1000 bytes).
constexpr size_t kMaxCommandLineLength = 999;

// The option table, storing into options.
std::vector<OptionSpec> playerOptionSpecs(PlayerOptions& options);
// Parses argv into options; false with a message for a bad option, an over-long command line, a
// video file name whose extension names no container we write, two offline renders at once, a
// live input (without --part) with a song, an offline render or a start point, --record without
// --midi-in or --part, --start with an offline render (which takes --from), --plain without
// --list-midi-ports, --mute or --solo with --midi-in (without --part), or --part without a song,
// with an offline render or --dump-segment, or --loop with an offline render, --start or
// --midi-in (without --part). --part opens the MIDI input (midiIn), whose port is
// then named only as --midi-in=PORT: a bare --midi-in never takes the song as its port.
bool parsePlayerCommandLine(int argc, const char* const* argv, PlayerOptions& options, std::string& error);
// The frame rate and picture size of --render-frames and of --export-video when not asked for.
constexpr int kDefaultFrameFps = 25;
constexpr int kDefaultVideoFps = 30;
constexpr int kDefaultFrameWidth = 1024, kDefaultFrameHeight = 768;
constexpr int kDefaultVideoWidth = 1280, kDefaultVideoHeight = 720;

// What --render-frames or --export-video, --fps, --from, --to and --view asked for.
FrameRenderSettings frameRenderSettings(const PlayerOptions& options);
// The --help text.
std::string playerUsage();
// The operands joined by single spaces.
std::string joinOperands(const std::vector<std::string>& operands);
// The song path in commandLine: the text up to and including the first ".MID" or ".RMI" (exactly
// these capitals), or all of it; then a leading double quote is removed and, after that, a
// trailing one. For a command line of 4 characters or fewer: the default song name.
std::string songPathFromCommandLine(const std::string& commandLine);
// The song to play for commandLine: its song path; the default song is looked for in the current
// folder, then beside the program (then in the installed data folder).
std::string songToPlay(const std::string& commandLine);
