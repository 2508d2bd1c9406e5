// Reading the display settings at start-up, starting the settings program korvane-config when the
// settings file is missing.
#pragma once

#include "player/shell/settings_file.h"

#include <string>

// Where openDisplaySettings looks, and whether it may start the settings program.
struct SettingsLocation {
    std::string settingsPath;          // the settings file (see settingsFilePath)
    std::string configuratorPath;      // korvane-config, beside the executable
    bool mayStartConfigurator = true;  // false in unattended runs, where no one could answer it
};

// Caption of the settings program's messages.
constexpr const char* kConfigErrorCaption = "WAIT FOR CONFIG ERROR";

// The settings from the file; when it is missing, starts the settings program, waits for it and
// reads the file again; defaults when it is still missing. Fails only when the settings program
// was started and the wait for its end failed (after the message saying so).
bool openDisplaySettings(const SettingsLocation& where, DisplaySettings& settings);
// The settings location of the running player.
SettingsLocation playerSettingsLocation(const std::string& exeDirectory, bool mayStartConfigurator);
