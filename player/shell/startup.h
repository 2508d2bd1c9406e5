// The player's start-up and shutdown: the stage that every drawn show (in a window or offline)
// opens in the same order and closes again.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/assets/archive_format.h"
#include "player/music/music_engine.h"
#include "player/shell/command_line.h"
#include "player/shell/display_settings.h"

// The folder of the running player, without a trailing '/'. Set at start-up, then read only.
extern std::string exeDirectory;
// The asset archive, open for the whole run, and its directory: lent to every loader (main thread).
extern FILE* archiveStream;
extern std::vector<ArchiveEntry> archiveEntries;
// The song to play, from the command line (the default song name when it is short).
extern std::string songPath;

// Exit status of a run that could not start (after its message).
constexpr int kStartupFailedStatus = 1;

// How a drawn show wants its stage.
struct StageRequest {
    // Chooses the window's settings once the archive is open (the settings file, or an offline
    // render's own size, its output checked); false after its message ends start-up.
    std::function<bool(DisplaySettings&)> chooseSettings;
    // The sound device, made once the window is open; none for a render by hand.
    std::function<std::unique_ptr<AudioDriver>()> makeAudio;
    bool offline = false;   // fixed random seed, every display list compiled at once
};

// Start-up up to the tick, in this order: the tables, the archive, the models (read on a thread of
// their own meanwhile), the settings (--window, --fullscreen and --size win), the window, the music
// engine, the view and lights, the models' lists, the random seed, the per-song reset and the
// textures. False after its message, with everything it made released again.
bool openStage(const PlayerOptions& options, const StageRequest& request, DisplaySettings& settings);
// Loads the song named on the command line and cues the show's start at startSeconds, or sets up
// the loop --loop asks for and cues the start at its start. False when it cannot be played, or the
// loop starts after the song's end (after its message; quitFlag is then raised).
bool loadShowSong(const PlayerOptions& options, double startSeconds);
// True when a model of the archive could not be read (start-up went on; the run is a failure).
bool stageHadBrokenModel();
// The teardown: the music engine, the window and GL context, the archive.
void closeStage();
