// `korvane --render-audio OUT.wav SONG`: renders a song offline, on the manual clock, to a
// 44.1 kHz stereo 16-bit WAV file, as fast as the machine goes; with --from and --to only that
// stretch of it, as the show plays it after a jump there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where an offline render's time went: processor seconds of the rendering thread, step by step.
struct RenderCosts {
    double songLoad = 0;        // reading and parsing the song
    double soundFontLoad = 0;   // making the synthesizer, the SoundFont read and prepared
    double sequencing = 0;      // the performance: messages delivered, ordered and timed
    double synthEvents = 0;     // FluidSynth taking notes, program changes and controllers
    double synthesis = 0;       // FluidSynth rendering the sound (voices, reverb, chorus)
    double conversion = 0;      // floating-point sound to 16-bit samples
    double handOver = 0;        // the taker (writing the WAV file)
    int64_t frames = 0;         // stereo frames rendered
};

// Renders song with the SoundFont soundFont and hands the sound to take block by block: 44.1 kHz
// interleaved stereo 16-bit, the song's length plus the release tail (up to 2 s, until the sound
// has died away); the first sample is the song's first moment. take returns false to stop (the
// render then returns false). accept, when given, sees the song's playing time in seconds before
// anything is rendered and may refuse it (with its reason in error). progress gets 0..1 now and
// then. maxFrames >= 0 stops the render once that many frames (stereo samples) are handed over.
// costs, when given, receives where the time went (timing each step costs a little itself).
// fromSeconds > 0 starts the song that many seconds in, as a jump there does (the programs,
// controllers and tempo of that moment chased; see Performance::PlaySegmentFrom): the first sample
// is then that moment. False with a one-line reason in error (left as it is when take or accept
// stopped it).
bool renderSongSound(const std::string& song, const std::string& soundFont,
                     const std::function<void(double)>& progress,
                     const std::function<bool(const int16_t* samples, int frames)>& take, std::string& error,
                     int64_t maxFrames = -1, const std::function<bool(double seconds)>& accept = nullptr,
                     RenderCosts* costs = nullptr, double fromSeconds = 0);

// The same sound collected into samples.
bool renderSongSamples(const std::string& song, const std::string& soundFont,
                       const std::function<void(double)>& progress, std::vector<int16_t>& samples,
                       std::string& error, int64_t maxFrames = -1);

// Writes the song's sound into the WAV file out as it is rendered, through out.part and a rename.
// A song too long for a WAV file is refused before rendering. False with a one-line reason in
// error; nothing is left at out then. costs as for renderSongSound. fromSeconds > 0 starts the
// sound at that song time, chased (renderSongSound); toSeconds >= 0 ends it at that song time
// (an empty file when it is not after fromSeconds), else it runs to the end and its release tail.
bool renderAudioToWav(const std::string& song, const std::string& out, const std::string& soundFont,
                      const std::function<void(double)>& progress, std::string& error,
                      RenderCosts* costs = nullptr, double fromSeconds = 0, double toSeconds = -1);

// The command: renders with the chosen SoundFont (chooseSoundFont(soundFontOption)), shows the
// progress on standard error; 0 on success, 1 with the message on standard error. With the
// environment variable KORVANE_AUDIO_STATS set (not 0) it also prints where the time went.
// fromSeconds and toSeconds as for renderAudioToWav (--from, --to).
int renderAudioMain(const std::string& song, const std::string& out, const std::string& soundFontOption,
                    double fromSeconds = 0, double toSeconds = -1);
