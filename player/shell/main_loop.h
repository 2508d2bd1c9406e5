// The player's main loop: window events when there are any, otherwise a frame and a buffer swap,
// with no frame cap, until quitFlag is raised. Main thread only.
#pragma once

#include <cstdint>
#include <ctime>

// The frame counts are main-thread only (the loop writes them, the HUD reads them).
// Buffer swaps since the last whole-second change.
extern int32_t framesThisSecond;
// Swaps counted in the last whole second; shown on the HUD.
extern double framesPerSecond;
// The whole second (time()) in which framesThisSecond is being counted.
extern std::time_t fpsSecond;
// Every swap of the run (reported at the end of an unattended run).
extern long framesSwappedTotal;

// Draws one frame; returns 0 to end the loop.
using FrameFunction = int (*)();

// Runs until quitFlag is non-zero: each pass handles one waiting window event through the window
// procedure, or, when none waits, draws a frame with drawFrame (only while windowActive), swaps
// and counts the swap.
void runMainLoop(FrameFunction drawFrame);
