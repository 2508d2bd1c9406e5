// The per-song reset: puts the whole band into its initial state before a song starts: no
// instruments on stage, empty note queues, the drum kit at rest, the camera at view 0, the
// picture black and about to fade in, the harp's strings computed. Runs on the main thread while
// neither the tick nor the music runs. The leads, masterTempo, autoCamera and the instance arrays
// themselves are kept.
#pragma once

// Runs the reset: the picture, the camera, the band (resetBand), the transport, the jump state and
// the loop's marks.
void resetStage();
