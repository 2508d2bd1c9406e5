// A song's sound rendered offline on a thread of its own, a bounded stretch ahead of the one reader
// that takes it in order (the video export's encoder): the memory it holds stays the same for a
// song of any length, and the reader never waits for more than the stretch it asks for.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SoundStream {
public:
    // Starts rendering song with soundFont (see renderSongSound) from fromSeconds of the song on:
    // at most maxFrames frames (-1: the whole song and its tail), never more than aheadFrames
    // beyond what the reader has asked for.
    SoundStream(const std::string& song, const std::string& soundFont, int64_t maxFrames,
                int64_t aheadFrames = 10 * 44100, double fromSeconds = 0);
    // Stops the render where it is and waits for its thread.
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Reader: copies frames [from, from + count) of interleaved stereo into out, waiting until they
    // are rendered; frames past the sound's end are silence. from never goes back: frames before
    // it may be gone. Returns false once, on the first read after the render failed, with the
    // reason in error (the sound is silence from then on).
    bool read(int64_t from, int64_t count, int16_t* out, std::string& error);

private:
    void render(const std::string& song, const std::string& soundFont, int64_t maxFrames, double fromSeconds);

    const int64_t ahead_;
    std::mutex mutex_;                 // guards the fields below
    std::condition_variable changed_;
    std::vector<int16_t> samples_;     // render thread appends; the reader drops what it has passed
    int64_t first_ = 0;                // the frame samples_ starts at
    int64_t wanted_ = 0;               // reader: the frame it will ask for up to next
    bool ended_ = false;               // render thread: no more frames come
    bool stopping_ = false;            // destructor: stop rendering
    std::string error_;                // render thread: why the render failed
    bool errorTold_ = false;           // reader: the failure was reported
    std::thread thread_;
};
