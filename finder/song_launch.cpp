#include "finder/song_launch.h"

#include "platform/paths.h"

#include <thread>

std::string defaultPlayerPath() {
    return executableDirectory() + "/korvane";
}

SpawnResult launchSong(const std::string& player, const std::string& startFolder,
                       const std::string& songPath) {
    SpawnResult result = spawnProgram(player, {startFolder + "/" + songPath});
    if (result.started) {
        int pid = result.pid;
        std::thread([pid] { waitProgram(pid); }).detach();
    }
    return result;
}
