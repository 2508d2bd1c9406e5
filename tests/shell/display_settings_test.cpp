// Reading the settings at start-up, with a stand-in settings program (a shell script).
#include "player/shell/display_settings.h"

#include "platform/files.h"
#include "platform/null/null_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

// Gives each test a new empty folder where openDisplaySettings looks for the settings file and the
// settings program. A test first puts there a file, a script or nothing, and then makes the call;
// the outcome shows in the settings, the recorded messages and a marker file. Messages are cleared
// beforehand because the tests check their exact number.
class DisplaySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs of the tests at the same time out of one another's folder.
        dir = ::testing::TempDir() + "display_settings_test-" + std::to_string(getpid());
        fs::remove_all(dir);
        fs::create_directories(dir);
        where.settingsPath = dir + "/ZRC.cfg";
        where.configuratorPath = dir + "/korvane-config";
        clearRecordedMessages();
    }
    void TearDown() override { fs::remove_all(dir); }

    // A settings program that runs script (sh) with the folder as $1.
    void makeConfigurator(const std::string& script) {
        std::ofstream out(where.configuratorPath);
        out << "#!/bin/sh\n" << script << "\n";
        // Closed before it is run: the text has to be out of the buffer, and the system may refuse
        // to run a file still open for writing.
        out.close();
        fs::permissions(where.configuratorPath, fs::perms::owner_all);
    }
    // The scripts that leave this marker do so before anything else, so it shows a start even if
    // the script then fails.
    bool configuratorRan() const { return fs::exists(dir + "/ran"); }

    std::string dir;
    SettingsLocation where;
};

TEST_F(DisplaySettingsTest, PresentFileIsReadAndTheSettingsProgramNotStarted) {
    std::string error;
    const uint8_t bytes[14] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(writeWholeFile(where.settingsPath, bytes, sizeof bytes, error));
    makeConfigurator("touch '" + dir + "/ran'");
    DisplaySettings settings;
    ASSERT_TRUE(openDisplaySettings(where, settings));
    EXPECT_EQ(settings.fullScreen, 0);
    EXPECT_EQ(settings.screenWidth, 640);
    EXPECT_EQ(settings.screenHeight, 480);
    EXPECT_EQ(settings.colourBits, 16);
    EXPECT_FALSE(configuratorRan());
    EXPECT_TRUE(recordedMessages().empty());
}

TEST_F(DisplaySettingsTest, MissingFileStartsTheSettingsProgramAndReadsWhatItWrote) {
    // Writes full screen, 800 x 600, 16 bits, refresh index 7.
    makeConfigurator("touch '" + dir + "/ran'; printf '\\000\\001\\001\\000\\000\\000\\000\\000\\000\\000\\007\\000\\000\\000' > '" +
                     where.settingsPath + "'");
    DisplaySettings settings;
    ASSERT_TRUE(openDisplaySettings(where, settings));
    EXPECT_TRUE(configuratorRan());
    EXPECT_EQ(settings.fullScreen, 1);
    EXPECT_EQ(settings.screenWidth, 800);
    EXPECT_EQ(settings.colourBits, 16);
    // Index 7 in the file stands for a rate of 0.
    EXPECT_EQ(settings.refreshRate, 0);
}

TEST_F(DisplaySettingsTest, SettingsProgramThatWritesNothingOrFailsGivesTheDefaults) {
    makeConfigurator("touch '" + dir + "/ran'; exit 3");
    DisplaySettings settings;
    // A width that is not the default: finding 1024 afterwards proves that the call stored the
    // defaults.
    settings.screenWidth = 1;
    ASSERT_TRUE(openDisplaySettings(where, settings));
    EXPECT_TRUE(configuratorRan());
    EXPECT_EQ(settings.fullScreen, 1);
    EXPECT_EQ(settings.screenWidth, 1024);
    EXPECT_EQ(settings.screenHeight, 768);
    EXPECT_EQ(settings.colourBits, 32);
    EXPECT_EQ(settings.refreshRate, 75);
    // A settings program that ran and returned 3 is passed over in silence; not being able to
    // start it is what gets a message.
    EXPECT_TRUE(recordedMessages().empty());
}

TEST_F(DisplaySettingsTest, MissingSettingsProgramIsReportedAndTheDefaultsServe) {
    DisplaySettings settings;
    ASSERT_TRUE(openDisplaySettings(where, settings));
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].text, "Error executing config program");
    EXPECT_EQ(recordedMessages()[0].caption, "WAIT FOR CONFIG ERROR");
    EXPECT_EQ(recordedMessages()[0].icon, MessageIcon::Information);
    EXPECT_EQ(settings.screenWidth, 1024);
}

TEST_F(DisplaySettingsTest, AFailedWaitFailsTheSettingsStep) {
    // The shell is killed by a signal and so has no exit status. Unlike exit 3, that counts as a
    // failed wait, and the call returns false.
    makeConfigurator("kill -KILL $$");
    DisplaySettings settings;
    EXPECT_FALSE(openDisplaySettings(where, settings));
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].text, "Error waiting for program to start");
    EXPECT_EQ(recordedMessages()[0].caption, "WAIT FOR CONFIG ERROR");
}

TEST_F(DisplaySettingsTest, UnattendedRunsDoNotStartTheSettingsProgram) {
    // The program is in place and would leave its marker, so it is the flag below that keeps it
    // from starting.
    makeConfigurator("touch '" + dir + "/ran'");
    where.mayStartConfigurator = false;
    DisplaySettings settings;
    ASSERT_TRUE(openDisplaySettings(where, settings));
    EXPECT_FALSE(configuratorRan());
    EXPECT_EQ(settings.screenWidth, 1024);
}
