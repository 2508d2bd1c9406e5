// The display settings file "ZRC.cfg": a 14-byte little-endian record with no header, written by
// korvane-config and read by the player. No GL, SDL or Qt: both programs share this.
//
//   offset 0   1 byte    reserved flag (read, not used)
//   offset 1   1 byte    full-screen flag (exactly 1 = full screen, anything else = window)
//   offset 2   4 bytes   resolution index   (signed; see resolutionTable)
//   offset 6   4 bytes   colour depth index (signed; 0 = 16 bits, 1 = 32 bits)
//   offset 10  4 bytes   refresh index      (signed; see refreshTable)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The screen mode the player opens its window in.
struct DisplaySettings {
    uint8_t fullScreen = 1;      // 1 = switch the display mode and cover the screen; 0 = normal window
    int32_t screenWidth = 1024;  // window client size and, in full screen, the display mode
    int32_t screenHeight = 768;
    int32_t colourBits = 32;     // bits per pixel of the display mode and the pixel format
    int32_t refreshRate = 75;    // display frequency in full screen, Hz; 0 = the display's default
};

// The file's fields as stored.
struct SettingsRecord {
    uint8_t reservedFlag = 0;
    uint8_t fullScreenFlag = 1;
    int32_t resolutionIndex = 2;
    int32_t colourDepthIndex = 1;
    int32_t refreshIndex = 3;
};

// The settings file's name.
constexpr const char* kSettingsFileName = "ZRC.cfg";
// The record's size in bytes.
constexpr size_t kSettingsRecordSize = 14;

// One resolution of the resolution index.
struct Resolution {
    int32_t width;
    int32_t height;
};
// Resolutions by resolution index 0..5.
extern const Resolution resolutionTable[6];
// Colour bits by colour depth index 0..1.
extern const int32_t colourDepthTable[2];
// Refresh rates by refresh index 0..7 (0 = the display's default).
extern const int32_t refreshTable[8];

// Reads the record from the first bytes of data; a field not wholly present keeps its default
// (the defaults of SettingsRecord, whose indices give 1024 x 768, 32 bits, 75 Hz).
SettingsRecord decodeSettingsRecord(const std::vector<uint8_t>& data);
// The 14 bytes of record.
std::vector<uint8_t> encodeSettingsRecord(const SettingsRecord& record);
// The settings a record gives: each index through its table; an index outside its table leaves
// that setting at its default; only a full-screen flag of exactly 1 means full screen.
DisplaySettings settingsFromRecord(const SettingsRecord& record);
// The settings a file holds when it is read in whole (an absent field keeps its default).
DisplaySettings settingsFromFileBytes(const std::vector<uint8_t>& data);

// Where the settings file lives: beside the executable in exeDirectory when that folder is
// writable and not part of an installed copy, else in the user's configuration folder
// ($XDG_CONFIG_HOME/korvane, or ~/.config/korvane).
std::string settingsFilePath(const std::string& exeDirectory);
// Writes record to path, creating its folder when needed; false with the reason in error.
bool writeSettingsFile(const std::string& path, const SettingsRecord& record, std::string& error);
