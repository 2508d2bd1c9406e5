// Offline rendering of a song to a WAV file.
#include "player/music/render_audio.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/progress_line.h"
#include "player/music/channel_silence.h"
#include "player/music/fluid_synth_output.h"
#include "player/music/midi_file.h"
#include "player/music/performance.h"

namespace {
constexpr int kBlock = 4096;                               // frames rendered per step
constexpr int kMaxTail = 2 * Performance::kSampleRate;     // release tail limit
constexpr float kSilence = 1.0f / 32768.0f;                // below one 16-bit step
constexpr uint32_t kMaxWavData = 0xFFFFFFF0u - 36;         // the most sound bytes a WAV header can count

// Processor seconds the calling thread has used.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Adds the processor time of its own lifetime to a cost.
class CostTimer {
public:
    explicit CostTimer(double* cost) : cost_(cost), start_(cost ? threadSeconds() : 0) {}
    ~CostTimer() {
        if (cost_) *cost_ += threadSeconds() - start_;
    }
    CostTimer(const CostTimer&) = delete;
    CostTimer& operator=(const CostTimer&) = delete;

private:
    double* cost_;
    double start_;
};

// The synthesizer with the time it takes counted: its events apart from its sound.
class TimedSynth final : public SynthSink {
public:
    TimedSynth(SynthSink& synth, RenderCosts& costs) : synth_(synth), costs_(costs) {}
    void noteOn(int channel, int key, int velocity) override {
        CostTimer t(&costs_.synthEvents);
        synth_.noteOn(channel, key, velocity);
    }
    void noteOff(int channel, int key) override {
        CostTimer t(&costs_.synthEvents);
        synth_.noteOff(channel, key);
    }
    void programChange(int channel, int program) override {
        CostTimer t(&costs_.synthEvents);
        synth_.programChange(channel, program);
    }
    void channelMessage(int status, int data1, int data2) override {
        CostTimer t(&costs_.synthEvents);
        synth_.channelMessage(status, data1, data2);
    }
    void allNotesOff() override {
        CostTimer t(&costs_.synthEvents);
        synth_.allNotesOff();
    }
    void allSoundOff() override {
        CostTimer t(&costs_.synthEvents);
        synth_.allSoundOff();
    }
    void reset() override {
        CostTimer t(&costs_.synthEvents);
        synth_.reset();
    }
    void render(float* interleavedStereo, int frames) override {
        CostTimer t(&costs_.synthesis);
        synth_.render(interleavedStereo, frames);
    }

private:
    SynthSink& synth_;
    RenderCosts& costs_;
};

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

bool renderSongSound(const std::string& song, const std::string& soundFont,
                     const std::function<void(double)>& progress,
                     const std::function<bool(const int16_t*, int)>& take, std::string& error,
                     int64_t maxFrames, const std::function<bool(double)>& accept, RenderCosts* costs,
                     double fromSeconds) {
    auto segment = std::make_shared<Segment>();
    {
        CostTimer t(costs ? &costs->songLoad : nullptr);
        if (!loadMidiFile(song, *segment, error)) return false;
        silenceChannels(*segment, silencedChannels.load(std::memory_order_relaxed));
    }
    if (accept && !accept(segment->seconds())) return false;
    std::unique_ptr<FluidSynthOutput> synth;
    {
        CostTimer t(costs ? &costs->soundFontLoad : nullptr);
        synth = FluidSynthOutput::create(soundFont, error);
    }
    if (!synth) return false;

    std::vector<float> block(2 * kBlock);
    std::vector<int16_t> converted(2 * kBlock);
    std::unique_ptr<TimedSynth> timed;   // outlives the performance that sends to it
    if (costs) timed = std::make_unique<TimedSynth>(*synth, *costs);
    Performance performance;
    performance.setSynth(timed ? static_cast<SynthSink*>(timed.get()) : synth.get());
    // From a later moment the song starts as a jump there does: the state of that moment chased.
    if (fromSeconds > 0)
        performance.PlaySegmentFrom(segment, segment->timeAtSeconds(fromSeconds));
    else
        performance.PlaySegmentEx(segment, 0);
    // The performance's own share is what its steps took beyond the synthesizer's.
    const auto advance = [&] {
        const double synthBefore = costs ? costs->synthEvents + costs->synthesis : 0;
        {
            CostTimer t(costs ? &costs->sequencing : nullptr);
            performance.advanceSamples(kBlock, block.data());
        }
        if (costs) costs->sequencing -= costs->synthEvents + costs->synthesis - synthBefore;
    };
    double length = std::max(1.0, double(segment->length) - double(segment->timeAtSeconds(fromSeconds)));
    int64_t framesTaken = 0;
    // Hands the block's first frames over as 16-bit samples; false when the taker gives up.
    auto hand = [&](int frames) {
        if (maxFrames >= 0) frames = int(std::min<int64_t>(frames, maxFrames - framesTaken));
        {
            CostTimer t(costs ? &costs->conversion : nullptr);
            for (int i = 0; i < 2 * frames; ++i)
                converted[size_t(i)] = int16_t(std::lrint(std::clamp(block[size_t(i)], -1.0f, 1.0f) * 32767.0f));
        }
        framesTaken += frames;
        if (costs) costs->frames = framesTaken;
        CostTimer t(costs ? &costs->handOver : nullptr);
        return take(converted.data(), frames);
    };
    auto enough = [&] { return maxFrames >= 0 && framesTaken >= maxFrames; };
    // The song, block by block, until it has ended (the last block stops at its end).
    MUSIC_TIME start = performance.musicTime();
    while (performance.IsPlaying(segment.get()) == S_OK && !enough()) {
        advance();
        if (!hand(kBlock)) return false;
        if (progress) progress(std::min(1.0, double(performance.musicTime() - start) / length));
    }
    // The release tail, until the sound has died away.
    for (int tail = 0; tail < kMaxTail && !enough(); tail += kBlock) {
        advance();
        float peak = 0;
        for (float v : block) peak = std::max(peak, std::fabs(v));
        if (!hand(kBlock)) return false;
        if (peak < kSilence) break;
    }
    if (progress) progress(1.0);
    return true;
}

bool renderSongSamples(const std::string& song, const std::string& soundFont,
                       const std::function<void(double)>& progress, std::vector<int16_t>& samples,
                       std::string& error, int64_t maxFrames) {
    samples.clear();
    return renderSongSound(song, soundFont, progress, [&](const int16_t* block, int frames) {
        samples.insert(samples.end(), block, block + 2 * frames);
        return true;
    }, error, maxFrames);
}

bool renderAudioToWav(const std::string& song, const std::string& out, const std::string& soundFont,
                      const std::function<void(double)>& progress, std::string& error, RenderCosts* costs,
                      double fromSeconds, double toSeconds) {
    // A WAV file counts its bytes in 32 bits: about 6 h 45 min of 44.1 kHz stereo 16-bit sound. A
    // longer song (a damaged length field can make one of many hours) is refused before any of it
    // is rendered.
    const auto fits = [&](double seconds) {
        const double bytes = (seconds + double(kMaxTail) / Performance::kSampleRate) * Performance::kSampleRate * 4;
        if (bytes <= double(kMaxWavData)) return true;
        char text[160];
        std::snprintf(text, sizeof text, "%s plays for %.0f h %02.0f min, too long for a WAV file (at most 6 h 45 min)",
                      song.c_str(), std::floor(seconds / 3600), std::floor(std::fmod(seconds, 3600) / 60));
        error = text;
        return false;
    };
    // The sound goes into OUT.part as it is rendered (the memory used stays the same for any
    // length) and the file takes its name once it is complete; on failure nothing is left.
    const std::string part = out + ".part";
    std::unique_ptr<FILE, int (*)(FILE*)> file(nullptr, &std::fclose);
    uint32_t dataBytes = 0;
    std::vector<uint8_t> bytes;
    const auto fail = [&](const std::string& reason) {
        file.reset();
        std::remove(part.c_str());
        error = reason;
        return false;
    };
    std::string writeError;   // why the file could not take the sound
    const bool rendered = renderSongSound(song, soundFont, progress, [&](const int16_t* block, int frames) {
        if (!file) {
            file.reset(std::fopen(part.c_str(), "wb"));
            bytes.assign(44, 0);
            writeWavHeader(bytes, 0);
            if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
                writeError = out + ": " + std::strerror(errno);
                return false;
            }
        }
        if (uint64_t(dataBytes) + uint64_t(frames) * 4 > kMaxWavData) {
            writeError = song + " plays too long for a WAV file (at most 6 h 45 min)";
            return false;
        }
        bytes.resize(size_t(frames) * 4);
        for (int i = 0; i < 2 * frames; ++i) putLe(bytes, 2 * size_t(i), uint16_t(block[i]), 2);
        dataBytes += uint32_t(bytes.size());
        if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size()) return true;
        writeError = out + ": " + std::strerror(errno);
        return false;
    }, error, toSeconds >= 0 ? std::llround(std::max(0.0, toSeconds - fromSeconds) * Performance::kSampleRate) : -1,
       fits, costs, fromSeconds);
    if (!rendered) return fail(writeError.empty() ? error : writeError);
    if (!file) {   // nothing was rendered: an empty WAV file
        file.reset(std::fopen(part.c_str(), "wb"));
        if (!file) return fail(out + ": " + std::strerror(errno));
    }
    bytes.assign(44, 0);
    writeWavHeader(bytes, dataBytes);
    if (std::fseek(file.get(), 0, SEEK_SET) != 0 || std::fwrite(bytes.data(), 1, 44, file.get()) != 44 ||
        std::fflush(file.get()) != 0)
        return fail(out + ": " + std::strerror(errno));
    if (std::fclose(file.release()) != 0 || std::rename(part.c_str(), out.c_str()) != 0)
        return fail(out + ": " + std::strerror(errno));
    return true;
}

int renderAudioMain(const std::string& song, const std::string& out, const std::string& soundFontOption,
                    double fromSeconds, double toSeconds) {
    std::string error;
    ProgressLine progress("rendering " + song);
    const char* stats = std::getenv("KORVANE_AUDIO_STATS");
    RenderCosts costs;
    const bool counted = stats && *stats && std::strcmp(stats, "0") != 0;
    bool ok = renderAudioToWav(song, out, chooseSoundFont(soundFontOption),
                               [&](double done) { progress.show(done); }, error,
                               counted ? &costs : nullptr, fromSeconds, toSeconds);
    progress.finish();
    if (!ok) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        return 1;
    }
    if (counted)
        std::fprintf(stderr,
                     "korvane: audio render of %.1f s of sound, processor seconds: song %.3f, SoundFont %.3f, "
                     "sequencing %.3f, synthesizer events %.3f, synthesis %.3f, conversion %.3f, writing %.3f\n",
                     double(costs.frames) / Performance::kSampleRate, costs.songLoad, costs.soundFontLoad,
                     costs.sequencing, costs.synthEvents, costs.synthesis, costs.conversion, costs.handOver);
    std::fprintf(stderr, "wrote %s\n", out.c_str());
    return 0;
}
