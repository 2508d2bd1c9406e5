// The video file writer: what it writes reads back with the same streams, sizes and times in each
// container, a picture change and a sound onset at the same moment stay together, and paths it
// cannot write are refused with nothing left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "platform/video_file.h"
#include "tests/platform/video_reader.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 64, kHeight = 48, kFps = 10, kRate = 44100;
constexpr int kFrames = 20;          // two seconds
constexpr int kChangeFrame = 12;     // pictures turn white and the sound starts at 1.2 s

// Writes kFrames pictures, black then white from kChangeFrame on, and silence then a loud tone
// from the same moment, into path.
bool writeStepVideo(const std::string& path, std::string& error) {
    VideoFormat format;
    format.width = kWidth;
    format.height = kHeight;
    format.fps = kFps;
    std::unique_ptr<VideoFileWriter> writer = VideoFileWriter::create(path, format, error);
    if (!writer) return false;
    std::vector<uint8_t> black(size_t(kWidth) * kHeight * 4, 0), white(black.size(), 255);
    const int samplesPerFrame = kRate / kFps;
    std::vector<int16_t> silence(size_t(2 * samplesPerFrame), 0), tone(silence.size());
    for (int i = 0; i < samplesPerFrame; ++i)
        tone[size_t(2 * i)] = tone[size_t(2 * i + 1)] = int16_t(20000 * std::sin(2 * M_PI * 440 * i / kRate));
    for (int frame = 0; frame < kFrames; ++frame) {
        const bool on = frame >= kChangeFrame;
        if (!writer->writePicture(on ? white.data() : black.data(), frame, error)) return false;
        if (!writer->writeSound(on ? tone.data() : silence.data(), samplesPerFrame, error)) return false;
    }
    return writer->finish(error);
}

TEST(VideoFileWriter, EachContainerReadsBackWithBothStreamsInStep) {
    // Matroska cannot mark the AAC encoder's lead-in (1024 samples) as skipped: there the sound
    // begins with it at 0 and the pictures at its end, still in step with the sound.
    const std::pair<const char*, double> containers[] = {{".mp4", 0}, {".mkv", 1024.0 / kRate}, {".mov", 0}};
    for (auto [ext, start] : containers) {
        SCOPED_TRACE(ext);
        const std::string path = scratch("video_file_test") + ext;
        std::string error;
        ASSERT_TRUE(writeStepVideo(path, error)) << error;
        EXPECT_FALSE(fs::exists(path + ".part"));
        const DecodedVideo video = readVideo(path, true);
        ASSERT_EQ(video.error, "");
        EXPECT_EQ(video.pictureStreams, 1);
        EXPECT_EQ(video.pictureCodec, "h264");
        EXPECT_EQ(video.pixelFormat, "yuv420p");
        EXPECT_EQ(video.width, kWidth);
        EXPECT_EQ(video.height, kHeight);
        EXPECT_NEAR(video.fps, kFps, 0.01);
        EXPECT_EQ(video.soundStreams, 1);
        EXPECT_EQ(video.soundCodec, "aac");
        EXPECT_EQ(video.channels, 2);
        EXPECT_EQ(video.sampleRate, kRate);

        // Both start at 0 and last as long as the pictures, to within a frame.
        ASSERT_EQ(video.pictureTimes.size(), size_t(kFrames));
        EXPECT_NEAR(video.pictureTimes.front(), start, 0.001);
        EXPECT_NEAR(video.pictureTimes.back(), start + double(kFrames - 1) / kFps, 0.001);
        EXPECT_NEAR(video.soundStart, 0, 0.001);
        EXPECT_NEAR(video.soundSeconds() - start, double(kFrames) / kFps, 1.0 / kFps);

        // The first white picture and the sound's onset are the same moment.
        size_t white = 0;
        while (white < video.pictures.size() &&
               std::accumulate(video.pictures[white].begin(), video.pictures[white].end(), 0L) <
                   long(video.pictures[white].size()) * 128)
            ++white;
        ASSERT_LT(white, video.pictures.size());
        const double pictureChange = video.pictureTimes[white];
        const double onset = video.soundStart + soundOnset(video.sound, kRate, 0.3f);
        EXPECT_NEAR(pictureChange, start + double(kChangeFrame) / kFps, 0.001);
        EXPECT_NEAR(onset, pictureChange, 0.002) << "the sound's onset, within 2 ms";
        fs::remove(path);
    }
}

TEST(VideoFileWriter, RefusesWhatItCannotWriteAndLeavesNothing) {
    const std::string dir = scratch("video_file_refusals");
    fs::remove_all(dir);
    fs::create_directories(dir + "/folder.mp4");
    const std::string plainFile = dir + "/plain";
    std::FILE* f = std::fopen(plainFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    struct Case {
        std::string path;
        int width, height;
        const char* says;          // a part of the message
    };
    const Case cases[] = {
        {dir + "/missing/out.mp4", 64, 48, "cannot write"},
        {plainFile + "/out.mp4", 64, 48, "cannot write"},       // a file where a folder should be
        {dir + "/folder.mp4", 64, 48, "folder"},
        {dir + "/out.avi", 64, 48, ".mp4, .mkv or .mov"},
        {dir + "/odd.mp4", 63, 48, "even"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        VideoFormat format;
        format.width = c.width;
        format.height = c.height;
        std::string error;
        EXPECT_EQ(VideoFileWriter::create(c.path, format, error), nullptr);
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // Only what the test made is there.
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder.mp4", "plain"}));

    // A writer dropped before finish() removes its partial file.
    {
        VideoFormat format;
        format.width = 64;
        format.height = 48;
        std::string error;
        auto writer = VideoFileWriter::create(dir + "/dropped.mkv", format, error);
        ASSERT_NE(writer, nullptr) << error;
        std::vector<uint8_t> black(64 * 48 * 4, 0);
        ASSERT_TRUE(writer->writePicture(black.data(), 0, error)) << error;
        EXPECT_TRUE(fs::exists(dir + "/dropped.mkv.part"));
    }
    EXPECT_FALSE(fs::exists(dir + "/dropped.mkv.part"));
    EXPECT_FALSE(fs::exists(dir + "/dropped.mkv"));
    fs::remove_all(dir);
}

TEST(VideoFileWriter, ContainerFollowsTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.mp4", "mp4"}, {"a.MP4", "mp4"}, {"show", "mp4"}, {"dir.d/show", "mp4"},
        {"a.mkv", "matroska"}, {"a.Mov", "mov"}, {"a.avi", nullptr}, {"a.mp4.txt", nullptr}, {"a.", nullptr},
    };
    for (auto [path, container] : cases) {
        std::string got, error;
        const bool ok = videoContainerForPath(path, got, error);
        EXPECT_EQ(ok, container != nullptr) << path;
        if (container) EXPECT_EQ(got, container) << path;
        else EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

}  // namespace
