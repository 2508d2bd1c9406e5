// `korvane --render-audio OUT.wav SONG`: renders a song offline, on the manual clock, to a
// 44.1 kHz stereo 16-bit WAV file, as fast as the machine goes.
#pragma once

#include <functional>
#include <string>

// Renders song into the WAV file out with the SoundFont soundFont; progress gets 0..1 now and then.
// The file is the song's length plus the release tail (up to 2 s, until the sound has died away).
// False with a one-line reason in error; nothing is left at out then.
bool renderAudioToWav(const std::string& song, const std::string& out, const std::string& soundFont,
                      const std::function<void(double)>& progress, std::string& error);

// The command: renders with the chosen SoundFont (chooseSoundFont(soundFontOption)), shows the
// progress on standard error; 0 on success, 1 with the message on standard error.
int renderAudioMain(const std::string& song, const std::string& out, const std::string& soundFontOption);
