/*
 * Renders a song from start-up to teardown by handing openStage a callback that sets the picture
 * size and opens the output, then running either the video or the PNG renderer. The output's kind
 * is settled once from the options, and the result becomes the exit status.
 */
#include "player/shell/offline_show.h"

#include <filesystem>

#include "platform/message_box.h"
#include "player/core/player_flags.h"
#include "player/music/fluid_synth_output.h"
#include "player/shell/offline_render.h"
#include "player/shell/startup.h"
#include "player/shell/video_export.h"

int runOfflineShow(const PlayerOptions& options) {
    // Offline rendering needs no display and asks nobody anything.
    setMessageBoxesShown(false);
    const bool toVideo = !options.exportVideo.empty();
    const FrameRenderSettings render = frameRenderSettings(options);
    // Filled by the callback below, which captures it by reference; it stays null for a frame
    // render, and the choice of renderer relies on that.
    std::unique_ptr<VideoFileWriter> video;

    StageRequest request;
    request.offline = true;
    // Drawn into a window of the render's own size, with no settings program. Where it writes is
    // checked before anything is drawn.
    request.chooseSettings = [&](DisplaySettings& settings) {
        settings.fullScreen = 0;
        settings.screenWidth = toVideo ? kDefaultVideoWidth : kDefaultFrameWidth;
        settings.screenHeight = toVideo ? kDefaultVideoHeight : kDefaultFrameHeight;
        // The width option decides for both: without a positive width, the height option is
        // ignored too.
        const int width = options.width > 0 ? options.width : settings.screenWidth;
        const int height = options.width > 0 ? options.height : settings.screenHeight;
        std::string error;
        std::error_code ec;
        if (toVideo)
            video = openVideoExport(render, width, height, error);
        else
            std::filesystem::create_directories(options.renderFrames, ec);
        // ec stays clear on the video path, where a null writer marks the failure instead; a
        // folder that already exists is no error.
        if (ec) error = options.renderFrames + ": " + ec.message();
        if (!ec && (!toVideo || video)) return true;
        printMessageToStderr(error, "korvane");
        return false;
    };
    DisplaySettings settings;
    if (!openStage(options, request, settings)) return kStartupFailedStatus;

    const bool songLoaded = loadShowSong(options, options.renderFrom);
    tickEnabled.store(1);
    // A failed start outranks a quit request, and a quit raised during loading gives 0 with
    // nothing rendered; each of these still reaches closeStage.
    const int status = stageHadBrokenModel() || !songLoaded ? kStartupFailedStatus
                       : quitFlag.load() ? 0
                       : video ? exportVideoOffline(render, settings.screenWidth, settings.screenHeight,
                                                    std::move(video), songPath, chooseSoundFont(options.soundFont))
                               : renderFramesOffline(render, settings.screenWidth, settings.screenHeight);
    closeStage();
    return status;
}
