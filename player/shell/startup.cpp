#include "player/shell/startup.h"

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/termination.h"
#include "platform/timer.h"
#include "player/assets/archive.h"
#include "player/core/player_flags.h"
#include "player/core/startup_tables.h"
#include "player/shell/display_settings.h"
#include "player/shell/gl_window.h"
#include "player/shell/main_loop.h"

#include <GL/gl.h>
#include <chrono>
#include <cstdlib>
#include <ctime>

std::string exeDirectory;
FILE* archiveStream = nullptr;
std::vector<ArchiveEntry> archiveEntries;
std::string songPath;

namespace {
constexpr const char* kVideoModeMessage = "Video mode not supported, try running CONFIG.EXE first";

// The frame drawn until frame composition is joined in: a cleared picture.
int drawClearedFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return 1;
}

void closeArchive() {
    if (archiveStream) std::fclose(archiveStream);
    archiveStream = nullptr;
}

// The animation tick, called by the timer every tickPeriod milliseconds on the timer thread.
void tickCallback() {}
}  // namespace

int runPlayer(const PlayerOptions& options) {
    setMessageBoxesShown(!options.batch);

    quitFlag.store(0);
    tickEnabled.store(0);
    raiseFlagOnTermination(&quitFlag);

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

    // The drum kit's animation state is zeroed here.

    DisplaySettings settings;
    if (!openDisplaySettings(playerSettingsLocation(exeDirectory, !options.batch), settings)) {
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
    // The music engine starts here (startMusicEngine), inserting the note tool.

    setStartViewAndLights();

    // The model catalogue is created and loaded from the archive here.

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The per-song reset runs here, then every model's textures are loaded.

    framesThisSecond = 0;
    tickPeriod.store(5);
    PeriodicTimer tickTimer;
    if (!tickTimer.start(std::chrono::milliseconds(tickPeriod.load()), tickCallback)) {
        showMessageBox("The animation timer could not be started", kShutdownErrorCaption, MessageIcon::Error);
        killGLWindow();
        closeArchive();
        return kStartupFailedStatus;
    }

    songPath = songPathFromCommandLine(joinOperands(options.operands));
    // The song is loaded here (loadSong with songPath); a failure raises quitFlag.

    tickEnabled.store(1);
    if (options.batch) printMessageToStderr("main loop running", "korvane");
    runMainLoop(drawClearedFrame);

    tickTimer.stop();
    killGLWindow();
    closeArchive();
    if (options.batch) std::printf("korvane: %ld frames\n", framesSwappedTotal);
    return 0;
}
