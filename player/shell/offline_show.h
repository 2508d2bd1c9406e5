// A show rendered without a display or a sound card (--render-frames, --export-video): the song's
// clock, the ticks and the frames all run on the main thread.
#pragma once

#include "player/shell/command_line.h"

// Checks where the render writes before anything is drawn, opens the stage at the render's size,
// renders the song and tears down. Returns the exit status (a song that cannot be played is a
// failure: it leaves nothing to render).
int runOfflineShow(const PlayerOptions& options);
