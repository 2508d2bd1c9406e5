// korvane-config's command line: `korvane-config [--window|--fullscreen] [--resolution WxH]
// [--depth 16|32] [--refresh HZ] [--file PATH]`. With any setting given it writes the settings file
// without a dialog. No Qt here.
#pragma once

#include "player/shell/settings_file.h"

#include <string>

// What the options asked for; -1 = not given.
struct ConfigOptions {
    bool help = false;
    int fullScreen = -1;          // --window 0, --fullscreen 1
    int resolutionIndex = -1;     // --resolution, as an index of resolutionTable
    int colourDepthIndex = -1;    // --depth, as an index of colourDepthTable
    int refreshIndex = -1;        // --refresh, as an index of refreshTable
    std::string file;             // --file: write here instead of the usual place
};

// Parses argv; false with a message for an unknown option, a value outside the tables, or an operand.
bool parseConfigCommandLine(int argc, const char* const* argv, ConfigOptions& options, std::string& error);
// True when at least one setting was given (the non-interactive form).
bool hasAnySetting(const ConfigOptions& options);
// base with the settings that options give put in.
SettingsRecord applyConfigOptions(const ConfigOptions& options, SettingsRecord base);
// The usage text, with the allowed values.
std::string configUsage();
