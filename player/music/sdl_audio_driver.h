// The sound device: an SDL audio device that pulls samples from the performance (the audio
// clock), with FluidSynth as the synthesizer.
#pragma once

#include <memory>
#include <string>

#include "player/music/performance.h"

// Device buffers in frames (the device period): a song's, and a live show's, which is small enough
// that a key's sound starts within a few milliseconds plus one period (5.8 ms at 44.1 kHz).
constexpr int kSongAudioFrames = 1024;
constexpr int kLiveAudioFrames = 256;

// A driver playing through SDL with the SoundFont at soundFont, with device buffers of bufferFrames.
// When no real device opens it falls back to SDL's dummy device with a warning; without a SoundFont
// the show runs silent, with a warning.
std::unique_ptr<AudioDriver> makeSdlAudioDriver(const std::string& soundFont, int bufferFrames = kSongAudioFrames);
