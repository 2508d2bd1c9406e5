/*
 * Turns korvane-config's arguments into settings-table indices and lays them over an existing
 * settings record. One option table drives both the parsing and the help text. Its handlers fill a
 * ConfigOptions in which -1 means not given; hasAnySetting then tells whether there is something
 * to write, and applyConfigOptions copies only the given fields into the record.
 */
#include "player/shell/config/config_options.h"

#include "platform/option_parser.h"

namespace {
std::string resolutionList() {
    std::string list;
    for (const Resolution& r : resolutionTable)
        list += (list.empty() ? "" : ", ") + std::to_string(r.width) + "x" + std::to_string(r.height);
    return list;
}

std::string refreshList() {
    std::string list;
    for (int32_t rate : refreshTable) list += (list.empty() ? "" : ", ") + std::to_string(rate);
    return list;
}

std::vector<OptionSpec> configOptionSpecs(ConfigOptions& options) {
    // Each handler captures a copy of this pointer, so the returned table may outlive this call
    // but not the ConfigOptions it writes to.
    ConfigOptions* o = &options;
    return {
        {"help", "", "show this help and end", [o](const std::string&, std::string&) { return o->help = true; }},
        {"window", "", "play in a window", [o](const std::string&, std::string&) { o->fullScreen = 0; return true; }},
        {"fullscreen", "", "play full screen (switches the display mode)",
         [o](const std::string&, std::string&) { o->fullScreen = 1; return true; }},
        {"resolution", "WxH", "one of " + resolutionList(),
         [o](const std::string& value, std::string& error) {
             int width = 0, height = 0;
             // Width and height must match within one table entry. A malformed size and a
             // well-formed one that is not in the table both fall through to the same message.
             if (parseSize(value, width, height))
                 for (int i = 0; i < 6; ++i)
                     if (resolutionTable[i].width == width && resolutionTable[i].height == height) {
                         o->resolutionIndex = i;
                         return true;
                     }
             error = "'" + value + "' is not one of " + resolutionList();
             return false;
         }},
        {"depth", "BITS", "colour depth, 16 or 32",
         [o](const std::string& value, std::string& error) {
             // The comparison is on text, so only the plain decimal form matches: "32" is
             // accepted, "032" is not.
             for (int i = 0; i < 2; ++i)
                 if (value == std::to_string(colourDepthTable[i])) {
                     o->colourDepthIndex = i;
                     return true;
                 }
             error = "'" + value + "' is not 16 or 32";
             return false;
         }},
        {"refresh", "HZ", "full-screen refresh rate, one of " + refreshList() + " (0 = the display's default)",
         [o](const std::string& value, std::string& error) {
             for (int i = 0; i < 8; ++i)
                 if (value == std::to_string(refreshTable[i])) {
                     // The position in the table is stored, not the rate in Hz; position 0 still
                     // differs from the -1 of an option not given.
                     o->refreshIndex = i;
                     return true;
                 }
             error = "'" + value + "' is not one of " + refreshList();
             return false;
         }},
        {"file", "PATH", "write this file instead of the player's ZRC.cfg",
         [o](const std::string& value, std::string& error) {
             // An empty path must be refused here, because main takes an empty file field to mean
             // that --file was not given.
             if (value.empty()) { error = "an empty path"; return false; }
             o->file = value;
             return true;
         }},
    };
}
}  // namespace

bool parseConfigCommandLine(int argc, const char* const* argv, ConfigOptions& options, std::string& error) {
    std::vector<std::string> operands;
    // The handlers store values as they run, so options may be partly filled when this returns
    // false.
    if (!parseOptions(argc, argv, configOptionSpecs(options), operands, error)) return false;
    if (!operands.empty()) {
        error = "unexpected argument '" + operands.front() + "'";
        return false;
    }
    return true;
}

// Tests for >= 0 because 0 is a real choice (--window, or the first entry of a table). --file does
// not count, so --file alone still leads to the dialog, which then writes to that path.
bool hasAnySetting(const ConfigOptions& options) {
    return options.fullScreen >= 0 || options.resolutionIndex >= 0 || options.colourDepthIndex >= 0 ||
           options.refreshIndex >= 0;
}

// base is a copy, and fields without an option pass through untouched: with only --depth 32 given,
// just colourDepthIndex changes.
SettingsRecord applyConfigOptions(const ConfigOptions& options, SettingsRecord base) {
    if (options.fullScreen >= 0) base.fullScreenFlag = static_cast<uint8_t>(options.fullScreen);
    if (options.resolutionIndex >= 0) base.resolutionIndex = options.resolutionIndex;
    if (options.colourDepthIndex >= 0) base.colourDepthIndex = options.colourDepthIndex;
    if (options.refreshIndex >= 0) base.refreshIndex = options.refreshIndex;
    return base;
}

std::string configUsage() {
    // Exists only because the table needs a target; describing the options reads the table and the
    // handlers' target is discarded.
    ConfigOptions unused;
    return "Usage: korvane-config [options]\n"
           "Writes the display settings of the korvane player (ZRC.cfg). Without options it opens a\n"
           "dialog; with any of the settings below it writes them without one (the settings not\n"
           "given keep their present values).\n\nOptions:\n" +
           describeOptions(configOptionSpecs(unused)) +
           "\nExample: korvane-config --window --resolution 1024x768 --depth 32 --refresh 0\n";
}
