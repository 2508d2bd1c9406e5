/*
 * Converts between the stored settings record and the screen mode it selects, and locates and
 * writes the file holding it. Reading takes two steps: decodeSettingsRecord lifts the raw fields
 * out without judging them, then settingsFromRecord checks each index against its table. Writing
 * starts from a record, whose indices are stored unchecked. Decoder and encoder must agree on
 * field order and widths, since nothing in the bytes names a field.
 */
#include "player/shell/settings_file.h"

#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <filesystem>
#include <system_error>

// An entry's position is what the file stores, so reordering a table changes what existing files
// mean. The bounds in settingsFromRecord are written out as 6, 2 and 8 and must follow any change
// of size.
const Resolution resolutionTable[6] = {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}, {1600, 1200}};
const int32_t colourDepthTable[2] = {16, 32};
const int32_t refreshTable[8] = {60, 70, 72, 75, 85, 100, 120, 0};

SettingsRecord decodeSettingsRecord(const std::vector<uint8_t>& data) {
    SettingsRecord record;
    ByteReader reader(data.data(), data.size());
    if (reader.has(1)) record.reservedFlag = reader.u8();
    if (reader.has(1)) record.fullScreenFlag = reader.u8();
    // With 7 bytes, the flags and this index use six; the one left over fails both later checks,
    // so depth and refresh keep their defaults.
    if (reader.has(4)) record.resolutionIndex = reader.s32le();
    if (reader.has(4)) record.colourDepthIndex = reader.s32le();
    if (reader.has(4)) record.refreshIndex = reader.s32le();
    return record;
}

std::vector<uint8_t> encodeSettingsRecord(const SettingsRecord& record) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kSettingsRecordSize);
    bytes.push_back(record.reservedFlag);
    bytes.push_back(record.fullScreenFlag);
    for (int32_t value : {record.resolutionIndex, record.colourDepthIndex, record.refreshIndex}) {
        uint32_t u = static_cast<uint32_t>(value);
        // Lowest byte first: index 3 becomes 03 00 00 00, and -1 becomes four FF bytes.
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(u >> shift));
    }
    return bytes;
}

DisplaySettings settingsFromRecord(const SettingsRecord& record) {
    DisplaySettings settings;
    settings.fullScreen = record.fullScreenFlag == 1 ? 1 : 0;
    if (record.resolutionIndex >= 0 && record.resolutionIndex < 6) {
        settings.screenWidth = resolutionTable[record.resolutionIndex].width;
        settings.screenHeight = resolutionTable[record.resolutionIndex].height;
    }
    if (record.colourDepthIndex >= 0 && record.colourDepthIndex < 2)
        settings.colourBits = colourDepthTable[record.colourDepthIndex];
    if (record.refreshIndex >= 0 && record.refreshIndex < 8) settings.refreshRate = refreshTable[record.refreshIndex];
    return settings;
}

DisplaySettings settingsFromFileBytes(const std::vector<uint8_t>& data) {
    return settingsFromRecord(decodeSettingsRecord(data));
}

std::string settingsFilePath(const std::string& exeDirectory) {
    // An installed copy keeps each user's settings apart even when its folder is writable (root).
    const bool beside = !isInstalledCopy(exeDirectory) && folderIsWritable(exeDirectory);
    std::string folder = beside ? exeDirectory : userConfigDirectory();
    return folder + "/" + kSettingsFileName;
}

bool writeSettingsFile(const std::string& path, const SettingsRecord& record, std::string& error) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent folder, so there is nothing to create.
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            error = folder.string() + ": " + ec.message();
            return false;
        }
    }
    std::vector<uint8_t> bytes = encodeSettingsRecord(record);
    return writeWholeFile(path, bytes.data(), bytes.size(), error);
}
