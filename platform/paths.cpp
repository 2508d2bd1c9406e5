/*
 * Works out folders and file paths from the location of the running executable and from the
 * environment. The data lookup builds on the executable's folder and tries two places in order,
 * while the configuration folder depends on environment variables alone. The functions only build
 * or test paths; none of them creates a folder.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <unistd.h>
#include <sys/stat.h>

std::string executableDirectory() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink adds no terminating zero, so the string is built from the returned length.
    if (n <= 0) return ".";
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For a program directly in the root, cutting at the slash would leave an empty string.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

static bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string installedDataDirectory(const std::string& exeDirectory) {
    // The ".." stays in the text and is resolved by the system when the path is used.
    return exeDirectory + "/../share/korvane";
}

bool isInstalledCopy(const std::string& exeDirectory) {
    struct stat st;
    return stat(installedDataDirectory(exeDirectory).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string findDataFile(const std::string& name) {
    std::string dir = executableDirectory();
    std::string beside = dir + "/" + name;
    if (fileExists(beside)) return beside;
    std::string shared = installedDataDirectory(dir) + "/" + name;
    if (fileExists(shared)) return shared;
    return beside;
}

std::string userConfigDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A variable that is set but empty counts as unset.
    if (xdg && *xdg) return std::string(xdg) + "/korvane";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/korvane";
}

bool folderIsWritable(const std::string& folder) {
    return access(folder.c_str(), W_OK) == 0;
}
