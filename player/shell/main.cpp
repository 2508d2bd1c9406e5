// korvane: the player's entry point.
#include "platform/heap.h"
#include "platform/progress_line.h"
#include "platform/termination.h"
#include "player/core/player_flags.h"
#include "player/music/dump_segment.h"
#include "player/music/render_audio.h"
#include "player/shell/command_line.h"
#include "player/shell/live_show.h"
#include "player/shell/offline_show.h"
#include "player/shell/window_show.h"

#include <cstdio>
#include <iostream>

namespace {
// Runs the show the options ask for: the MIDI port list, the segment dump, the audio render, an
// offline render (frames or video), or a show in a window (a song or a live keyboard). Returns the
// process exit status: 0 after a normal end (including SIGINT and SIGTERM), non-zero when start-up
// failed.
int runShow(const PlayerOptions& options) {
    if (options.listMidiPorts) return listMidiPortsMain(options.plain);
    if (options.dumpSegment)
        return dumpSegmentMain(songToPlay(joinOperands(options.operands)), std::cout, std::cerr);
    if (!options.renderAudio.empty())
        return renderAudioMain(songToPlay(joinOperands(options.operands)), options.renderAudio,
                               options.soundFont, options.renderFrom, options.renderTo);
    quitFlag.store(0);
    tickEnabled.store(0);
    raiseFlagOnTermination(&quitFlag);
    if (!options.renderFrames.empty() || !options.exportVideo.empty()) return runOfflineShow(options);
    return runWindowShow(options);
}
}  // namespace

int main(int argc, char** argv) {
    keepFreedHeapForReuse();
    PlayerOptions options;
    std::string error;
    if (!parsePlayerCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "korvane: %s\nTry 'korvane --help'.\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(playerUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("korvane %s\n", KORVANE_VERSION);
        return 0;
    }
    if (options.plainProgress) setProgressForm(ProgressForm::Plain);
    silencedChannels.store(silencedChannelSet(options.mutedChannels, options.soloChannels));
    return runShow(options);
}
