/*
 * Checks how the settings program's arguments become a SettingsRecord. parseConfigCommandLine
 * collects the settings that were given, and applyConfigOptions lays them over a present record,
 * turning sizes, depths and rates into table indices. A value that is not in its table is already
 * refused by the parser.
 */
#include "player/shell/config/config_options.h"

#include <gtest/gtest.h>

namespace {
bool parse(std::vector<const char*> args, ConfigOptions& options, std::string& error) {
    // argv[0] is the program's name; args is a copy, so the caller's list stays as it was.
    args.insert(args.begin(), "korvane-config");
    return parseConfigCommandLine(static_cast<int>(args.size()), args.data(), options, error);
}
}  // namespace

TEST(ConfigOptions, SettingsBecomeTableIndices) {
    ConfigOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--window", "--resolution", "1280x1024", "--depth", "16", "--refresh", "0"}, options, error)) << error;
    ASSERT_TRUE(hasAnySetting(options));
    SettingsRecord record = applyConfigOptions(options, SettingsRecord{});
    EXPECT_EQ(record.fullScreenFlag, 0);
    EXPECT_EQ(record.resolutionIndex, 4);
    EXPECT_EQ(record.colourDepthIndex, 0);
    EXPECT_EQ(record.refreshIndex, 7);
}

TEST(ConfigOptions, SettingsNotGivenKeepThePresentValues) {
    ConfigOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--fullscreen"}, options, error)) << error;
    // Index 0 is a real table position, not a sign for unset: the present 0 and 5 must come
    // through while the flag goes from 0 to 1.
    SettingsRecord present;
    present.fullScreenFlag = 0;
    present.resolutionIndex = 0;
    present.refreshIndex = 5;
    SettingsRecord record = applyConfigOptions(options, present);
    EXPECT_EQ(record.fullScreenFlag, 1);
    EXPECT_EQ(record.resolutionIndex, 0);
    EXPECT_EQ(record.refreshIndex, 5);
    ConfigOptions none;
    ASSERT_TRUE(parse({}, none, error));
    EXPECT_FALSE(hasAnySetting(none));
}

TEST(ConfigOptions, ValuesOutsideTheTablesAreRefused) {
    for (std::vector<const char*> args : std::vector<std::vector<const char*>>{
             {"--resolution", "1920x1080"}, {"--depth", "24"}, {"--refresh", "59"}, {"--refresh", "-1"},
             {"stray"}, {"--file", ""}}) {
        ConfigOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}
