/*
 * Turns the finder's requests into argument lists for the player, and the player's plain text back
 * into values. launchSong alone starts a process; the other functions work on strings and share no
 * changing state. To play, an options function supplies the first arguments and launchSong adds
 * the song's path last. For an export, exportVideoArguments builds the complete list, and
 * progressFromLine reads a line of what comes back.
 */
#include "finder/song_launch.h"

#include "platform/paths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

std::string defaultPlayerPath() {
    return executableDirectory() + "/korvane";
}

std::string songArgument(const std::string& startFolder, const std::string& songPath) {
    return startFolder + "/" + songPath;
}

SpawnResult launchSong(const std::string& player, const std::string& startFolder, const std::string& songPath,
                       const std::vector<std::string>& options) {
    std::vector<std::string> args = options;
    args.push_back(songArgument(startFolder, songPath));
    SpawnResult result = spawnProgram(player, args);
    if (result.started) {
        int pid = result.pid;
        // On POSIX systems an ended child stays a zombie until it is waited for; the detached
        // thread does so without holding up the caller. The pid is copied because result is gone
        // by then.
        std::thread([pid] { waitProgram(pid); }).detach();
    }
    return result;
}

namespace {
// A whole number of at most 9 digits.
bool digits(const std::string& text, long& value) {
    // Nine digits reach 999999999 at most, which fits even a 32-bit long, so strtol cannot
    // overflow. Signs are refused as non-digits.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::strtol(text.c_str(), nullptr, 10);
    return true;
}
}  // namespace

bool parseStartTime(const std::string& text, double& seconds, std::string& error) {
    // Starts with one empty field, so that empty text, like the end of "1:", leaves a field that
    // digits refuses.
    std::vector<std::string> fields{""};
    for (char c : text) {
        if (c == ':') fields.emplace_back();
        else if (c != ' ') fields.back() += c;
    }
    long total = 0;
    bool ok = fields.size() <= 3;
    for (size_t i = 0; ok && i < fields.size(); ++i) {
        long value = 0;
        // The first field is free in size; later ones need exactly two digits below 60. "1:30"
        // gives 1 * 60 + 30 = 90 and "1:02:03" gives 3723, while "1:5" and "1:75" are refused.
        ok = digits(fields[i], value) && (i == 0 || (fields[i].size() == 2 && value < 60));
        total = total * 60 + value;
    }
    if (!ok) {
        error = "\"" + text + "\" is not a time: write minutes and seconds, such as 1:30";
        return false;
    }
    seconds = double(total);
    return true;
}

std::vector<std::string> playFromOptions(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return {"--start", text};
}

std::vector<std::string> playAlongOptions(int channel, const std::string& port) {
    std::vector<std::string> options{"--part", std::to_string(channel)};
    if (!port.empty()) options.push_back("--midi-in=" + port);
    return options;
}

std::vector<std::string> listMidiPortsArguments() { return {"--list-midi-ports", "--plain"}; }

std::vector<std::string> portsFromPlainList(const std::string& output) {
    std::vector<std::string> ports;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        // A last line without a newline runs to the end of the output.
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) ports.push_back(line);
        start = end + 1;
    }
    return ports;
}

const std::vector<VideoSize> kVideoSizes{{1280, 720}, {1920, 1080}};

std::vector<std::string> exportVideoArguments(const std::string& out, VideoSize size, const std::string& song) {
    return {"--batch", "--export-video", out, "--size", std::to_string(size.width) + "x" + std::to_string(size.height),
            "--progress=plain", song};
}

std::string suggestedVideoPath(const std::string& folder, const std::string& songPath) {
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    std::string name = songPath.substr(songPath.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    // A leading dot starts a name, not an extension: "a/tune.mid" becomes "tune.mp4", but ".mid"
    // becomes ".mid.mp4".
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return folder + "/" + name + ".mp4";
}

double progressFromLine(const std::string& line) {
    constexpr const char* kTag = "progress ";
    if (line.compare(0, 9, kTag) != 0) return -1;
    char* end = nullptr;
    const double value = std::strtod(line.c_str() + 9, &end);
    // An end that has not moved means no number was read. isfinite is needed for "nan", which
    // would pass both range comparisons.
    if (end == line.c_str() + 9 || !std::isfinite(value) || value < 0 || value > 1) return -1;
    return value;
}
