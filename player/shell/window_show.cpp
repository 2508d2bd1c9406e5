#include "player/shell/window_show.h"

#include <chrono>
#include <cstdio>
#include <time.h>

#include "platform/message_box.h"
#include "platform/timer.h"
#include "player/core/player_flags.h"
#include "player/core/tick.h"
#include "player/music/fluid_synth_output.h"
#include "player/music/sdl_audio_driver.h"
#include "player/shell/catalogue.h"
#include "player/shell/frame.h"
#include "player/shell/gl_window.h"
#include "player/shell/live_show.h"
#include "player/shell/main_loop.h"
#include "player/shell/startup.h"
#include "player/shell/window_procedure.h"

namespace {
constexpr const char* kMidiInputCaption = "MIDI INPUT ERROR";
constexpr const char* kPlayAlongCaption = "PLAY ALONG ERROR";

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A window show's frame state (main thread): whether the first frame is to be reported (unattended
// runs), whether it was, whether every list start-up left for later is compiled, and whether the
// renderer was warmed up with every state the show draws with.
bool reportFirstFrame = false;
bool firstFrameShown = false;
bool liveInputAnnounced = false;
bool listsCompiled = false;
bool warmedUp = false;
// A play-along, followed every frame (main thread).
LiveShow* playAlong = nullptr;
// Per frame after the first, at most this long goes to compiling the display lists that start-up
// left for later (so that the first frame comes sooner); a model drawn before compiles its own.
constexpr std::chrono::milliseconds kListCompileBudget{8};

// A window show's frame: after the first frame was swapped, says so once on standard error in an
// unattended run (with the processor time spent until then: a start-up benchmark waits for that
// line), and compiles some of the pending lists; then draws like drawFrame.
int drawWindowFrame() {
    if (framesSwappedTotal > 0) {
        if (!firstFrameShown && reportFirstFrame)
            std::fprintf(stderr, "korvane: first frame shown; CPU %.3f s (main thread %.3f s)\n",
                         cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), cpuSeconds(CLOCK_THREAD_CPUTIME_ID));
        firstFrameShown = true;
        // A live show's unattended run says when the input is taken (a scripted player waits for it).
        if (reportFirstFrame && !liveInputAnnounced && liveInputTaken.load(std::memory_order_relaxed) == 1) {
            std::fprintf(stderr, "korvane: live: taking input\n");
            liveInputAnnounced = true;
        }
        if (!listsCompiled) listsCompiled = compileDeferredLists(kListCompileBudget);
        // Once every list is compiled, the renderer prepares every state the show draws with, while
        // the show is still fading in rather than when a family first appears.
        if (listsCompiled && !warmedUp && tickEnabled.load(std::memory_order_relaxed) == 1) {
            warmUpFrameDrawing();
            warmedUp = true;
        }
    }
    if (playAlong) playAlong->followSong();
    return drawFrame();
}

// An unattended run's last lines: the frames swapped and the timer's counts (ticks run, late,
// skipped, when the first late or skipped ones came, and the last).
void printTickCounts(const PeriodicTimer& tickTimer) {
    const PeriodicTimer::Counts ticks = tickTimer.counts();
    std::printf("korvane: %ld frames\n", framesSwappedTotal);
    std::printf("korvane: %lld ticks, %lld late, %lld skipped (latest %.1f ms after its time", ticks.calls, ticks.late,
                ticks.skipped, double(ticks.latest.count()) / 1000.0);
    if (ticks.late + ticks.skipped > 0) {
        // When each came, so that a reader can tell which passages of the show lost one.
        std::printf("; late or skipped at");
        for (size_t i = 0; i < ticks.firstMissed.size(); ++i)
            std::printf("%s %.1f%s", i == 0 ? "" : ",", double(ticks.firstMissed[i].at.count()) / 1e6,
                        ticks.firstMissed[i].skipped ? " (skipped)" : "");
        if (ticks.firstMissed.size() == size_t(PeriodicTimer::kKeptMisses)) std::printf(" ...");
        std::printf(" s, the last at %.1f s after the ticks began", double(ticks.lastMissed.count()) / 1e6);
    }
    std::printf(")\n");
}
}  // namespace

int runWindowShow(const PlayerOptions& options) {
    setMessageBoxesShown(!options.batch);

    // A live show's input is opened first: one that cannot be opened is refused before the window;
    // so is a play-along whose song has no such part.
    LiveShow live;
    if (options.midiIn) {
        std::string error;
        Segment song;
        if (options.part > 0 && !readPlayAlongSong(options, song, error)) {
            showMessageBox(error, kPlayAlongCaption, MessageIcon::Error);
            return kStartupFailedStatus;
        }
        if (!live.open(options, error, options.part > 0 ? &song : nullptr)) {
            showMessageBox(error, kMidiInputCaption, MessageIcon::Error);
            return kStartupFailedStatus;
        }
    }

    StageRequest request;
    request.chooseSettings = [&](DisplaySettings& settings) {
        if (openDisplaySettings(playerSettingsLocation(exeDirectory, !options.batch), settings)) return true;
        showMessageBox(kVideoModeMessage, kShutdownErrorCaption, MessageIcon::Information);
        return false;
    };
    request.makeAudio = [&] {
        return makeSdlAudioDriver(chooseSoundFont(options.soundFont),
                                  options.midiIn ? kLiveAudioFrames : kSongAudioFrames);
    };
    DisplaySettings settings;
    if (!openStage(options, request, settings)) return kStartupFailedStatus;

    PeriodicTimer tickTimer;
    if (!tickTimer.start(std::chrono::milliseconds(tickPeriod.load()), animationTick)) {
        showMessageBox("The animation timer could not be started", kShutdownErrorCaption, MessageIcon::Error);
        closeStage();
        return kStartupFailedStatus;
    }

    bool songLoaded = true;
    playAlong = nullptr;
    if (options.midiIn && options.part == 0) {
        live.start(musicPerformance, options.batch);
    } else {
        songLoaded = loadShowSong(options, options.startSeconds);
        if (songLoaded && options.part > 0) {
            live.startPart(musicPerformance, options.batch, options.part - 1);
            playAlong = &live;
        }
    }

    tickEnabled.store(1);
    songPartAtPoint = fillBarPartAt;   // a click on the fill bar jumps there
    if (options.batch) printMessageToStderr("main loop running", "korvane");
    reportFirstFrame = options.batch;
    firstFrameShown = listsCompiled = warmedUp = liveInputAnnounced = false;
    runMainLoop(drawWindowFrame);

    tickTimer.stop();
    playAlong = nullptr;
    // What was played live is written once the show has ended (Escape, the window, a signal).
    const bool recorded = !options.midiIn || live.finish(options.batch);
    closeStage();
    if (options.batch) printTickCounts(tickTimer);
    // The show ended normally, but a song that could not be played is still a failure to the caller.
    return stageHadBrokenModel() || !songLoaded || !recorded ? kStartupFailedStatus : 0;
}
