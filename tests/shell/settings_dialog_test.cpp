// The settings dialog (Qt Test, offscreen) and the korvane-config program run from outside.
#include "platform/files.h"
#include "platform/process.h"
#include "player/shell/config/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Runs korvane-config with args and no display; its exit status.
int runConfig(const std::vector<std::string>& args, const QString& errFile) {
    // Both display variables are unset so that the program finds neither an X11 nor a Wayland
    // display. exec replaces the shell, so the pid waited for below is the program's own and so is
    // the status. Arguments are put between single quotes and must not contain one.
    std::string command = "unset DISPLAY WAYLAND_DISPLAY; exec '" KORVANE_BIN_DIR "/korvane-config'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>'" + errFile.toStdString() + "'";
    SpawnResult run = spawnProgram("/bin/sh", {"-c", command});
    return run.started ? waitProgram(run.pid) : -1;
}
}  // namespace

// Each private slot is one independent test: two drive the dialog inside this process through its
// widgets, the third runs the program and looks at the bytes it writes.
class SettingsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheTablesAndTheStoredValues() {
        SettingsRecord stored;
        // These four values all differ from the defaults (full screen, 1024 x 768, 32 bits, 75
        // Hz), so a dialog that ignored the record would fail. Index 4 is the fifth resolution,
        // 1280 x 1024.
        stored.fullScreenFlag = 0;
        stored.resolutionIndex = 4;
        stored.colourDepthIndex = 0;
        stored.refreshIndex = 7;
        SettingsDialog dialog(stored);
        QCOMPARE(dialog.resolutionBox()->count(), 6);
        QCOMPARE(dialog.depthBox()->count(), 2);
        QCOMPARE(dialog.refreshBox()->count(), 8);
        QCOMPARE(dialog.resolutionBox()->currentText(), QStringLiteral("1280 x 1024"));
        QVERIFY(!dialog.fullScreenBox()->isChecked());
        SettingsRecord back = dialog.record();
        QCOMPARE(back.resolutionIndex, 4);
        QCOMPARE(back.colourDepthIndex, 0);
        QCOMPARE(back.refreshIndex, 7);
        QCOMPARE(int(back.fullScreenFlag), 0);
    }

    void outOfRangeValuesShowTheDefaultsAndChangesComeBack() {
        SettingsRecord broken;
        // Only 1 means full screen, so 2 leaves the box unchecked. Index 6 is one past the last of
        // the six resolutions; -1 and 99 lie outside their tables on either side.
        broken.fullScreenFlag = 2;
        broken.resolutionIndex = 6;
        broken.colourDepthIndex = -1;
        broken.refreshIndex = 99;
        SettingsDialog dialog(broken);
        QCOMPARE(dialog.resolutionBox()->currentText(), QStringLiteral("1024 x 768"));
        QCOMPARE(dialog.depthBox()->currentIndex(), 1);
        QCOMPARE(dialog.refreshBox()->currentText(), QStringLiteral("75 Hz"));
        QVERIFY(!dialog.fullScreenBox()->isChecked());
        // The edits go through the widgets, and record() must pick them up: resolution index 0
        // becomes a width of 640.
        dialog.fullScreenBox()->setChecked(true);
        dialog.resolutionBox()->setCurrentIndex(0);
        DisplaySettings settings = settingsFromRecord(dialog.record());
        QCOMPARE(int(settings.fullScreen), 1);
        QCOMPARE(settings.screenWidth, 640);
    }

    void programWritesFromOptionsAndExplainsItselfWithoutADisplay() {
        QTemporaryDir dir;
        const QString file = dir.filePath("ZRC.cfg");
        const QString err = dir.filePath("err");
        QCOMPARE(runConfig({"--window", "--resolution", "800x600", "--depth", "16", "--refresh", "85", "--file",
                            file.toStdString()}, err), 0);
        std::vector<uint8_t> bytes;
        std::string error;
        QVERIFY(readWholeFile(file.toStdString(), bytes, error));
        // Byte 0 is the reserved flag and byte 1 the full-screen flag, 0 for --window. Then come
        // three little-endian 32-bit indices: resolution 1 (800x600), depth 0 (16 bits) and
        // refresh 4 (85 Hz).
        const std::vector<uint8_t> expected = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0};
        QCOMPARE(bytes, expected);
        // Only the refresh rate changes; the rest stays as written.
        QCOMPARE(runConfig({"--refresh", "0", "--file", file.toStdString()}, err), 0);
        QVERIFY(readWholeFile(file.toStdString(), bytes, error));
        // A rate of 0 is the display's default, stored as index 7; byte 10 is the low byte of the
        // refresh index.
        QCOMPARE(int(bytes[10]), 7);
        QCOMPARE(int(bytes[2]), 1);

        // No options and no display: the usage, a non-zero status, no file.
        const QString other = dir.filePath("other.cfg");
        QVERIFY(runConfig({"--file", other.toStdString()}, err) != 0);
        QVERIFY(!QFile::exists(other));
        // Each run truncates this file through its 2> redirection, so the usage has to be read
        // before the next run.
        QFile errors(err);
        QVERIFY(errors.open(QIODevice::ReadOnly));
        QVERIFY(errors.readAll().contains("--resolution WxH"));
        QVERIFY(runConfig({"--depth", "24"}, err) != 0);
    }
};

QTEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
