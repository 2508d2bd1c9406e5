// `korvane --export-video`: its options, the file it writes read back against `--render-frames` and
// `--render-audio` for the same song times, and the paths it refuses before rendering anything;
// and the frame in which a hit lands against the moment its sound begins.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <csignal>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "player/music/render_audio.h"
#include "player/shell/command_line.h"
#include "tests/platform/video_reader.h"
#include "tools/compose/midi_writer.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = KORVANE_BIN_DIR;
const std::string kSmallSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct ProgramRun {
    int status;
    std::string errors;   // standard error
};

// Runs korvane (or another copy of it) with args, standard error kept; shellSetUp runs in the
// shell first (limits, signal dispositions the program inherits).
ProgramRun runKorvane(const std::vector<std::string>& args, const std::string& program = kBin + "/korvane",
                      const std::string& shellSetUp = "") {
    const std::string errFile = scratch("video_export_test.err");
    std::string command = shellSetUp + "exec '" + program + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    SpawnResult run = spawnProgram("/bin/sh", {"-c", command + " 2>'" + errFile + "'"});
    EXPECT_TRUE(run.started) << run.error;
    ProgramRun result{waitProgram(run.pid), ""};
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    result.errors = text.str();
    return result;
}

// An empty scratch folder of this name, made anew.
std::string freshFolder(const std::string& name) {
    const std::string dir = scratch(name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(VideoExportOptions, AreReadWithTheVideoDefaultsAndBadNamesRefused) {
    const char* argv[] = {"korvane", "--export-video", "show.MKV", "--from", "2", "--view", "3", "s.MID"};
    PlayerOptions options;
    std::string error;
    ASSERT_TRUE(parsePlayerCommandLine(8, argv, options, error)) << error;
    FrameRenderSettings s = frameRenderSettings(options);
    EXPECT_EQ(s.videoFile, "show.MKV");
    EXPECT_EQ(s.folder, "");
    EXPECT_EQ(s.fps, 30);
    EXPECT_DOUBLE_EQ(s.from, 2);
    EXPECT_EQ(s.view, 3);

    const std::vector<std::vector<const char*>> bad = {
        {"--export-video", "show.avi"},
        {"--export-video", ""},
        {"--export-video", "a.mp4", "--render-frames", "dir"},
    };
    for (const auto& args : bad) {
        std::vector<const char*> line = {"korvane"};
        line.insert(line.end(), args.begin(), args.end());
        PlayerOptions o;
        error.clear();
        EXPECT_FALSE(parsePlayerCommandLine(int(line.size()), line.data(), o, error)) << args[1];
        EXPECT_NE(error, "");
    }
}

// Reads a PNG: RGB rows from the top.
std::vector<uint8_t> readPngRgb(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    return rgb;
}

// The 16-bit samples of a WAV file written by --render-audio (44-byte header), as floats.
std::vector<float> readWavSamples(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(path, bytes, error) || bytes.size() < 44) return {};
    std::vector<float> samples;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        samples.push_back(float(int16_t(uint16_t(bytes[at] | bytes[at + 1] << 8))) / 32768.0f);
    return samples;
}

TEST(VideoExport, TheFileHoldsTheRenderedFramesAndSoundOfTheSameSongTimes) {
    const std::string dir = freshFolder("video_export_test");
    const std::string song = kBin + "/test_piano.mid";
    const std::vector<std::string> span = {"--fps", "10", "--size", "160x120", "--from", "0.5", "--to", "2.5",
                                           "--soundfont", kSmallSoundFont, "--view", "1"};
    auto withSpan = [&](std::vector<std::string> args) {
        args.insert(args.end() - 1, span.begin(), span.end());
        return args;
    };
    const ProgramRun exported = runKorvane(withSpan({"--export-video", dir + "/show.mp4", song}));
    ASSERT_EQ(exported.status, 0) << exported.errors;
    ASSERT_EQ(runKorvane(withSpan({"--render-frames", dir + "/frames", song})).status, 0);

    const DecodedVideo video = readVideo(dir + "/show.mp4", true);
    ASSERT_EQ(video.error, "");
    EXPECT_EQ(video.pictureStreams, 1);
    EXPECT_EQ(video.pictureCodec, "h264");
    EXPECT_EQ(video.pixelFormat, "yuv420p");
    EXPECT_EQ(video.width, 160);
    EXPECT_EQ(video.height, 120);
    EXPECT_NEAR(video.fps, 10, 0.01);
    EXPECT_EQ(video.soundStreams, 1);
    EXPECT_EQ(video.soundCodec, "aac");
    EXPECT_EQ(video.channels, 2);
    EXPECT_EQ(video.sampleRate, 44100);
    // Song times 0.5, 0.6 ... 2.5: 21 frames from time 0, and as much sound.
    ASSERT_EQ(video.pictureTimes.size(), 21u);
    EXPECT_NEAR(video.pictureTimes.front(), 0, 1e-6);
    EXPECT_NEAR(video.pictureTimes.back(), 2.0, 1e-6);
    EXPECT_NEAR(video.soundStart, 0, 1e-6);
    EXPECT_NEAR(video.soundSeconds(), 2.1, 0.1);

    // A frame is the PNG of the same moment, to within the codec's loss.
    for (int frame : {0, 10, 20}) {
        char name[32];
        std::snprintf(name, sizeof name, "/frames/frame-%06d.png", frame);
        const std::vector<uint8_t> png = readPngRgb(dir + name);
        ASSERT_EQ(png.size(), video.pictures[size_t(frame)].size()) << name;
        double difference = 0;
        for (size_t i = 0; i < png.size(); ++i) difference += std::abs(int(png[i]) - int(video.pictures[size_t(frame)][i]));
        EXPECT_LT(difference / double(png.size()), 6.0) << name;
    }

    // The sound is the song's sound started at 0.5 s (as a jump there starts it: the programs and
    // controllers of that moment chased, notes begun before it not sounded), sample for sample to
    // within the codec's loss: a shift of a few samples would leave a far larger difference on the
    // piano's tones.
    std::vector<float> wav;
    std::string renderError;
    ASSERT_TRUE(renderSongSound(song, kSmallSoundFont, nullptr, [&](const int16_t* block, int frames) {
        for (int i = 0; i < 2 * frames; ++i) wav.push_back(block[i] / 32768.0f);
        return true;
    }, renderError, -1, nullptr, nullptr, 0.5)) << renderError;
    const size_t offset = 0;
    ASSERT_GT(wav.size(), offset + video.sound.size());
    double signal = 0, error = 0;
    for (size_t i = 0; i < video.sound.size(); ++i) {
        signal += double(wav[offset + i]) * wav[offset + i];
        error += double(wav[offset + i] - video.sound[i]) * (wav[offset + i] - video.sound[i]);
    }
    ASSERT_GT(signal, 0);
    EXPECT_LT(std::sqrt(error / signal), 0.2);
    fs::remove_all(dir);
}

// Pixels (channel values) that differ by more than a clear step between two pictures.
long changedValues(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    long changed = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) changed += std::abs(int(a[i]) - int(b[i])) > 40;
    return changed;
}

TEST(VideoExport, AHitIsSeenAndHeardTogether) {
    const std::string dir = freshFolder("video_export_hit");
    // Eight piano keys struck at once at 1.0 s (120 beats a minute) and held half a second.
    MidiSong song;
    song.tracks.resize(2);
    song.tracks[0].tempo(0, 120);
    song.tracks[1].programChange(0, 0, 0);
    for (int key : {48, 52, 55, 60, 64, 67, 72, 76}) song.tracks[1].note(960, 480, 0, key, 127);
    const std::vector<uint8_t> bytes = serialiseMidi(song);
    std::string error;
    ASSERT_TRUE(writeWholeFile(dir + "/hit.mid", bytes.data(), bytes.size(), error)) << error;
    const ProgramRun run = runKorvane({"--export-video", dir + "/hit.mp4", "--size", "320x240", "--fps", "30", "--to",
                                       "1.3", "--view", "2", "--soundfont", kSmallSoundFont, dir + "/hit.mid"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const DecodedVideo video = readVideo(dir + "/hit.mp4", true);
    ASSERT_EQ(video.error, "");
    ASSERT_EQ(video.pictures.size(), 40u);

    const double onset = video.soundStart + soundOnset(video.sound, video.sampleRate, 0.05f);
    EXPECT_NEAR(onset, 1.0, 0.010) << "the sound of the hit, in the file";
    // The picture changes most where the keys go down: the largest step between two frames after 0.5 s.
    size_t hit = 16;
    long largest = 0;
    for (size_t i = 16; i < video.pictures.size(); ++i) {
        const long changed = changedValues(video.pictures[i], video.pictures[i - 1]);
        if (changed > largest) largest = changed, hit = i;
    }
    const double seen = video.pictureTimes[hit];
    // The keys go down with their sound: the first frame at or after the onset shows them (the
    // onset is found a few milliseconds into the sound's attack).
    EXPECT_GE(seen, onset - 0.010) << "frame " << hit;
    EXPECT_LE(seen, onset + 1.0 / 30 + 0.010) << "frame " << hit;
    fs::remove_all(dir);
}

// The moment a piano key reaches the bottom, or a stick or mallet its drum, bar or bell, against
// the moment its sound begins, in offline renders at 200 frames a second (one frame a tick) and
// the rendered sound.
TEST(SightAndSound, KeysSticksAndMalletsAreSeenWithinTenMillisecondsOfTheirSound) {
    const std::string dir = freshFolder("sight_and_sound");
    struct Case { const char* name; int channel, program, key; const char* view; } cases[] = {
        {"piano", 0, 0, 60, "3"},   // close to the keyboard
        {"snare", 9, 0, 38, "2"},
        {"xylophone", 0, 13, 72, "2"},
        {"timpani", 0, 47, 48, "2"},
        {"tubular bells", 0, 14, 67, "1"},
    };
    for (const Case& c : cases) {
        // The one note at 1.0 s (120 beats a minute), in silence.
        MidiSong song;
        song.tracks.resize(2);
        song.tracks[0].tempo(0, 120);
        song.tracks[1].programChange(0, c.channel, c.program);
        song.tracks[1].note(960, 240, c.channel, c.key, 110);
        const std::vector<uint8_t> bytes = serialiseMidi(song);
        const std::string mid = dir + "/" + c.name + ".mid";
        std::string error;
        ASSERT_TRUE(writeWholeFile(mid, bytes.data(), bytes.size(), error)) << error;
        const ProgramRun frames = runKorvane({"--render-frames", dir + "/" + c.name, "--fps", "200", "--size", "320x240",
                                             "--from", "0.9", "--to", "1.1", "--view", c.view, mid});
        ASSERT_EQ(frames.status, 0) << frames.errors;
        ASSERT_EQ(runKorvane({"--render-audio", dir + "/" + c.name + ".wav", "--soundfont", kSmallSoundFont, mid}).status, 0);

        // The frame of contact: where the picture jumps (the key drops, the drum head dips and the
        // stick turns back); the stick's approach before it moves far less from frame to frame.
        // The first frame is not compared: the floor shadows follow the instruments drawn in the
        // frame before, so the first frame has none.
        std::vector<uint8_t> previous = readPngRgb(dir + "/" + c.name + "/frame-000001.png");
        ASSERT_FALSE(previous.empty()) << c.name;
        int contact = -1;
        long largest = 0;
        for (int f = 2; f <= 40; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%06d.png", f);
            const std::vector<uint8_t> picture = readPngRgb(dir + "/" + c.name + name);
            ASSERT_FALSE(picture.empty()) << c.name << name;
            const long changed = changedValues(picture, previous);
            if (changed > largest) largest = changed, contact = f;
            previous = picture;
        }
        const double seen = 0.9 + contact / 200.0;
        const double heard = soundOnset(readWavSamples(dir + "/" + c.name + ".wav"), 44100, 0.01f);
        ASSERT_GT(heard, 0.9) << c.name;
        EXPECT_NEAR(seen, heard, 0.010) << c.name << ": frame " << contact << " (" << largest << " values changed)";
        std::printf("%s: contact seen at %.4f s, sound begins at %.4f s (%+.1f ms)\n", c.name, seen, heard,
                    (seen - heard) * 1000);
    }
    fs::remove_all(dir);
}

TEST(VideoExport, ASignalEndsTheExportWithAPlayableFile) {
    const std::string dir = freshFolder("video_export_signal");
    const std::string errFile = dir + "/err";
    SpawnResult run = spawnProgram("/bin/sh", {"-c", "exec '" + kBin + "/korvane' --export-video '" + dir +
                                                         "/show.mkv' --size 160x120 --fps 5 --soundfont " +
                                                         kSmallSoundFont + " '" + kBin + "/rocky_1.mid' 2>'" + errFile + "'"});
    ASSERT_TRUE(run.started) << run.error;
    // Interrupted once the first frames are out.
    std::string errors;
    for (int wait = 0; wait < 600 && errors.find("exporting") == std::string::npos; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<uint8_t> bytes;
        readWholeFile(errFile, bytes, errors);
        errors.assign(bytes.begin(), bytes.end());
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(run.pid, SIGINT);
    EXPECT_EQ(waitProgram(run.pid), 0);
    std::vector<uint8_t> bytes;
    readWholeFile(errFile, bytes, errors);
    errors.assign(bytes.begin(), bytes.end());
    EXPECT_NE(errors.find("stopped early"), std::string::npos) << errors;
    const DecodedVideo video = readVideo(dir + "/show.mkv", false);
    ASSERT_EQ(video.error, "") << errors;
    ASSERT_GT(video.pictureTimes.size(), 0u);
    EXPECT_LT(video.pictureTimes.size(), 5u * 60) << "ended well before the song's end";
    const double pictures = video.pictureTimes.back() + 1.0 / 5;
    EXPECT_NEAR(video.soundSeconds(), pictures, 1.0 / 5);
    EXPECT_FALSE(fs::exists(dir + "/show.mkv.part"));
    fs::remove_all(dir);
}

TEST(VideoExport, PathsThatCannotBeWrittenAreRefusedBeforeRendering) {
    const std::string dir = freshFolder("video_export_refusals");
    struct Case {
        std::string path;
        int status;            // 2: a usage error; 1: start-up failed
    };
    const Case cases[] = {
        {dir + "/missing/show.mp4", 1},
        {dir + "/show.avi", 2},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runKorvane({"--export-video", c.path, "--size", "160x120", kBin + "/test_piano.mid"});
        EXPECT_EQ(run.status, c.status) << c.path;
        EXPECT_NE(run.errors.find(c.path), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("exporting"), std::string::npos) << "nothing rendered: " << run.errors;
    }
    EXPECT_TRUE(fs::is_empty(dir));
    fs::remove_all(dir);
}

// A player whose encoder library is not beside it (nor in ../lib/korvane/) refuses a video with a
// message naming the library, before rendering anything; it still plays and renders frames.
TEST(VideoExport, WithoutItsEncoderLibraryThePlayerRefusesAVideoBeforeRendering) {
    const std::string dir = scratch("video_export_no_encoders");
    fs::remove_all(dir);
    fs::create_directories(dir + "/bin");
    fs::copy_file(kBin + "/korvane", dir + "/bin/korvane");
    fs::create_symlink(kBin + "/Korvane.ZRC", dir + "/bin/Korvane.ZRC");
    const std::string out = dir + "/show.mp4";
    const ProgramRun run =
        runKorvane({"--export-video", out, "--size", "160x120", kBin + "/test_piano.mid"}, dir + "/bin/korvane");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(out + ": the video encoders could not be loaded (korvane-video.so"), std::string::npos)
        << run.errors;
    EXPECT_EQ(run.errors.find("exporting"), std::string::npos) << "nothing rendered: " << run.errors;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".part"));
    fs::remove_all(dir);
}

// A file that cannot grow any further (a full disk; here a file-size limit, with the signal it
// raises ignored so that the write itself fails) ends the export with a message naming the file,
// a non-zero exit and no partial file left behind.
TEST(VideoExport, AWriteThatFailsMidwayEndsTheExportAndRemovesThePartialFile) {
    const std::string dir = freshFolder("video_export_full");
    const std::string out = dir + "/show.mp4";
    const ProgramRun run = runKorvane({"--export-video", out, "--size", "320x240", "--to", "6", "--soundfont",
                                       kSmallSoundFont, kBin + "/test_piano.mid"},
                                      kBin + "/korvane", "trap '' XFSZ; ulimit -f 100; ");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(out + ": writing failed"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("removed"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".part"));
    fs::remove_all(dir);
}

}  // namespace
