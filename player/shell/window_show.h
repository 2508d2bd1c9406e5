// A show in a window: a song played once, or a live MIDI keyboard (--midi-in), on the 5 ms timer
// and the main loop until the show ends.
#pragma once

#include "player/shell/command_line.h"

// Opens the live input (a live show), the stage at the settings file's size and the timer, plays,
// and tears down; with --batch reports the first frame and, at the end, the frame and tick counts.
// Returns the exit status.
int runWindowShow(const PlayerOptions& options);
