// The display settings file: any bytes give settings from the tables (or the defaults), and a
// whole record survives being written back.
#include "player/shell/settings_file.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    SettingsRecord record = decodeSettingsRecord(bytes);
    DisplaySettings settings = settingsFromRecord(record);
    if (settings.fullScreen > 1 || settings.screenWidth < 640 || settings.colourBits % 16 != 0 ||
        settings.refreshRate < 0)
        std::abort();
    if (size >= kSettingsRecordSize && std::memcmp(encodeSettingsRecord(record).data(), data, kSettingsRecordSize) != 0)
        std::abort();
    return 0;
}
