// Starting the player on a chosen song.
#pragma once

#include "platform/process.h"

#include <string>

// The player the finder starts by default: `korvane` beside the finder's own executable.
std::string defaultPlayerPath();

// Starts player with the one argument startFolder + "/" + songPath: no shell and no change of
// working directory, so spaces and shell characters in the path reach the player unchanged.
// The started player is reaped in the background when it ends.
SpawnResult launchSong(const std::string& player, const std::string& startFolder,
                       const std::string& songPath);
