// Starting the player on a chosen song, and the command lines of the finder's actions: the
// player's options come first, then the song's path as one argument.
#pragma once

#include "platform/process.h"

#include <string>
#include <vector>

// The player the finder starts by default: `korvane` beside the finder's own executable.
std::string defaultPlayerPath();

// The song's path as the player gets it: startFolder + "/" + songPath.
std::string songArgument(const std::string& startFolder, const std::string& songPath);

// Starts player with options and then the one argument songArgument(startFolder, songPath): no
// shell and no change of working directory, so spaces and shell characters in the path reach the
// player unchanged. The started player is reaped in the background when it ends.
SpawnResult launchSong(const std::string& player, const std::string& startFolder, const std::string& songPath,
                       const std::vector<std::string>& options = {});

// "Play from": parses a start time "m:ss" (or "h:mm:ss", or plain seconds "75"); false with the
// reason for anything else.
bool parseStartTime(const std::string& text, double& seconds, std::string& error);
// The options that start the show at seconds: "--start S".
std::vector<std::string> playFromOptions(double seconds);

// "Play along": the options for playing channel (1..16) from a MIDI input; port is the input's
// full name, empty for the player's own virtual input.
std::vector<std::string> playAlongOptions(int channel, const std::string& port);
// The player's arguments that list its MIDI inputs for a program: one full name a line.
std::vector<std::string> listMidiPortsArguments();
// The port names in the player's plain list (one a line, empty lines dropped).
std::vector<std::string> portsFromPlainList(const std::string& output);

// The picture sizes a video can be exported at, the first the default.
struct VideoSize {
    int width, height;
};
extern const std::vector<VideoSize> kVideoSizes;
// "Export video": the player's arguments that write the song (songArgument) as a video file out
// at size, reporting progress for a program.
std::vector<std::string> exportVideoArguments(const std::string& out, VideoSize size, const std::string& song);
// The video file name suggested for a song: its name with ".mp4" for its extension, in folder.
std::string suggestedVideoPath(const std::string& folder, const std::string& songPath);
// The fraction (0..1) in a progress line of the player ("progress 0.425"), or -1 for any other line.
double progressFromLine(const std::string& line);
