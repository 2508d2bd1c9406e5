// The dialog's folder, song details and actions on the offscreen platform, against a stand-in
// player script that records its arguments, lists MIDI inputs and acts out a video export.
#include "finder/search_dialog.h"
#include "tests/finder/midi_bytes.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace midibytes;

namespace {

// A stand-in player: "--list-midi-ports --plain" prints two ports (or, with the file no-midi beside
// it, the player's message for no MIDI system); any other call records its arguments and working
// folder in arguments.txt; an export prints progress until SIGTERM, then leaves a file, or fails
// at once with the file export-fails beside it.
const char* kStandIn = R"sh(#!/bin/sh
dir="$(dirname "$0")"
if [ "$1" = "--list-midi-ports" ]; then
  if [ -e "$dir/no-midi" ]; then echo "korvane: no MIDI system: none here" >&2; exit 1; fi
  printf 'Keyboard A:0\nUSB Keys [24:0] port 1\n'
  exit 0
fi
{ echo "$#"; for a in "$@"; do echo "$a"; done; pwd; } > "$dir/arguments.tmp"
mv "$dir/arguments.tmp" "$dir/arguments.txt"
if [ "$2" = "--export-video" ]; then
  out="$3"
  if [ -e "$dir/export-fails" ]; then echo "some note"; echo "korvane: $out: cannot write (No space left on device)" >&2; exit 1; fi
  trap 'echo "stopped early: the file is playable and holds 3 frames and 0.10 s of sound to $out" >&2; echo video > "$out"; exit 0' TERM
  i=0
  while [ $i -lt 999 ]; do printf 'progress 0.%03d\n' $i >&2; i=$((i + 1)); sleep 0.05; done
  exit 0
fi
)sh";

}  // namespace

class DialogActionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void aChosenFolderIsSearchedWithDetailsAndRemembered();
    void playFromStartsThereOrSaysWhyNot();
    void playAlongPassesThePartAndTheInputsFullName();
    void playAlongWithoutMidiSystemSaysSoAndStartsNothing();
    void exportMovesTheProgressBarAndCancelEndsIt();
    void aFailedExportShowsThePlayersMessage();
    void aPlayerThatCannotStartIsReported_data();
    void aPlayerThatCannotStartIsReported();
    void aDoubleClickLaunches();

private:
    // Acts on the next modal dialog of type T once it shows during this test; records that it did.
    template <typename T> void whenModal(std::function<void(T*)> act, bool* seen = nullptr) {
        // Has to be set up before the click that opens the dialog: the click does not return while
        // the dialog is open, and the timer fires inside the dialog's own event loop. A modal
        // widget of another type is passed over and the poll goes on. QDialog as T matches its
        // subclasses too.
        auto* poll = new QTimer(this);
        pollers_ << poll;
        connect(poll, &QTimer::timeout, this, [=] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // Stopped before act runs, so that events handled during act cannot bring the poll in
            // a second time.
            poll->stop();
            if (seen) *seen = true;
            act(dialog);
        });
        poll->start(20);
    }

    template <typename T> T* control(SearchDialog& d, const char* id) {
        T* w = d.findChild<T*>(id);
        // Ends the whole run with the missing name, so callers can use the result without a null
        // check.
        if (!w) qFatal("control %s missing", id);
        return w;
    }
    QString message(SearchDialog& d) { return control<QLabel>(d, "message")->text(); }
    // A searched dialog over the song folder with the song at path selected.
    void searchAndSelect(SearchDialog& d, const QString& song) {
        QTest::mouseClick(control<QPushButton>(d, "1005"), Qt::LeftButton);
        // The list is read straight after the click, so the search must be finished when the click
        // returns.
        auto found = control<QListWidget>(d, "1004")->findItems(song, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        found.front()->setSelected(true);
    }
    QStringList recorded() {
        QFile record(bin_ + "/arguments.txt");
        if (!record.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void write(const QString& rel, const Bytes& bytes) {
        // rel may name a subfolder, as "A/two parts.mid" does; writing a file does not create its
        // folder, so that is made first.
        QDir().mkpath(QFileInfo(songs_ + "/" + rel).path());
        writeFile((songs_ + "/" + rel).toStdString(), bytes);
    }

    QTemporaryDir temp_;
    QString songs_, other_, bin_, player_;
    QList<QTimer*> pollers_;   // whenModal's, ended with their test
};

void DialogActionsTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // QSettings() without arguments finds its place by these two names, so the folder the tests
    // remember stays apart from settings kept under other names.
    QCoreApplication::setOrganizationName("korvane-tests");
    QCoreApplication::setApplicationName("lumasift-actions-test");
    QVERIFY(temp_.isValid());
    // The folders and the player's name contain spaces, so a launch that split its command line at
    // them would show up in the recorded argument count.
    songs_ = temp_.path() + "/made songs";
    other_ = temp_.path() + "/other";
    bin_ = temp_.path() + "/player bin";
    QVERIFY(QDir().mkpath(other_) && QDir().mkpath(bin_) && QDir().mkpath(songs_));
    // 90 s: 180 quarters at 120 bpm on a trumpet.
    write("ninety.mid", songOf(1, 480, {events({at(0, {0xC0, 56}), at(0, noteOn(0, 60)), at(86400, noteOff(0, 60)),
                                                at(0, kEndOfTrack)})}));
    // 2 s at 60 bpm: a cello and the drums.
    write("A/two parts.mid", songOf(1, 480, {events({at(0, {0xFF, 0x51, 3, 0x0F, 0x42, 0x40}), at(0, {0xC2, 42}),
                                                     at(0, noteOn(2, 48)), at(0, noteOn(9, 36)), at(960, noteOff(9, 36)),
                                                     at(0, noteOff(2, 48)), at(0, kEndOfTrack)})}));
    // The name ends in "mid" without a dot and is still among the three songs the dialog counts.
    // Its 30 letters hold no MIDI header, which gives the "not a MIDI file" detail.
    write("humid", junk(30));
    player_ = bin_ + "/stand-in player";
    QFile script(player_);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(kStandIn);
    // Closed before it is run, so that the buffered text is in the file.
    script.close();
    // A file made by QFile has no execute permission, and without it the player could not be
    // started.
    QVERIFY(chmod(player_.toLocal8Bit().constData(), 0755) == 0);
}

void DialogActionsTest::init() {
    QFile::remove(bin_ + "/arguments.txt");
    QFile::remove(bin_ + "/no-midi");
    QFile::remove(bin_ + "/export-fails");
}

void DialogActionsTest::cleanup() {
    // A poll whose dialog never came would otherwise answer a dialog of the next test, and its act
    // may refer to local variables of the test that has ended.
    qDeleteAll(pollers_);
    pollers_.clear();
}

void DialogActionsTest::aChosenFolderIsSearchedWithDetailsAndRemembered() {
    // With nothing remembered beforehand, the value checked further down must come from the folder
    // chosen here.
    QSettings().remove(kFolderSetting);
    SearchDialog d(other_.toStdString(), player_);
    QCOMPARE(control<QLineEdit>(d, "folder")->text(), other_);
    QCOMPARE(d.songs().size(), size_t(0));
    whenModal<QFileDialog>([&](QFileDialog* files) {
        // Accepted in the folder itself with nothing selected: a folder named in the file field
        // would only be taken once the dialog has read its parent on a thread of its own.
        files->setDirectory(songs_);
        // QFileDialog's accept is protected, while QDialog's is public. The cast gets at it, and
        // as the function is virtual the file dialog's own version still runs.
        static_cast<QDialog*>(files)->accept();
    });
    QTest::mouseClick(control<QPushButton>(d, "folderButton"), Qt::LeftButton);
    QCOMPARE(QString::fromStdString(d.folder()), songs_);
    QCOMPARE(control<QLineEdit>(d, "folder")->text(), songs_);
    // The files are already counted when the folder is taken; Search has not been clicked yet.
    QCOMPARE(d.songs().size(), size_t(3));
    QCOMPARE(QSettings().value(kFolderSetting).toString(), songs_);

    QTest::mouseClick(control<QPushButton>(d, "1005"), Qt::LeftButton);
    // Keyed by the line's text, so the checks do not depend on the order of the list.
    QMap<QString, QString> details, tips;
    auto* list = control<QListWidget>(d, "1004");
    for (int i = 0; i < list->count(); ++i) {
        details[list->item(i)->text()] = list->item(i)->data(kSongDetailsRole).toString();
        tips[list->item(i)->text()] = list->item(i)->toolTip();
    }
    // 86400 ticks at 480 to a quarter are 180 quarters. The song sets no tempo, so MIDI's default
    // of 120 bpm holds and a quarter lasts 0.5 s: 90 s, or 1:30.
    QCOMPARE(details["ninety.mid"], QString("1:30  1 part"));
    // 960 ticks are 2 quarters, which last 1 s each at 60 bpm.
    QCOMPARE(details["A/two parts.mid"], QString("0:02  2 parts"));
    QCOMPARE(details["humid"], QString("not a MIDI file"));
    QCOMPARE(tips["ninety.mid"], QString("Channel 1: Trumpet"));
    // The bytes count channels from 0 and the dialog from 1, so channel 2 shows as 3 and channel 9
    // as 10.
    QCOMPARE(tips["A/two parts.mid"], QString("Channel 3: Cello\nChannel 10: Drum kit"));

    // Another folder starts over: Search is offered again, the filter is off until it runs.
    QVERIFY(d.setFolder(other_.toStdString()));
    QVERIFY(control<QPushButton>(d, "1005")->isEnabled());
    QVERIFY(!control<QPushButton>(d, "1007")->isEnabled());
    QVERIFY(!control<QPushButton>(d, "exportVideo")->isEnabled());
    // A folder that does not exist is refused: setFolder returns false, the previous folder stays,
    // and the message names the one refused.
    QVERIFY(!d.setFolder((temp_.path() + "/not there").toStdString()));
    QCOMPARE(QString::fromStdString(d.folder()), other_);
    QVERIFY(message(d).contains("not there"));
}

void DialogActionsTest::playFromStartsThereOrSaysWhyNot() {
    // An empty arguments list means the player must not be started; message is then a part of the
    // text the dialog has to show.
    struct Case { QString typed; QStringList arguments; QString message; };
    // 1:15 is passed on as 75 seconds, and the leading 3 is the argument count: --start, 75 and
    // the song. 1:30 is exactly the song's length and is already refused, so a start has to lie
    // before the end.
    const QList<Case> cases{
        {"1:15", {"3", "--start", "75", songs_ + "/ninety.mid", QDir::currentPath()}, ""},
        {"1:75", {}, "is not a time"},
        {"1:30", {}, "past the end of the song (1:30)"},
    };
    for (const Case& c : cases) {
        // init runs once for the whole function, not for each case, so the record of the case
        // before is removed here.
        QFile::remove(bin_ + "/arguments.txt");
        SearchDialog d(songs_.toStdString(), player_);
        searchAndSelect(d, "ninety.mid");
        whenModal<QInputDialog>([&](QInputDialog* ask) {
            QVERIFY(ask->labelText().contains("1:30"));
            ask->setTextValue(c.typed);
            ask->accept();
        });
        QTest::mouseClick(control<QPushButton>(d, "playFrom"), Qt::LeftButton);
        if (c.arguments.isEmpty()) {
            QVERIFY2(message(d).contains(c.message), qPrintable(message(d)));
            // Gives a player started by mistake time to write its record; an immediate check would
            // pass before it could.
            QTest::qWait(300);
            QCOMPARE(recorded(), QStringList());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(recorded(), c.arguments, 10000);
        }
    }
}

void DialogActionsTest::playAlongPassesThePartAndTheInputsFullName() {
    SearchDialog d(songs_.toStdString(), player_);
    searchAndSelect(d, "A/two parts.mid");
    whenModal<QDialog>([&](QDialog* ask) {
        auto* parts = ask->findChild<QListWidget*>("parts");
        auto* inputs = ask->findChild<QComboBox*>("inputs");
        QVERIFY(parts && inputs);
        QCOMPARE(parts->count(), 2);
        QCOMPARE(parts->item(0)->text(), QString("Channel 3: Cello"));
        QCOMPARE(parts->item(1)->text(), QString("Channel 10: Drum kit"));
        QCOMPARE(inputs->count(), 3);   // the player's own input, then the two ports
        // The first port is preselected, not the player's own input at index 0.
        QCOMPARE(inputs->currentText(), QString("Keyboard A:0"));
        parts->setCurrentRow(1);
        // Index 2 is the second port. Its name has spaces and brackets and must arrive whole, in
        // one argument together with --midi-in=. Row 1 above is the drum kit, which is passed as
        // part 10, the channel number as shown.
        inputs->setCurrentIndex(2);
        ask->accept();
    });
    QTest::mouseClick(control<QPushButton>(d, "playAlong"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(recorded(),
                              QStringList({"4", "--part", "10", "--midi-in=USB Keys [24:0] port 1",
                                           songs_ + "/A/two parts.mid", QDir::currentPath()}),
                              10000);
}

void DialogActionsTest::playAlongWithoutMidiSystemSaysSoAndStartsNothing() {
    QFile(bin_ + "/no-midi").open(QIODevice::WriteOnly);
    SearchDialog d(songs_.toStdString(), player_);
    searchAndSelect(d, "A/two parts.mid");
    bool asked = false;
    // No dialog is expected. If one came, rejecting it keeps the test from hanging, and asked
    // records that it did.
    whenModal<QDialog>([](QDialog* ask) { ask->reject(); }, &asked);
    QTest::mouseClick(control<QPushButton>(d, "playAlong"), Qt::LeftButton);
    QCOMPARE(message(d), QString("Cannot play along: korvane: no MIDI system: none here"));
    QTest::qWait(300);
    QVERIFY(!asked);
    QCOMPARE(recorded(), QStringList());
}

void DialogActionsTest::exportMovesTheProgressBarAndCancelEndsIt() {
    SearchDialog d(songs_.toStdString(), player_);
    d.show();
    searchAndSelect(d, "ninety.mid");
    const QString out = temp_.path() + "/videos/ninety video.mp4";
    QDir().mkpath(temp_.path() + "/videos");
    whenModal<QDialog>([&](QDialog* ask) {
        auto* file = ask->findChild<QLineEdit*>("file");
        auto* size = ask->findChild<QComboBox*>("size");
        QVERIFY(file && size);
        // The suggested file lies beside the song and has its name, with mp4 in place of mid.
        QCOMPARE(file->text(), songs_ + "/ninety.mp4");
        QCOMPARE(size->count(), 2);
        QCOMPARE(size->itemText(0), QString("1280x720"));
        QCOMPARE(size->itemText(1), QString("1920x1080"));
        file->setText(out);
        size->setCurrentIndex(1);
        ask->accept();
    });
    QTest::mouseClick(control<QPushButton>(d, "exportVideo"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(recorded(),
                              QStringList({"7", "--batch", "--export-video", out, "--size", "1920x1080",
                                           "--progress=plain", songs_ + "/ninety.mid", QDir::currentPath()}),
                              10000);
    auto* bar = control<QProgressBar>(d, "exportProgress");
    // The first line reports 0.000 and leaves the bar at 0, so this waits for a later one. With a
    // line about every 0.05 s the full count takes some 50 s, which leaves the export still
    // running when it is cancelled below.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 10000);
    const int seen = bar->value();
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > seen, 10000);   // the dialog keeps taking the lines
    QVERIFY(!control<QPushButton>(d, "exportVideo")->isEnabled());
    QVERIFY(!control<QPushButton>(d, "openFolder")->isEnabled());
    QVERIFY(control<QPushButton>(d, "1007")->isEnabled());   // the rest of the dialog stays usable

    QTest::mouseClick(control<QPushButton>(d, "cancelExport"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(message(d).startsWith("Export cancelled"), 10000);
    QVERIFY2(message(d).contains("the file is playable and holds 3 frames"), qPrintable(message(d)));
    QVERIFY(QFile::exists(out));
    // A cancelled export leaves a playable file, so its folder can be opened; after the failed
    // export in the next test it cannot.
    QVERIFY(control<QPushButton>(d, "openFolder")->isEnabled());
    QVERIFY(!control<QPushButton>(d, "cancelExport")->isEnabled());
    QVERIFY(control<QPushButton>(d, "exportVideo")->isEnabled());
}

void DialogActionsTest::aFailedExportShowsThePlayersMessage() {
    QFile(bin_ + "/export-fails").open(QIODevice::WriteOnly);
    SearchDialog d(songs_.toStdString(), player_);
    searchAndSelect(d, "ninety.mid");
    // Accepted as it stands, so the export goes to the suggested file, songs_/ninety.mp4, which
    // the message then names.
    whenModal<QDialog>([&](QDialog* ask) { ask->accept(); });
    QTest::mouseClick(control<QPushButton>(d, "exportVideo"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(message(d).startsWith("Export failed"), 10000);
    QCOMPARE(message(d), "Export failed: " + songs_ + "/ninety.mp4: cannot write (No space left on device)");
    QVERIFY(!control<QPushButton>(d, "openFolder")->isEnabled());
}

void DialogActionsTest::aPlayerThatCannotStartIsReported_data() {
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "/no such/player" << "no such file";
    // NOTEXEC and FOLDER stand for paths in the temporary folder, which the test puts in their
    // place.
    QTest::newRow("not executable") << "NOTEXEC" << "not an executable program";
    QTest::newRow("a folder") << "FOLDER" << "not an executable program";
}

void DialogActionsTest::aPlayerThatCannotStartIsReported() {
    QFETCH(QString, player);
    QFETCH(QString, reason);
    if (player == "NOTEXEC") {
        player = bin_ + "/plain file";
        // Creates an empty file without execute permission.
        QFile(player).open(QIODevice::WriteOnly);
    }
    // Folders normally carry the execute permission as well, so looking at that alone would not
    // turn this one down.
    if (player == "FOLDER") player = bin_;
    SearchDialog d(songs_.toStdString(), player);
    searchAndSelect(d, "ninety.mid");
    for (const char* action : {"1007", "playAlong", "exportVideo"}) {
        // Cleared so that the text left by the action before cannot satisfy the check.
        control<QLabel>(d, "message")->clear();
        // Answers a dialog if the action opens one. A poll that found none keeps running and may
        // answer the dialog of the next action, which it accepts just the same.
        whenModal<QDialog>([](QDialog* ask) { ask->accept(); });
        QTest::mouseClick(control<QPushButton>(d, action), Qt::LeftButton);
        // The start of the message may differ between the actions, so the check covers its end:
        // the player's path and the reason.
        QVERIFY2(message(d).endsWith(player + ": " + reason), qPrintable(action + QString(": ") + message(d)));
    }
}

void DialogActionsTest::aDoubleClickLaunches() {
    SearchDialog d(songs_.toStdString(), player_);
    d.show();
    searchAndSelect(d, "A/two parts.mid");
    auto* list = control<QListWidget>(d, "1004");
    QListWidgetItem* line = list->selectedItems().front();
    // The rectangle is in the viewport's coordinates, so the mouse events below go to the viewport
    // and not to the list itself.
    const QPoint at = list->visualItemRect(line).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);   // the view takes a double click on the line pressed
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // A double click passes the song alone, with no start time or part: one argument.
    QTRY_COMPARE_WITH_TIMEOUT(recorded(), QStringList({"1", songs_ + "/A/two parts.mid", QDir::currentPath()}), 10000);
}

// Supplies main with a QApplication. The moc file included after it is needed because a class with
// Q_OBJECT is defined in a source file rather than a header.
QTEST_MAIN(DialogActionsTest)
#include "dialog_actions_test.moc"
