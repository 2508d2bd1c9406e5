// `korvane --render-audio OUT.wav SONG`: renders a song offline, on the manual clock, to a
// 44.1 kHz stereo 16-bit WAV file, as fast as the machine goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Renders song with the SoundFont soundFont and hands the sound to take block by block: 44.1 kHz
// interleaved stereo 16-bit, the song's length plus the release tail (up to 2 s, until the sound
// has died away); the first sample is the song's first moment. take returns false to stop (the
// render then returns false). accept, when given, sees the song's playing time in seconds before
// anything is rendered and may refuse it (with its reason in error). progress gets 0..1 now and
// then. maxFrames >= 0 stops the render once that many frames (stereo samples) are handed over.
// False with a one-line reason in error (left as it is when take or accept stopped it).
bool renderSongSound(const std::string& song, const std::string& soundFont,
                     const std::function<void(double)>& progress,
                     const std::function<bool(const int16_t* samples, int frames)>& take, std::string& error,
                     int64_t maxFrames = -1, const std::function<bool(double seconds)>& accept = nullptr);

// The same sound collected into samples.
bool renderSongSamples(const std::string& song, const std::string& soundFont,
                       const std::function<void(double)>& progress, std::vector<int16_t>& samples,
                       std::string& error, int64_t maxFrames = -1);

// Writes the song's sound into the WAV file out as it is rendered, through out.part and a rename.
// A song too long for a WAV file is refused before rendering. False with a one-line reason in
// error; nothing is left at out then.
bool renderAudioToWav(const std::string& song, const std::string& out, const std::string& soundFont,
                      const std::function<void(double)>& progress, std::string& error);

// The command: renders with the chosen SoundFont (chooseSoundFont(soundFontOption)), shows the
// progress on standard error; 0 on success, 1 with the message on standard error.
int renderAudioMain(const std::string& song, const std::string& out, const std::string& soundFontOption);
