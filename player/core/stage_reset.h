// The per-song reset: puts the whole band into its initial state before a song starts: no
// instruments on stage, empty note queues, the drum kit at rest, the camera at view 0, the
// picture black and about to fade in, the harp's strings computed. Runs on the main thread while
// neither the tick nor the music runs. The leads, masterTempo, autoCamera and the instance arrays
// themselves are kept.
#pragma once

// Runs the reset: the picture, the camera, the transport and the band (resetBand).
void resetStage();
// The band's part of the reset, which a jump in the song runs too: no instances, empty queues, no
// pending countdown, the drum kit and every instrument's motion at rest (every registered
// instrument reset, bandHooks.instrumentReset), song progress 0. Runs while no note reaches the
// note tool: on the main thread before the tick runs, or on the tick thread with the song stopped.
void resetBand();
