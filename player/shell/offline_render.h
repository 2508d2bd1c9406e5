// Rendering the show offline: the song runs on the manual music clock, the animation tick runs
// every 5 ms of music-clock samples exactly as the timer would, and every 1/fps seconds of the
// song the frame is drawn and handed to a frame sink: PNG files DIR/frame-000000.png, ... here, a
// video file in video_export.h. The song starts at --from (as the live show's --start: a jump
// there, with the band and the sound of that moment chased); frame 0 is that moment, so frames and
// sound line up (without --from, the first sample of `--render-audio`'s WAV). Runs on the main thread with
// the GL context current.
#pragma once

#include <string>

// What `--render-frames DIR` or `--export-video OUT` with [--fps N] [--from S] [--to S] [--view N]
// asked for.
struct FrameRenderSettings {
    std::string folder;          // DIR of --render-frames; empty = no PNG frames
    std::string videoFile;       // OUT of --export-video; empty = no video file
    int fps = 25;                // frames per second of song time
    double from = 0;             // first frame's song time in seconds
    double to = -1;              // last song time rendered; negative = until the show ends
    int view = -1;               // camera view held for the whole show, as if picked by hand; -1 = automatic
};

// The sample of the manual clock at which tick k begins (5 ms ticks at 44.1 kHz, no drift).
long long tickStartSample(long long tick, int tickMilliseconds);

// Where the frames of an offline run go.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // What the progress line says is under way, e.g. "rendering frames".
    virtual std::string label() const = 0;
    // The frame just drawn (and finished) in the back buffer: its number from 0 and its time in seconds from
    // the first frame's moment, on the music clock. False with a message stops the run.
    virtual bool takeFrame(long frame, double time, std::string& error) = 0;
    // After the last frame; interrupted: a signal ended the run before the show's end. Says on
    // standard error what was written; false with a message when that failed.
    virtual bool finish(long frames, bool interrupted, std::string& error) = 0;
};

// Runs the show to its end (or settings.to) after start-up, instead of the timer and the main
// loop, handing each frame (width x height) to sink. Writes a progress line with the speed and
// the time left to standard error. Returns the exit status: 0, or 1 with a message.
int runShowOffline(const FrameRenderSettings& settings, int width, int height, FrameSink& sink);
// runShowOffline with the frames written as PNG files into settings.folder.
int renderFramesOffline(const FrameRenderSettings& settings, int width, int height);
