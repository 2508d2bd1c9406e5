// korvane-config: writes the player's display settings, from a dialog or from its options.
#include "platform/files.h"
#include "platform/paths.h"
#include "player/shell/config/config_options.h"
#include "player/shell/config/settings_dialog.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// A display the dialog can be shown on (not Qt's offscreen or minimal platforms).
bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Matches by prefix, so a platform name followed by parameters, such as "offscreen:...", is
    // ruled out too.
    if (platform && (std::strncmp(platform, "offscreen", 9) == 0 || std::strncmp(platform, "minimal", 7) == 0))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 && *x11) || (wayland && *wayland);
}

// The settings now in path, or the defaults.
SettingsRecord presentRecord(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string ignored;
    // A file that cannot be read is not an error here: it yields the default record, so a first
    // run can start without one.
    if (!readWholeFile(path, bytes, ignored)) return SettingsRecord{};
    return decodeSettingsRecord(bytes);
}

// The result is the process's exit status: 0 when written, 1 when writing failed. Status 2 is kept
// for bad usage or a missing display.
int write(const std::string& path, const SettingsRecord& record) {
    std::string error;
    if (!writeSettingsFile(path, record, error)) {
        std::fprintf(stderr, "korvane-config: cannot write the settings: %s\n", error.c_str());
        return 1;
    }
    std::printf("korvane-config: wrote %s\n", path.c_str());
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    ConfigOptions options;
    std::string error;
    if (!parseConfigCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "korvane-config: %s\n\n%s", error.c_str(), configUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(configUsage().c_str(), stdout);
        return 0;
    }
    const std::string path = options.file.empty() ? settingsFilePath(executableDirectory()) : options.file;
    // The present record is read first so that settings not given on the command line keep their
    // stored values.
    if (hasAnySetting(options)) return write(path, applyConfigOptions(options, presentRecord(path)));
    // Must come before QApplication is constructed, since Qt ends the process when it cannot
    // connect to a display, and the hint about the options would never be printed.
    if (!displayAvailable()) {
        std::fprintf(stderr, "korvane-config: no display for the dialog; give the settings as options.\n\n%s",
                     configUsage().c_str());
        return 2;
    }
    // Qt needs the application object before any widget, so it precedes the dialog.
    QApplication app(argc, argv);
    SettingsDialog dialog(presentRecord(path));
    // Cancelling leaves the file untouched and still counts as success.
    if (dialog.exec() != QDialog::Accepted) return 0;
    return write(path, dialog.record());
}
