#include "player/shell/startup.h"

#include "platform/message_box.h"
#include "platform/paths.h"
#include "player/assets/archive.h"
#include "player/assets/model.h"
#include "player/core/drum_kit_state.h"
#include "player/core/player_flags.h"
#include "player/core/random_source.h"
#include "player/core/song_jump.h"
#include "player/core/song_loop.h"
#include "player/core/stage_reset.h"
#include "player/core/startup_tables.h"
#include "player/instruments/instrument_hooks.h"
#include "player/music/song_time_text.h"
#include "player/shell/catalogue.h"
#include "player/shell/frame.h"
#include "player/shell/gl_window.h"
#include "player/shell/lyrics_view.h"
#include "player/shell/main_loop.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

std::string exeDirectory;
FILE* archiveStream = nullptr;
std::vector<ArchiveEntry> archiveEntries;
std::string songPath;

namespace {
// The random seed of every offline render (any fixed value would do).
constexpr uint32_t kOfflineRandomSeed = 1;

void closeArchive() {
    if (archiveStream) std::fclose(archiveStream);
    archiveStream = nullptr;
}

// Set when a model file in the archive could not be parsed: start-up goes on, the main loop ends
// at its first turn, and the run ends as a failure.
bool brokenModelFound = false;

void reportBrokenModel(const char* text, const char* caption) {
    showMessageBox(text, caption, MessageIcon::Error);
    brokenModelFound = true;
    quitFlag.store(1);
}
}  // namespace

bool openStage(const PlayerOptions& options, const StageRequest& request, DisplaySettings& settings) {
    fillStartupTables();

    fadeLevel.store(1.0f);
    fadingIn.store(1);
    songEnding.store(0);
    quitRequested.store(0);
    brokenModelFound = false;

    exeDirectory = executableDirectory();
    fpsSecond = std::time(nullptr);

    std::string error;
    const std::string archivePath = findDataFile(archive_format::kArchiveName);
    if (!openArchive(archivePath, archiveStream, archiveEntries, error)) {
        showMessageBox("Cannot read the asset archive " + error, kShutdownErrorCaption, MessageIcon::Error);
        return false;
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

    if (!request.chooseSettings(settings)) {
        closeArchive();
        return false;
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
        return false;
    }
    clearGLBuffersTwice();
    // A music engine that does not start leaves no song to load: the player then ends at once.
    HRESULT music = startMusicEngine(request.makeAudio ? request.makeAudio() : nullptr);
    if (FAILED(music)) printMessageToStderr("the music engine did not start", "korvane");
    if (musicEngine && !musicEngine->audioWarning().empty())
        printMessageToStderr(musicEngine->audioWarning(), "korvane");

    setStartViewAndLights();

    std::string missingModel;
    if (!catalogueLoad.finish(archiveStream, archiveEntries, reportBrokenModel, missingModel)) {
        printMessageToStderr("missing model " + missingModel, "korvane");
        showMessageBox(kModelLoadMessage, kModelLoadCaption, MessageIcon::Error);
        closeStage();
        return false;
    }
    // A live show compiles the models' display lists after its first frame; an offline render now.
    if (request.offline)
        while (!compileDeferredLists(std::chrono::seconds(1))) {}

    // Offline renders draw the same numbers (camera cuts, steam puffs) on every run, so that two
    // renders of a song give the same frames; a live show varies from run to run.
    if (request.offline)
        seedRandom(kOfflineRandomSeed);
    else
        seedRandomFromClock();
    installInstrumentHooks();
    resetStage();
    loadCatalogueTextures(archiveStream, archiveEntries);

    framesThisSecond = 0;
    tickPeriod.store(5);
    return true;
}

bool loadShowSong(const PlayerOptions& options, double startSeconds) {
    songPath = songToPlay(joinOperands(options.operands));
    if (loadSong(songPath) != 0) {
        printMessageToStderr(lastSongError(), "korvane");
        quitFlag.store(1);
        return false;
    }
    if (!lastSongRecovery().empty()) printMessageToStderr(lastSongRecovery(), "korvane");
    showSongLyrics();
    lyricsShown.store(options.lyrics ? 1 : 0, std::memory_order_relaxed);
    // A later start: the band of that moment is on stage from the first frame; the song starts
    // there when the opening fade ends. A loop starts at its start.
    if (options.loopTo < 0) {
        cueSongStart(startSeconds);
    } else if (!cueSongLoop(options.loopFrom, options.loopTo)) {
        printMessageToStderr("the loop starts at " + formatSongTime(options.loopFrom) + ", after the song's end (" +
                                 formatSongTime(songSecondsAt(songLength.load())) + ")",
                             "korvane");
        quitFlag.store(1);
        return false;
    }
    return true;
}

bool stageHadBrokenModel() { return brokenModelFound; }

void closeStage() {
    stopMusicEngine();
    killGLWindow();
    closeArchive();
}
