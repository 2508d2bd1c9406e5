/*
 * Loads the display settings at start-up, with one chance for the user to create a missing file.
 * The file is tried first; if it cannot be opened and the location allows it, the settings program
 * is run to its end and the file is tried once more.
 */
#include "player/shell/display_settings.h"

#include "platform/message_box.h"
#include "platform/process.h"

#include <cstdio>
#include <memory>

namespace {
// Reads up to the record's size from path; false when the file cannot be opened.
bool readSettingsBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    bytes.resize(kSettingsRecordSize);
    // Shrinks the buffer to what was really read, so a short file gives a short vector rather than
    // zero padding.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return true;
}
}  // namespace

bool openDisplaySettings(const SettingsLocation& where, DisplaySettings& settings) {
    // Set first, so the caller holds defaults on every path that reads no file.
    settings = DisplaySettings{};
    std::vector<uint8_t> bytes;
    bool opened = readSettingsBytes(where.settingsPath, bytes);
    if (!opened && where.mayStartConfigurator) {
        SpawnResult started = spawnProgram(where.configuratorPath, {});
        // A failed start only shows a message and goes on to the second read; only a failed wait
        // ends the call with false.
        if (!started.started) {
            showMessageBox("Error executing config program", kConfigErrorCaption, MessageIcon::Information);
        } else if (waitProgram(started.pid) < 0) {
            showMessageBox("Error waiting for program to start", kConfigErrorCaption, MessageIcon::Information);
            return false;
        }
        opened = readSettingsBytes(where.settingsPath, bytes);
    }
    if (opened) settings = settingsFromFileBytes(bytes);
    return true;
}

SettingsLocation playerSettingsLocation(const std::string& exeDirectory, bool mayStartConfigurator) {
    SettingsLocation where;
    where.settingsPath = settingsFilePath(exeDirectory);
    where.configuratorPath = exeDirectory + "/korvane-config";
    where.mayStartConfigurator = mayStartConfigurator;
    return where;
}
