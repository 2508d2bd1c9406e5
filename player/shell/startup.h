// The player's start-up order, main loop and shutdown, and the state they own.
#pragma once

#include "player/assets/archive_format.h"
#include "player/shell/command_line.h"

#include <cstdio>
#include <string>
#include <vector>

// The folder of the running player, without a trailing '/'. Set at start-up, then read only.
extern std::string exeDirectory;
// The asset archive, open for the whole run, and its directory: lent to every loader (main thread).
extern FILE* archiveStream;
extern std::vector<ArchiveEntry> archiveEntries;
// The song to play, from the command line (the default song name when it is short).
extern std::string songPath;

// Exit status of a run that could not start (after its message).
constexpr int kStartupFailedStatus = 1;

// Runs the player: every start-up step in order, the main loop, and the teardown. Returns the
// process exit status: 0 after a normal end (including SIGINT and SIGTERM), non-zero when start-up
// failed.
int runPlayer(const PlayerOptions& options);
