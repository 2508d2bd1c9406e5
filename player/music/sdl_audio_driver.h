// The sound device: an SDL audio device that pulls samples from the performance (the audio
// clock), with FluidSynth as the synthesizer.
#pragma once

#include <memory>
#include <string>

#include "player/music/performance.h"

// A driver playing through SDL with the SoundFont at soundFont. When no real device opens it falls
// back to SDL's dummy device with a warning; without a SoundFont the show runs silent, with a warning.
std::unique_ptr<AudioDriver> makeSdlAudioDriver(const std::string& soundFont);
