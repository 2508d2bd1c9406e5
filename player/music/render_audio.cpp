// Offline rendering of a song to a WAV file.
#include "player/music/render_audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>


#include "platform/files.h"
#include "platform/progress_line.h"
#include "player/music/fluid_synth_output.h"
#include "player/music/midi_file.h"
#include "player/music/performance.h"

namespace {
constexpr int kBlock = 4096;                               // frames rendered per step
constexpr int kMaxTail = 2 * Performance::kSampleRate;     // release tail limit
constexpr float kSilence = 1.0f / 32768.0f;                // below one 16-bit step

void putLe(std::vector<uint8_t>& out, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A 44-byte WAV header for 16-bit stereo PCM of dataBytes bytes.
void writeWavHeader(std::vector<uint8_t>& out, uint32_t dataBytes) {
    const char* tags[] = {"RIFF", "WAVE", "fmt ", "data"};
    const size_t at[] = {0, 8, 12, 36};
    for (int i = 0; i < 4; ++i) std::copy(tags[i], tags[i] + 4, out.begin() + long(at[i]));
    putLe(out, 4, 36 + dataBytes, 4);
    putLe(out, 16, 16, 4);                                 // fmt chunk size
    putLe(out, 20, 1, 2);                                  // PCM
    putLe(out, 22, 2, 2);                                  // channels
    putLe(out, 24, Performance::kSampleRate, 4);
    putLe(out, 28, Performance::kSampleRate * 4, 4);       // bytes per second
    putLe(out, 32, 4, 2);                                  // block align
    putLe(out, 34, 16, 2);                                 // bits per sample
    putLe(out, 40, dataBytes, 4);
}
}  // namespace

bool renderSongSamples(const std::string& song, const std::string& soundFont,
                       const std::function<void(double)>& progress, std::vector<int16_t>& samples,
                       std::string& error, int64_t maxFrames) {
    auto segment = std::make_shared<Segment>();
    if (!loadMidiFile(song, *segment, error)) return false;
    std::unique_ptr<FluidSynthOutput> synth = FluidSynthOutput::create(soundFont, error);
    if (!synth) return false;

    Performance performance;
    performance.setSynth(synth.get());
    performance.PlaySegmentEx(segment, 0);
    double length = std::max(1, segment->length);
    samples.clear();
    std::vector<float> block(2 * kBlock);
    auto append = [&](int frames) {
        for (int i = 0; i < 2 * frames; ++i)
            samples.push_back(int16_t(std::lrint(std::clamp(block[size_t(i)], -1.0f, 1.0f) * 32767.0f)));
    };
    auto enough = [&] { return maxFrames >= 0 && int64_t(samples.size() / 2) >= maxFrames; };
    // The song, block by block, until it has ended (the last block stops at its end).
    MUSIC_TIME start = performance.musicTime();
    while (performance.IsPlaying(segment.get()) == S_OK && !enough()) {
        performance.advanceSamples(kBlock, block.data());
        append(kBlock);
        if (progress) progress(std::min(1.0, double(performance.musicTime() - start) / length));
    }
    // The release tail, until the sound has died away.
    for (int tail = 0; tail < kMaxTail && !enough(); tail += kBlock) {
        performance.advanceSamples(kBlock, block.data());
        float peak = 0;
        for (float v : block) peak = std::max(peak, std::fabs(v));
        append(kBlock);
        if (peak < kSilence) break;
    }
    if (progress) progress(1.0);
    return true;
}

bool renderAudioToWav(const std::string& song, const std::string& out, const std::string& soundFont,
                      const std::function<void(double)>& progress, std::string& error) {
    std::vector<int16_t> samples;
    if (!renderSongSamples(song, soundFont, progress, samples, error)) return false;
    const size_t dataBytes = samples.size() * 2;
    if (dataBytes > 0xFFFFFFF0u - 36) {
        error = "the song is too long for a WAV file";
        return false;
    }
    std::vector<uint8_t> wav(44 + dataBytes);
    writeWavHeader(wav, uint32_t(dataBytes));
    for (size_t i = 0; i < samples.size(); ++i) putLe(wav, 44 + 2 * i, uint16_t(samples[i]), 2);
    return writeWholeFile(out, wav.data(), wav.size(), error);
}

int renderAudioMain(const std::string& song, const std::string& out, const std::string& soundFontOption) {
    std::string error;
    ProgressLine progress("rendering " + song);
    bool ok = renderAudioToWav(song, out, chooseSoundFont(soundFontOption),
                               [&](double done) { progress.show(int(done * 100)); }, error);
    progress.finish();
    if (!ok) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "wrote %s\n", out.c_str());
    return 0;
}
