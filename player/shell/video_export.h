// `korvane --export-video OUT`: the offline show written as one video file with the song's sound.
// The frames come from runShowOffline on the music clock, the sound from the same render as
// `--render-audio` (made on a thread of its own meanwhile); both start at the song's first moment
// plus --from. The main thread draws and starts each frame's read-back into one of two pixel
// buffers in turn, collecting the other one's pixels; an encoder thread converts and encodes them
// and the sound up to the same moment, while the H.264 encoder runs threads of its own.
#pragma once

#include <memory>
#include <string>

#include "platform/video_file.h"
#include "player/shell/offline_render.h"

// Opens settings.videoFile for a width x height picture before anything is rendered; null with a
// message naming the path when it cannot be written.
std::unique_ptr<VideoFileWriter> openVideoExport(const FrameRenderSettings& settings, int width, int height,
                                                 std::string& error);

// Runs the show into writer with song's sound (SoundFont soundFont) after start-up, GL context
// current. Returns the exit status: 0 (the file is in place), or 1 with a message (nothing is left).
int exportVideoOffline(const FrameRenderSettings& settings, int width, int height,
                       std::unique_ptr<VideoFileWriter> writer, const std::string& song, const std::string& soundFont);
