#include "player/shell/startup.h"

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/termination.h"
#include "platform/timer.h"
#include "player/assets/archive.h"
#include "player/assets/model.h"
#include "player/core/player_flags.h"
#include "player/core/drum_kit_state.h"
#include "player/core/random_source.h"
#include "player/core/song_jump.h"
#include "player/core/stage_reset.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/instruments/instrument_hooks.h"
#include "player/music/fluid_synth_output.h"
#include "player/music/music_engine.h"
#include "player/music/sdl_audio_driver.h"
#include "player/shell/catalogue.h"
#include "player/shell/display_settings.h"
#include "player/shell/frame.h"
#include "player/shell/gl_window.h"
#include "player/shell/live_show.h"
#include "player/shell/main_loop.h"
#include "player/shell/video_export.h"
#include "player/shell/window_procedure.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <time.h>

std::string exeDirectory;
FILE* archiveStream = nullptr;
std::vector<ArchiveEntry> archiveEntries;
std::string songPath;

namespace {
// The random seed of every offline render (any fixed value would do).
constexpr uint32_t kOfflineRandomSeed = 1;
constexpr const char* kMidiInputCaption = "MIDI INPUT ERROR";
constexpr const char* kVideoModeMessage = "Video mode not supported, try running CONFIG.EXE first";

void closeArchive() {
    if (archiveStream) std::fclose(archiveStream);
    archiveStream = nullptr;
}

// Ends start-up after the window exists: releases what was made, in teardown order.
int failAfterWindow() {
    stopMusicEngine();
    killGLWindow();
    closeArchive();
    return kStartupFailedStatus;
}

// Set when a model file in the archive could not be parsed: start-up goes on, the main loop ends
// at its first turn, and the run ends as a failure.
bool brokenModelFound = false;

void reportBrokenModel(const char* text, const char* caption) {
    showMessageBox(text, caption, MessageIcon::Error);
    brokenModelFound = true;
    quitFlag.store(1);
}

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A live show's frame state (main thread): whether the first frame is to be reported (unattended
// runs), whether it was, whether every list start-up left for later is compiled, and whether the
// renderer was warmed up with every state the show draws with.
bool reportFirstFrame = false;
bool firstFrameShown = false;
bool liveInputAnnounced = false;
bool listsCompiled = false;
bool warmedUp = false;
// Per frame after the first, at most this long goes to compiling the display lists that start-up
// left for later (so that the first frame comes sooner); a model drawn before compiles its own.
constexpr std::chrono::milliseconds kListCompileBudget{8};

// A live show's frame: after the first frame was swapped, says so once on standard error in an
// unattended run (with the processor time spent until then: a start-up benchmark waits for that
// line), and compiles some of the pending lists; then draws like drawFrame.
int drawLiveFrame() {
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
    return drawFrame();
}
}  // namespace

int runPlayer(const PlayerOptions& options) {
    // Offline rendering (PNG frames or a video file) needs no display and asks nobody anything.
    const bool offline = !options.renderFrames.empty() || !options.exportVideo.empty();
    setMessageBoxesShown(!options.batch && !offline);

    quitFlag.store(0);
    tickEnabled.store(0);
    raiseFlagOnTermination(&quitFlag);

    // A live show's input is opened first: one that cannot be opened is refused before the window.
    LiveShow live;
    if (options.midiIn) {
        std::string error;
        if (!live.open(options, error)) {
            showMessageBox(error, kMidiInputCaption, MessageIcon::Error);
            return kStartupFailedStatus;
        }
    }

    fillStartupTables();

    fadeLevel.store(1.0f);
    fadingIn.store(1);
    songEnding.store(0);
    quitRequested.store(0);

    exeDirectory = executableDirectory();
    fpsSecond = std::time(nullptr);

    std::string error;
    const std::string archivePath = findDataFile(archive_format::kArchiveName);
    if (!openArchive(archivePath, archiveStream, archiveEntries, error)) {
        showMessageBox("Cannot read the asset archive " + error, kShutdownErrorCaption, MessageIcon::Error);
        return kStartupFailedStatus;
    }

    resetDrumKitState();
    // KORVANE_DETAIL_LEVELS=1 reads the models' coarser levels and draws them where they are small
    // on screen.
    const char* levels = std::getenv("KORVANE_DETAIL_LEVELS");
    setDetailLevelsEnabled(levels != nullptr && *levels != '\0' && std::strcmp(levels, "0") != 0);
    // The models are read and parsed meanwhile, on a thread of their own; their display lists are
    // compiled on this thread once the window's GL context exists.
    BackgroundCatalogueLoad catalogueLoad;
    catalogueLoad.start(archivePath, archiveEntries);

    // Offline rendering draws into a window of its own size and asks no settings program. Where
    // it writes is checked before anything is drawn.
    DisplaySettings settings;
    std::unique_ptr<VideoFileWriter> video;
    if (offline) {
        const bool toVideo = !options.exportVideo.empty();
        settings.fullScreen = 0;
        settings.screenWidth = options.width > 0 ? options.width : toVideo ? kDefaultVideoWidth : kDefaultFrameWidth;
        settings.screenHeight = options.width > 0 ? options.height : toVideo ? kDefaultVideoHeight : kDefaultFrameHeight;
        std::error_code ec;
        if (toVideo)
            video = openVideoExport(frameRenderSettings(options), settings.screenWidth, settings.screenHeight, error);
        else
            std::filesystem::create_directories(options.renderFrames, ec);
        if (ec) error = options.renderFrames + ": " + ec.message();
        if (ec || (toVideo && !video)) {
            printMessageToStderr(error, "korvane");
            closeArchive();
            return kStartupFailedStatus;
        }
    } else if (!openDisplaySettings(playerSettingsLocation(exeDirectory, !options.batch), settings)) {
        showMessageBox(kVideoModeMessage, kShutdownErrorCaption, MessageIcon::Information);
        closeArchive();
        return kStartupFailedStatus;
    }
    if (options.fullScreen >= 0) settings.fullScreen = static_cast<uint8_t>(options.fullScreen);
    if (options.width > 0) {
        settings.screenWidth = options.width;
        settings.screenHeight = options.height;
    }
    if (!createGLWindow("Korvane", settings.screenWidth, settings.screenHeight, settings.colourBits,
                        settings.refreshRate, settings.fullScreen == 1, archiveStream, archiveEntries)) {
        showMessageBox(kVideoModeMessage, kShutdownErrorCaption, MessageIcon::Information);
        closeArchive();
        return kStartupFailedStatus;
    }
    clearGLBuffersTwice();
    // A music engine that does not start leaves no song to load: the player then ends at once.
    HRESULT music = startMusicEngine(offline ? nullptr
                                             : makeSdlAudioDriver(chooseSoundFont(options.soundFont),
                                                                  options.midiIn ? kLiveAudioFrames : kSongAudioFrames));
    if (FAILED(music)) printMessageToStderr("the music engine did not start", "korvane");
    if (musicEngine && !musicEngine->audioWarning().empty())
        printMessageToStderr(musicEngine->audioWarning(), "korvane");

    setStartViewAndLights();

    std::string missingModel;
    if (!catalogueLoad.finish(archiveStream, archiveEntries, reportBrokenModel, missingModel)) {
        printMessageToStderr("missing model " + missingModel, "korvane");
        showMessageBox(kModelLoadMessage, kModelLoadCaption, MessageIcon::Error);
        return failAfterWindow();
    }
    // A live show compiles the models' display lists after its first frame; an offline render now.
    if (offline)
        while (!compileDeferredLists(std::chrono::seconds(1))) {}

    // Offline renders draw the same numbers (camera cuts, steam puffs) on every run, so that two
    // renders of a song give the same frames; a live show varies from run to run.
    if (offline)
        seedRandom(kOfflineRandomSeed);
    else
        seedRandomFromClock();
    installInstrumentHooks();
    resetStage();
    loadCatalogueTextures(archiveStream, archiveEntries);

    framesThisSecond = 0;
    tickPeriod.store(5);
    PeriodicTimer tickTimer;
    if (!offline && !tickTimer.start(std::chrono::milliseconds(tickPeriod.load()), animationTick)) {
        showMessageBox("The animation timer could not be started", kShutdownErrorCaption, MessageIcon::Error);
        return failAfterWindow();
    }

    bool songFailed = false;
    if (options.midiIn) {
        live.start(musicPerformance, options.batch);
    } else {
        songPath = songToPlay(joinOperands(options.operands));
        songFailed = loadSong(songPath) != 0;
    }
    if (songFailed) {
        printMessageToStderr(lastSongError(), "korvane");
        quitFlag.store(1);
    } else if (!lastSongRecovery().empty()) {
        printMessageToStderr(lastSongRecovery(), "korvane");
    }
    // A later start: the band of that moment is on stage from the first frame; the song starts
    // there when the opening fade ends.
    if (!songFailed) cueSongStart(offline ? options.renderFrom : options.startSeconds);

    tickEnabled.store(1);
    if (offline) {
        // The song's clock, the ticks and the frames all run here, on the main thread.
        const FrameRenderSettings render = frameRenderSettings(options);
        // A song that cannot be played leaves nothing to render: that is a failure here.
        const int status = brokenModelFound || songFailed ? kStartupFailedStatus
                           : quitFlag.load() ? 0
                           : video ? exportVideoOffline(render, settings.screenWidth, settings.screenHeight,
                                                        std::move(video), songPath, chooseSoundFont(options.soundFont))
                                   : renderFramesOffline(render, settings.screenWidth, settings.screenHeight);
        stopMusicEngine();
        killGLWindow();
        closeArchive();
        return status;
    }
    songPartAtPoint = fillBarPartAt;   // a click on the fill bar jumps there
    if (options.batch) printMessageToStderr("main loop running", "korvane");
    reportFirstFrame = options.batch;
    firstFrameShown = listsCompiled = warmedUp = liveInputAnnounced = false;
    runMainLoop(drawLiveFrame);

    tickTimer.stop();
    // What was played live is written once the show has ended (Escape, the window, a signal).
    const bool recorded = !options.midiIn || live.finish(options.record, options.batch);
    stopMusicEngine();
    killGLWindow();
    closeArchive();
    if (options.batch) {
        const PeriodicTimer::Counts ticks = tickTimer.counts();
        std::printf("korvane: %ld frames\n", framesSwappedTotal);
        std::printf("korvane: %lld ticks, %lld late, %lld skipped (latest %.1f ms after its time", ticks.calls,
                    ticks.late, ticks.skipped, double(ticks.latest.count()) / 1000.0);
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
    // The show ended normally, but a song that could not be played is still a failure to the caller.
    return brokenModelFound || songFailed || !recorded ? kStartupFailedStatus : 0;
}
