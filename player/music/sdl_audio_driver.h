// The sound device: an SDL audio device that pulls samples from the performance (the audio
// clock), with FluidSynth as the synthesizer.
#pragma once

#include <memory>
#include <string>

#include "player/music/performance.h"

// Device buffers in frames (the device period): a song's, and a live show's, which is small enough
// that a message from a keyboard waits less than one 5 ms tick for the synthesizer (one period,
// 2.9 ms at 44.1 kHz) and is heard one period later.
constexpr int kSongAudioFrames = 1024;
constexpr int kLiveAudioFrames = 128;

// A driver playing through SDL with the SoundFont at soundFont, with device buffers of bufferFrames.
// When no real device opens it falls back to SDL's dummy device with a warning; without a SoundFont
// the show runs silent, with a warning.
std::unique_ptr<AudioDriver> makeSdlAudioDriver(const std::string& soundFont, int bufferFrames = kSongAudioFrames);
