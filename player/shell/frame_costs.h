// What each part of a frame costs (triangles, draws, material sets, texture binds, pixels
// written), for benchmarks: switched on by the environment variable KORVANE_DRAW_STATS=1 (pixels are
// counted only with KORVANE_DRAW_STATS=pixels, as the count waits for each part's drawing) and
// printed by the offline render at its end. Off, every call here returns at once. Main thread only.
#pragma once

#include <cstdio>

// Switches the measuring on or off and forgets what was measured.
void enableFrameCosts(bool on);
// True when KORVANE_DRAW_STATS is set to a value other than 0.
bool frameCostsRequested();
// True while measuring.
bool frameCostsEnabled();
// Starts charging what is drawn to the named part (a string that outlives the measuring).
void beginFrameCost(const char* part);
// Stops charging the part begun last.
void endFrameCost();
// One whole frame was drawn.
void countFrameCost();
// Processor time of every thread of the process, in milliseconds (the renderer's threads count too).
double processCpuMs();
// Adds the processor time one frame's drawing took, for the average and the dearest frame.
void addFrameCpuMs(double ms);
// Prints, per frame on average, the totals and the dearest parts.
void printFrameCosts(FILE* out);

// Each frame's drawing time, for benchmarks that compare the same frames over several renders:
// when the environment variable KORVANE_FRAME_TIMES names a file, openFrameTimes() creates it and
// every logFrameTime() adds a line "FRAME SONG_SECONDS MILLISECONDS". A file that cannot be written
// is reported once and the render goes on. Main thread only.
void openFrameTimes();
void logFrameTime(long frame, double songSeconds, double ms);
void closeFrameTimes();
