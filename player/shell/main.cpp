// korvane: the player's entry point.
#include "platform/heap.h"
#include "player/shell/command_line.h"
#include "player/shell/live_show.h"
#include "player/shell/startup.h"
#include "player/music/dump_segment.h"
#include "player/music/render_audio.h"

#include <cstdio>
#include <iostream>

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
    if (options.listMidiPorts) return listMidiPortsMain();
    if (options.dumpSegment)
        return dumpSegmentMain(songToPlay(joinOperands(options.operands)), std::cout, std::cerr);
    if (!options.renderAudio.empty())
        return renderAudioMain(songToPlay(joinOperands(options.operands)), options.renderAudio,
                               options.soundFont);
    return runPlayer(options);
}
