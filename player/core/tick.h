// The animation tick: every 5 ms on the timer thread it reads the music time, advances every
// instrument by the music time that passed, runs the percussion decay and the drum hits, decides
// when the song is over, and runs the transport keys, the fades and the camera.
// The instrument updates live above this layer and reach the tick through bandHooks.
#pragma once

#include <cstdint>

#include "player/core/band_hooks.h"

// One tick; the 5 ms timer calls it. Does nothing until tickEnabled is 1.
void animationTick();

// Tick steps, exposed for tests and benchmarks (animationTick runs them in this order):
// Song progress from the music time, while the song plays and progress is below 1.
void updateSongProgress(int32_t now);
// Advances the vibration phase by one tick.
void vibrationTickStep();
// Percussion decay: the drum kit's decay, then every strike energy lowered by step × 0.05.
void percussionDecayStep(float step);
// The drum kit's hit step: counts every pending drumQueue slot down, strikes the ones that ran
// out, and after more than 1000 quiet steps takes the kit off the stage. Sets bandActive.
void drumHitStep(int32_t now);
// End of song: progress 1, no activity and no closing fade yet → the closing fade begins.
void endOfSongCheck();
