// A real video export from the dialog: a made song, the real player (offscreen, the small
// SoundFont), the file read back with the tests' video reader. With LUMASIFT_SCREENSHOTS=DIR the
// dialog's picture is saved there after the search and during the export, for a person to look at.
#include "finder/search_dialog.h"
#include "tests/finder/midi_bytes.h"
#include "tests/platform/video_reader.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace midibytes;

class ExportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void theDialogExportsAVideoOfTheSongsLength();

private:
    void screenshot(QWidget& w, const QString& name) {
        const QString dir = qEnvironmentVariable("LUMASIFT_SCREENSHOTS");
        if (!dir.isEmpty()) QVERIFY(w.grab().save(dir + "/" + name));
    }

    QTemporaryDir temp_;
};

void ExportTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(temp_.isValid());
    const QString smallSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (QFile::exists(smallSoundFont)) qputenv("KORVANE_SOUNDFONT", smallSoundFont.toLocal8Bit());
}

void ExportTest::theDialogExportsAVideoOfTheSongsLength() {
    // 3 s: six quarters at 120 bpm of piano chords over a bass drum.
    Bytes piano{0x00, 0xC0, 0x00}, drums;
    for (int beat = 0; beat < 6; ++beat) {
        append(piano, events({at(0, noteOn(0, 60 + beat)), at(480, noteOff(0, 60 + beat))}));
        append(drums, events({at(0, noteOn(9, 36)), at(480, noteOff(9, 36))}));
    }
    append(piano, at(0, kEndOfTrack));
    append(drums, at(0, kEndOfTrack));
    const QString songs = temp_.path() + "/songs";
    QVERIFY(QDir().mkpath(songs));
    writeFile((songs + "/short song.mid").toStdString(), songOf(1, 480, {piano, drums}));

    SearchDialog d(songs.toStdString(), KORVANE_BIN_DIR "/korvane");
    d.show();
    QTest::mouseClick(d.findChild<QPushButton*>("1005"), Qt::LeftButton);
    auto* list = d.findChild<QListWidget*>("1004");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->data(kSongDetailsRole).toString(), QString("0:03  2 parts"));
    list->item(0)->setSelected(true);
    screenshot(d, "after-search.png");

    auto* accept = new QTimer(this);
    connect(accept, &QTimer::timeout, this, [accept] {
        if (auto* ask = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            accept->stop();
            ask->accept();   // the suggested file and the first size
        }
    });
    accept->start(20);
    QTest::mouseClick(d.findChild<QPushButton*>("exportVideo"), Qt::LeftButton);
    auto* message = d.findChild<QLabel*>("message");
    auto* bar = d.findChild<QProgressBar*>("exportProgress");
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 300 || !message->text().startsWith("Exporting"), 120000);
    screenshot(d, "during-export.png");
    QTRY_VERIFY_WITH_TIMEOUT(!message->text().startsWith("Exporting"), 300000);
    const QString video = songs + "/short song.mp4";
    QCOMPARE(message->text(), "Exported " + video);
    QCOMPARE(bar->value(), 1000);
    QVERIFY(d.findChild<QPushButton*>("openFolder")->isEnabled());

    const DecodedVideo read = readVideo(video.toStdString(), false);
    QCOMPARE(QString::fromStdString(read.error), QString());
    QCOMPARE(read.width, 1280);
    QCOMPARE(read.height, 720);
    QVERIFY(!read.pictureTimes.empty());
    // The song's 3 s, and the band coming to rest after its last note.
    const double pictures = read.pictureTimes.back() + 1.0 / read.fps;
    QVERIFY2(pictures >= 3.0 - 1e-6 && pictures <= 5.0, qPrintable(QString::number(pictures)));
    QVERIFY2(std::abs(read.soundSeconds() - pictures) < 0.1, qPrintable(QString::number(read.soundSeconds())));
}

QTEST_MAIN(ExportTest)
#include "export_test.moc"
