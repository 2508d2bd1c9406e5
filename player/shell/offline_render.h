// Rendering the show offline: the song runs on the manual music clock, the animation tick runs
// every 5 ms of music-clock samples exactly as the timer would, and every 1/fps seconds of the
// song the frame is drawn and written as DIR/frame-000000.png, frame-000001.png, ...
// Frame 0 is the song's first moment (the first sample of `--render-audio`'s WAV) plus --from,
// so frames and sound line up. Runs on the main thread with the GL context current.
#pragma once

#include <string>

// What `--render-frames DIR [--fps N] [--size WxH] [--from S] [--to S]` asked for.
struct FrameRenderSettings {
    std::string folder;          // DIR; empty = no offline rendering
    int fps = 25;                // frames per second of song time
    double from = 0;             // first frame's song time in seconds
    double to = -1;              // last song time rendered; negative = until the show ends
    int view = -1;               // camera view held for the whole show, as if picked by hand; -1 = automatic
};

// The sample of the manual clock at which tick k begins (5 ms ticks at 44.1 kHz, no drift).
long long tickStartSample(long long tick, int tickMilliseconds);

// Runs the show to its end (or settings.to) after start-up, instead of the timer and the main
// loop; width x height is the picture size. Writes a progress line to standard error. Returns the
// exit status: 0, or 1 with a message when a frame cannot be written.
int renderFramesOffline(const FrameRenderSettings& settings, int width, int height);
