// The band's part of the per-song reset, which a jump in the song runs too.
#pragma once

// No instances, empty queues, no pending countdown, the drum kit and every instrument's motion at
// rest (every registered instrument reset, bandHooks.instrumentReset), song progress 0. Runs while
// no note reaches the note tool: on the main thread before the tick runs, or on the tick thread
// with the song stopped.
void resetBand();
