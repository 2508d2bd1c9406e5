// Writing a video file through FFmpeg's libraries: H.264 pictures (yuv420p) and AAC stereo sound
// in the container that the file name's extension names. No GL: pictures come in as BGRA rows.
// One thread at a time uses a writer.
//
// The encoders live in a library of their own, "korvane-video.so" (beside the program, or in
// ../lib/korvane/), loaded by the first VideoFileWriter::create: a run that makes no video never
// loads FFmpeg's libraries, which would cost every start-up a tenth of a second. A program that
// links video_encoders.cpp in uses it directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What the file holds.
struct VideoFormat {
    int width = 1280;            // picture size; both even (yuv420p halves the colour planes)
    int height = 720;
    int fps = 30;                // frames per second; the picture stream's time base is 1/fps
    int sampleRate = 44100;      // sound: stereo 16-bit samples at this rate
};

// The container for path's extension (.mp4, .mkv, .mov, any case; a name without one is MP4):
// FFmpeg's short format name, or false with a message naming path.
bool videoContainerForPath(const std::string& path, std::string& container, std::string& error);

// One video file being written. The data goes to PATH.part beside PATH and is renamed into place by
// finish(); a writer destroyed before that removes the partial file.
class VideoFileWriter {
public:
    // Opens the file and both encoders; null with "PATH: reason" in error when the path cannot be
    // written, the extension names no container we write, or the encoders (their library or one
    // of FFmpeg's) are missing.
    static std::unique_ptr<VideoFileWriter> create(const std::string& path, const VideoFormat& format,
                                                   std::string& error);
    // The encoder library's part of create, for a checked path and size and container's short name.
    static std::unique_ptr<VideoFileWriter> openWithEncoders(const std::string& path, const std::string& container,
                                                             const VideoFormat& format, std::string& error);
    // The operations are virtual so that a program reaches them through the writer it was given,
    // needing none of the encoder library's symbols itself.
    virtual ~VideoFileWriter();
    VideoFileWriter(const VideoFileWriter&) = delete;
    VideoFileWriter& operator=(const VideoFileWriter&) = delete;

    // Encodes one picture: BGRA rows from the bottom up (as GL reads them), shown at time
    // pts / fps seconds. pts must grow from frame to frame.
    virtual bool writePicture(const uint8_t* bgraBottomUp, int64_t pts, std::string& error);
    // Appends frames of interleaved stereo 16-bit sound; the first one sounds at time 0.
    virtual bool writeSound(const int16_t* interleavedStereo, int64_t frames, std::string& error);
    // Flushes both encoders, writes the file's index and renames it into place.
    virtual bool finish(std::string& error);
    // Sound frames written so far.
    virtual int64_t soundFramesWritten() const;

    struct State;

private:
    explicit VideoFileWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};
