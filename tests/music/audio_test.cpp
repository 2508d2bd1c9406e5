// Sound: the audio clock on SDL's dummy device with the note tool filling the band's state while
// another thread walks it like the tick does, and the offline render to a WAV file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include <unistd.h>

#include "midi_bytes.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "player/music/band_state.h"
#include "player/music/channel_silence.h"
#include "player/music/music_engine.h"
#include "player/music/render_audio.h"
#include "player/music/sdl_audio_driver.h"
#include "player/music/sound_stream.h"

namespace {

const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kRate = 44100;

std::string writeSong(const std::string& name, const Bytes& bytes) {
    std::string path = ::testing::TempDir() + "/" + name, error;
    EXPECT_TRUE(writeWholeFile(path, bytes.data(), bytes.size(), error)) << error;
    return path;
}

// About two seconds at 240 bpm: a piano run, a bass, and drums on channel 10.
Bytes busySong() {
    TrackBytes piano, bass, drums;
    piano.tempo(0, 250000).event(0, {0xC0, 0});
    for (int i = 0; i < 16; ++i)
        piano.event(i == 0 ? 0 : 48, {0x90, uint8_t(48 + i), 100}).event(48, {0x80, uint8_t(48 + i), 0});
    bass.event(0, {0xC1, 33});
    for (int i = 0; i < 4; ++i) bass.event(i == 0 ? 0 : 2, {0x91, uint8_t(36 + i), 90}).event(190, {0x81, uint8_t(36 + i), 0});
    drums.event(0, {0xC9, 0});
    for (int i = 0; i < 16; ++i) drums.event(i == 0 ? 0 : 92, {0x99, uint8_t(i % 2 ? 38 : 36), 120}).event(4, {0x89, 36, 0});
    return midiFile(1, 192, {piano.end(), bass.end(), drums.end()});
}

// Walks every pending slot of a kind like the tick does: counts down and starts the notes.
template <class Record>
int walk(InstanceArray<Record>& array, int elapsed) {
    int pending = 0;
    if (!array.exists()) return 0;
    for (int i = 0, n = array.count(); i < n; ++i) {
        Record& r = array[i];
        for (int row = 0; row < Record::rows; ++row)
            for (int s = 0; s < kSlotsPerRow; ++s) {
                int16_t c = r.startCountdown[row][s].load(std::memory_order_relaxed);
                if (c <= 0) continue;
                ++pending;
                c = int16_t(c - elapsed);
                if (c < 1) {
                    r.startCountdown[row][s].store(0, std::memory_order_relaxed);
                    r.noteLength[row][s].store(0, std::memory_order_relaxed);
                } else {
                    r.startCountdown[row][s].store(c, std::memory_order_relaxed);
                }
                r.visible.store(1, std::memory_order_relaxed);
                r.idleCountdown.store(1000, std::memory_order_relaxed);
            }
    }
    return pending;
}

TEST(AudioClock, FollowsTheSamplesOnTheDummyDeviceWhileTheToolFeedsTheBand) {
    resetBandStateForTests();
    ASSERT_EQ(startMusicEngine(makeSdlAudioDriver(kSoundFont)), 0);
    ASSERT_EQ(loadSong(writeSong("audio_clock.mid", busySong())), 0);
    ASSERT_EQ(playSong(), 0);

    // The tick's thread: reads the clock every 5 ms and walks the band's state.
    std::atomic<bool> quit{false};
    std::atomic<int> backwards{0}, pendingSeen{0}, largestStep{0};
    std::thread tick([&] {
        MUSIC_TIME last = musicPerformance->musicTime();
        auto next = std::chrono::steady_clock::now();
        while (!quit.load()) {
            next += std::chrono::milliseconds(5);
            std::this_thread::sleep_until(next);
            MUSIC_TIME now = musicPerformance->musicTime();
            if (now < last) ++backwards;
            largestStep.store(std::max(largestStep.load(), now - last));
            int elapsed = now - last;
            last = now;
            pendingSeen += walk(pianoInstances, elapsed) + walk(bassInstances, elapsed);
            for (int row = 0; row < kDrumRows; ++row)
                for (int s = 0; s < kSlotsPerRow; ++s) {
                    int16_t c = drumQueue.startCountdown[row][s].load(std::memory_order_relaxed);
                    if (c > 0) drumQueue.startCountdown[row][s].store(int16_t(c - elapsed < 1 ? 0 : c - elapsed));
                }
        }
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (currentSong.load()->isPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bool ended = !currentSong.load()->isPlaying();
    // The song counts as playing until the reported clock has passed its end (the tick's
    // progress must reach 1 while it plays).
    MUSIC_TIME atEnd = musicPerformance->musicTime();
    EXPECT_GE(atEnd, playStartTime.load() + songLength.load());
    quit = true;
    tick.join();

    EXPECT_TRUE(ended);
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_GT(pendingSeen.load(), 0);
    EXPECT_EQ(pianoInstances.count(), 1);
    EXPECT_EQ(bassInstances.count(), 1);
    EXPECT_EQ(drumKitActive.load(), 1);
    // Music time is the samples rendered through the tempo (120 bpm until the song's 240).
    int64_t samples = musicPerformance->samplesRendered();
    MUSIC_TIME now = musicPerformance->musicTime();
    double upper = double(samples) * 240.0 * 768 / (60.0 * kRate);
    EXPECT_LE(now, upper + 1);
    stopMusicEngine();
}

TEST(AudioClock, WithoutASoundFontTheShowRunsSilentWithAWarning) {
    ASSERT_EQ(startMusicEngine(makeSdlAudioDriver("/nonexistent/none.sf2")), 0);
    EXPECT_NE(musicEngine->audioWarning().find("no SoundFont found at /nonexistent/none.sf2"), std::string::npos);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (musicPerformance->samplesRendered() < kRate / 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(musicPerformance->samplesRendered(), kRate / 10);   // the clock runs all the same
    EXPECT_GT(musicPerformance->musicTime(), 0);
    stopMusicEngine();
}

// A file that is no SoundFont loads in the background and fails there: the clock has run from the
// start, a song still plays (silent) once the loader has given up, and nothing crashes.
TEST(AudioClock, ABrokenSoundFontLeavesTheShowSilentAndTheSongPlays) {
    resetBandStateForTests();
    const std::string broken = writeSong("broken.sf2", Bytes(4096, 0x5A));
    ASSERT_EQ(startMusicEngine(makeSdlAudioDriver(broken)), 0);
    EXPECT_TRUE(musicEngine->audioWarning().find("SoundFont") == std::string::npos) << musicEngine->audioWarning();
    ASSERT_EQ(loadSong(writeSong("broken_sf_song.mid", busySong())), 0);
    ASSERT_EQ(playSong(), 0);   // waits for the loader, which gives up
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pianoInstances.count() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(pianoInstances.count(), 1);   // the band still follows the song
    stopMusicEngine();
}

// 120 bpm: a note at 0.5 s and one at 2 s, each a quarter of a second; the song ends at 3 s.
Bytes twoNoteSong() {
    TrackBytes t;
    t.tempo(0, 500000).event(0, {0xC0, 0})
        .event(768, {0x90, 60, 120}).event(384, {0x80, 60, 0})
        .event(768 * 3 - 384, {0x90, 67, 120}).event(384, {0x80, 67, 0})
        .end(768 * 2 - 384);
    return midiFile(0, 768, {t});
}

TEST(RenderAudio, WritesTheSongWithItsOnsetsInPlace) {
    std::string song = writeSong("render_two_notes.mid", twoNoteSong());
    std::string wav = ::testing::TempDir() + "/render_two_notes.wav", error;
    double lastProgress = -1;
    bool monotonic = true;
    ASSERT_TRUE(renderAudioToWav(song, wav, kSoundFont, [&](double p) {
        if (p < lastProgress) monotonic = false;
        lastProgress = p;
    }, error)) << error;
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(lastProgress, 1.0);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(readWholeFile(wav, bytes, error)) << error;
    ByteReader r(bytes.data(), bytes.size());
    EXPECT_EQ(r.fixedString(4), "RIFF");
    EXPECT_EQ(r.u32le(), bytes.size() - 8);
    EXPECT_EQ(r.fixedString(4), "WAVE");
    r.seek(22);
    EXPECT_EQ(r.u16le(), 2);
    EXPECT_EQ(r.u32le(), uint32_t(kRate));
    r.seek(34);
    EXPECT_EQ(r.u16le(), 16);
    r.seek(40);
    uint32_t dataBytes = r.u32le();
    ASSERT_EQ(dataBytes, bytes.size() - 44);
    size_t frames = dataBytes / 4;
    EXPECT_GE(frames, size_t(3 * kRate));                 // the whole song
    EXPECT_LE(frames, size_t(3 * kRate + 3 * kRate));     // plus a short release tail
    auto sample = [&](size_t frame) {
        size_t at = 44 + frame * 4;
        return std::abs(int(int16_t(bytes[at] | (bytes[at + 1] << 8)))) +
               std::abs(int(int16_t(bytes[at + 2] | (bytes[at + 3] << 8))));
    };
    auto rms = [&](double from, double to) {
        double sum = 0;
        size_t a = size_t(from * kRate), b = size_t(to * kRate);
        for (size_t f = a; f < b; ++f) sum += double(sample(f)) * sample(f);
        return std::sqrt(sum / double(b - a));
    };
    // Silence before the first note, sound right after it; quiet again before the second.
    EXPECT_LT(rms(0.0, 0.49), 2.0);
    EXPECT_GT(rms(0.5, 0.6), 300.0);
    EXPECT_GT(rms(2.0, 2.1), 4 * rms(1.9, 1.99));
    // The first onset within 3 ms of 0.5 s.
    size_t onset = 0;
    while (onset < frames && sample(onset) < 50) ++onset;
    EXPECT_NEAR(double(onset) / kRate, 0.5, 0.003);

    // A bad song or SoundFont is refused with a reason and writes nothing.
    std::string badOut = ::testing::TempDir() + "/render_bad.wav";
    EXPECT_FALSE(renderAudioToWav(song + ".missing", badOut, kSoundFont, nullptr, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(renderAudioToWav(song, badOut, "/nonexistent.sf2", nullptr, error));
    EXPECT_NE(error.find("SoundFont"), std::string::npos);
    // A SoundFont cut short inside its sample data: the large read of the samples comes up short.
    std::vector<uint8_t> font;
    ASSERT_TRUE(readWholeFile(kSoundFont, font, error)) << error;
    font.resize(font.size() / 2);
    const std::string cut = writeSong("cut.sf2", Bytes(font.begin(), font.end()));
    error.clear();
    EXPECT_FALSE(renderAudioToWav(song, badOut, cut, nullptr, error));
    EXPECT_NE(error.find("SoundFont " + cut + " could not be loaded"), std::string::npos) << error;
    std::vector<uint8_t> none;
    std::string ignored;
    EXPECT_FALSE(readWholeFile(badOut, none, ignored));
}

// A stretch of a song rendered with --from and --to sounds like the same stretch of a render from
// the start: its loudness within a few percent and its release tail (reverb, chorus) within 20 %.
// The songs trip a chase that would lose the reverb or pick another instrument: effect sends
// followed by reset-all-controllers, and a bank select after its program.
TEST(RenderAudio, AStretchFromLaterSoundsLikeTheSameStretchOfTheWholeSong) {
    constexpr double kFrom = 3.0, kTo = 6.0;   // 120 bpm: beats 6 to 12
    struct Case {
        const char* name;
        std::vector<Bytes> setUp;   // channel messages at the start
    };
    const Case cases[] = {
        {"effect sends, then reset-all-controllers", {{0xC0, 0}, {0xB0, 91, 127}, {0xB0, 93, 127}, {0xB0, 1, 90},
                                                      {0xB0, 121, 0}}},
        {"a bank select after its program", {{0xC0, 4}, {0xB0, 0, 8}, {0xB0, 91, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackBytes t;
        t.tempo(0, 500000);
        for (const Bytes& message : c.setUp) {
            append(t.body, varLen(0));
            append(t.body, message);
        }
        // Notes in beats 0-2 (their sound has died away before beat 6), then beats 6-9, then rests.
        for (int beat : {0, 1, 2, 6, 7, 8, 9})
            t.event(beat == 0 ? 0 : uint32_t(beat == 6 ? 4 * 768 : 768) - 384, {0x90, uint8_t(60 + beat), 100})
                .event(384, {0x80, uint8_t(60 + beat), 0});
        t.end(8 * 768);
        const std::string song = writeSong("render_stretch_" + std::to_string(::getpid()) + ".mid", midiFile(0, 768, {t}));
        std::string error;
        std::vector<int16_t> whole;
        ASSERT_TRUE(renderSongSamples(song, kSoundFont, nullptr, whole, error)) << error;
        const std::string wav = song + ".wav";
        ASSERT_TRUE(renderAudioToWav(song, wav, kSoundFont, nullptr, error, nullptr, kFrom, kTo)) << error;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(readWholeFile(wav, bytes, error)) << error;
        std::remove(wav.c_str());
        std::remove(song.c_str());
        ASSERT_EQ(bytes.size(), 44 + size_t((kTo - kFrom) * kRate) * 4) << "the stretch from --from to --to";
        // Root mean square of frames [a, b) of the stretch, and of the same frames of the whole.
        auto stretchRms = [&](double a, double b) {
            double sum = 0;
            for (size_t f = size_t(a * kRate); f < size_t(b * kRate); ++f)
                for (size_t side = 0; side < 2; ++side) {
                    const size_t at = 44 + f * 4 + side * 2;
                    const double v = int16_t(bytes[at] | (bytes[at + 1] << 8));
                    sum += v * v;
                }
            return std::sqrt(sum / (2 * (b - a) * kRate));
        };
        auto wholeRms = [&](double a, double b) {
            double sum = 0;
            for (size_t i = size_t((kFrom + a) * kRate) * 2; i < size_t((kFrom + b) * kRate) * 2; ++i)
                sum += double(whole[i]) * whole[i];
            return std::sqrt(sum / (2 * (b - a) * kRate));
        };
        const double loudness = stretchRms(0, 2) / wholeRms(0, 2);
        // The tail: after the last note's end (beat 9.5, 1.75 s into the stretch) until the stretch ends.
        const double tail = stretchRms(1.8, 3) / wholeRms(1.8, 3);
        std::printf("%s: loudness %.4f, release tail %.4f of the whole song's\n", c.name, loudness, tail);
        EXPECT_GT(wholeRms(1.8, 3), 1.0) << "the whole song has a tail to compare";
        EXPECT_NEAR(loudness, 1.0, 0.03);
        EXPECT_NEAR(tail, 1.0, 0.2);
    }
}

// Counting where the time goes passes every message and every sample through unchanged: a song with
// program changes, notes and drums renders to the same samples with the costs counted, and the
// counts add up to a render.
// 120 bpm: channel 2 alone from 0 to 0.5 s, channel 1 alone from 3 to 3.5 s.
Bytes twoChannelSong() {
    TrackBytes t;
    t.tempo(0, 500000).event(0, {0xC0, 0}).event(0, {0xC1, 0})
        .event(0, {0x91, 64, 120}).event(768, {0x81, 64, 0})
        .event(768 * 5, {0x90, 60, 120}).event(768, {0x80, 60, 0})
        .end(768);
    return midiFile(0, 768, {t});
}

// --mute 2 leaves channel 2 silent where it plays alone, and --solo 2 leaves channel 1 silent.
TEST(RenderAudio, MuteAndSoloLeaveTheSilencedChannelsOut) {
    const std::string song = writeSong("render_mute_" + std::to_string(::getpid()) + ".mid", twoChannelSong());
    struct Case {
        const char* name;
        ChannelSet silenced;
        bool channel2Heard, channel1Heard;
    } cases[] = {
        {"all", 0, true, true},
        {"--mute 2", silencedChannelSet(0x0002, 0), false, true},
        {"--solo 2", silencedChannelSet(0, 0x0002), true, false},
    };
    for (const Case& c : cases) {
        silencedChannels.store(c.silenced);
        std::vector<int16_t> samples;
        std::string error;
        ASSERT_TRUE(renderSongSamples(song, kSoundFont, nullptr, samples, error)) << error;
        auto rms = [&](double from, double to) {
            double sum = 0;
            const size_t a = size_t(from * kRate) * 2, b = std::min(samples.size(), size_t(to * kRate) * 2);
            for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
            return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
        };
        EXPECT_EQ(rms(0.0, 0.5) > 300, c.channel2Heard) << c.name << ": " << rms(0.0, 0.5);
        EXPECT_EQ(rms(3.0, 3.5) > 300, c.channel1Heard) << c.name << ": " << rms(3.0, 3.5);
        if (!c.channel2Heard) EXPECT_LT(rms(0.0, 2.9), 2.0) << c.name;
        if (!c.channel1Heard) EXPECT_LT(rms(3.0, 3.5), 2.0) << c.name;
    }
    silencedChannels.store(0);
    std::remove(song.c_str());
}

TEST(RenderAudio, CountingTheCostsLeavesTheSoundAsItIs) {
    const std::string song = writeSong("render_costs.mid", busySong());
    std::vector<int16_t> plain, counted;
    std::string error;
    ASSERT_TRUE(renderSongSamples(song, kSoundFont, nullptr, plain, error)) << error;
    RenderCosts costs;
    ASSERT_TRUE(renderSongSound(song, kSoundFont, nullptr, [&](const int16_t* block, int frames) {
        counted.insert(counted.end(), block, block + 2 * frames);
        return true;
    }, error, -1, nullptr, &costs)) << error;
    ASSERT_EQ(counted.size(), plain.size());
    EXPECT_TRUE(counted == plain) << "the counted render sounds different";
    EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [](int16_t v) { return v != 0; }));
    EXPECT_EQ(costs.frames, int64_t(plain.size() / 2));
    EXPECT_GT(costs.soundFontLoad, 0.0);
    EXPECT_GT(costs.synthesis, 0.0);
    EXPECT_GT(costs.synthEvents, 0.0);
    for (double step : {costs.songLoad, costs.sequencing, costs.conversion, costs.handOver}) EXPECT_GE(step, 0.0);
}

// A song whose gap between two notes runs for days (a damaged length, say) is refused at once, with
// its playing time, instead of being rendered for an hour into a file no WAV header can count; a
// path that cannot be written is named. Neither leaves a file behind.
TEST(RenderAudio, RefusesASongTooLongForAWavFileAndAPathItCannotWrite) {
    TrackBytes t;
    t.tempo(0, 500000).event(0, {0xC0, 0}).event(0, {0x90, 60, 100}).event(0x0FFFFFFF, {0x80, 60, 0}).end();
    const std::string longSong = writeSong("render_days.mid", midiFile(0, 768, {t}));
    const std::string out = ::testing::TempDir() + "/render_days.wav";
    std::remove(out.c_str());
    std::string error;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(renderAudioToWav(longSong, out, kSoundFont, nullptr, error));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "refused before rendering";
    EXPECT_NE(error.find("48 h 32 min, too long for a WAV file"), std::string::npos) << error;
    std::vector<uint8_t> none;
    std::string ignored;
    EXPECT_FALSE(readWholeFile(out, none, ignored));
    EXPECT_FALSE(readWholeFile(out + ".part", none, ignored));

    const std::string song = writeSong("render_two_notes_again.mid", twoNoteSong());
    error.clear();
    EXPECT_FALSE(renderAudioToWav(song, "/nonexistent-folder/song.wav", kSoundFont, nullptr, error));
    EXPECT_NE(error.find("/nonexistent-folder/song.wav: No such file or directory"), std::string::npos) << error;
}

// The video export's sound: read in order in uneven stretches, it is the whole render's sound
// sample for sample, then silence; a song of days is read from its start at once and the stream
// stops when dropped; a render that fails is reported once and reads as silence.
TEST(SoundStreamTest, ReadsTheRenderedSoundInOrderAndStopsWhenDropped) {
    const std::string song = writeSong("stream_two_notes.mid", twoNoteSong());
    std::vector<int16_t> whole;
    std::string error;
    ASSERT_TRUE(renderSongSamples(song, kSoundFont, nullptr, whole, error)) << error;
    {
        SoundStream stream(song, kSoundFont, -1, 3000);   // a stretch shorter than the reads
        std::vector<int16_t> read;
        int64_t at = 0;
        for (int64_t count : {1, 4095, 10000, 777, 44100, 300000}) {
            std::vector<int16_t> part(size_t(2 * count));
            EXPECT_TRUE(stream.read(at, count, part.data(), error)) << error;
            read.insert(read.end(), part.begin(), part.end());
            at += count;
        }
        ASSERT_GT(read.size(), whole.size());
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), read.begin()));
        EXPECT_TRUE(std::all_of(read.begin() + long(whole.size()), read.end(), [](int16_t v) { return v == 0; }));
    }

    TrackBytes days;
    days.tempo(0, 500000).event(0, {0xC0, 0}).event(0, {0x90, 60, 100}).event(0x0FFFFFFF, {0x80, 60, 0}).end();
    const std::string longSong = writeSong("stream_days.mid", midiFile(0, 768, {days}));
    const auto started = std::chrono::steady_clock::now();
    {
        SoundStream stream(longSong, kSoundFont, -1);
        std::vector<int16_t> second(2 * kRate);
        EXPECT_TRUE(stream.read(0, kRate, second.data(), error)) << error;
        EXPECT_TRUE(std::any_of(second.begin(), second.end(), [](int16_t v) { return v != 0; }));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));

    SoundStream broken(song, "/nonexistent.sf2", -1);
    std::vector<int16_t> part(2 * 100, 1);
    error.clear();
    EXPECT_FALSE(broken.read(0, 100, part.data(), error));
    EXPECT_NE(error.find("SoundFont"), std::string::npos) << error;
    EXPECT_TRUE(std::all_of(part.begin(), part.end(), [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(broken.read(100, 100, part.data(), error));
}

}  // namespace
