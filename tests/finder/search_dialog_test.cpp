// The search and launch dialog on the offscreen platform, over a song folder made by the test.
#include "finder/search_dialog.h"
#include "tests/finder/midi_bytes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace midibytes;

// Drives the dialog the way a user would, by clicking buttons and selecting rows, and reads the
// results back from its widgets. The first slot writes a song folder and a small shell script that
// stands in for the player; the later tests share both. Every test builds its own dialog, so
// selections don't carry over. What does carry over is the file the script leaves behind, which
// the tests that look for it delete first. Widgets are found by object names that are numbers.
class SearchDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others, and treats a slot ending in _data as the
    // table for its namesake rather than as a test.
    void initTestCase();
    void initialState();
    void searchListsEverySongAndEnablesControls();
    void trumpetAndTubaThenNothingSelected();
    void selectionNoSongSatisfies();
    void launchWithNothingSelectedDoesNothing();
    void launchStartsPlayerWithOneArgument_data();
    void launchStartsPlayerWithOneArgument();
    void launchWithMissingPlayerLeavesDialogAsItWas();

private:
    // Matches both type and object name. A missing widget ends the whole run through qFatal, so
    // callers use the result without a null check.
    template <typename T> T* control(SearchDialog& d, const char* id) {
        T* w = d.findChild<T*>(id);
        if (!w) qFatal("control %s missing", id);
        return w;
    }
    // Returns the rows as displayed, notices included, which is why the tests compare it with
    // songPaths to tell songs from notices.
    QStringList lines(SearchDialog& d) {
        QStringList out;
        auto* list = control<QListWidget>(d, "1004");
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    // Takes the expected paths from the dialog's own table, in its order, so the tests needn't
    // know the order in which the folder was walked.
    QStringList songPaths(SearchDialog& d) {
        QStringList out;
        for (const SongRecord& s : d.songs()) out << QString::fromStdString(s.path);
        return out;
    }
    // Rows are program numbers. The list allows multiple selection, so each call adds to what is
    // already selected: 56 and then 58 leaves both.
    void select(SearchDialog& d, std::initializer_list<int> programs) {
        auto* list = control<QListWidget>(d, "1003");
        for (int p : programs) list->item(p)->setSelected(true);
    }
    // mkpath creates all missing parent folders, as "A/B/C" needs, and also succeeds when they
    // exist.
    void write(const QString& rel, const Bytes& bytes) {
        QDir().mkpath(QFileInfo(songs_ + "/" + rel).path());
        writeFile((songs_ + "/" + rel).toStdString(), bytes);
    }

    QTemporaryDir temp_;
    QString songs_;       // the start folder; its name has a space
    QString player_;      // a fake player that records its arguments
    QString record_;      // where the fake player writes them
    // Must equal the number of songs initTestCase writes. The status texts in the tests spell out
    // the same 7, so adding a song means changing those too.
    const int kSongCount = 7;
};

void SearchDialogTest::initTestCase() {
    QVERIFY(temp_.isValid());
    songs_ = temp_.path() + "/song folder";
    QVERIFY(QDir().mkpath(songs_));
    // Trumpet is 56 and tuba 58. Three songs play a trumpet outside the drum channel: this one,
    // "trumpet.mid" and "drum tuba.mid". This is the one song that has both.
    write("brass/trumpet and tuba.mid", songWithPrograms({56, 58, 33}));
    write("trumpet.mid", songWithPrograms({56}));
    write("tuba.MID", songWithPrograms({58}));
    // Tuba only on the drum channel: never counts.
    write("drum tuba.mid", song({events({{0x00, 0xC9, 58}, {0x00, 0xC0, 56}, kEnd})}));
    // Counts as a song by its name, although its content is junk: it is listed, but no instrument
    // selection can match it.
    write("humid", junk(30));
    write("A/B/C/deep song.mid", songWithPrograms({0}));
    write("it's $(odd) & ; song.mid", songWithPrograms({0, 73}));

    // The folder and the script both have a space in their names, so the player's path has to be
    // used whole.
    QString bin = temp_.path() + "/player bin";
    QVERIFY(QDir().mkpath(bin));
    player_ = bin + "/fake player";
    record_ = bin + "/arguments.txt";
    QFile script(player_);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Writes the argument count, each argument on its own line, and the working directory. The
    // output goes to a temporary name and is then renamed, so a test that sees the final file sees
    // all of it.
    script.write("#!/bin/sh\n"
                 "out=\"$(dirname \"$0\")/arguments\"\n"
                 "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; pwd; } > \"$out.tmp\"\n"
                 "mv \"$out.tmp\" \"$out.txt\"\n");
    // Closing flushes the script to disk; Linux also refuses to execute a file that is still open
    // for writing.
    script.close();
    QVERIFY(chmod(player_.toLocal8Bit().constData(), 0755) == 0);
}

void SearchDialogTest::initialState() {
    SearchDialog d(songs_.toStdString(), player_);
    QVERIFY(d.windowTitle().contains("Lumasift"));
    QVERIFY(!d.windowIcon().isNull());
    QCOMPARE(control<QPushButton>(d, "1")->text(), QString("Quit"));
    QVERIFY(control<QPushButton>(d, "1")->isDefault());
    QCOMPARE(control<QPushButton>(d, "1005")->text(), QString("Search For Songs"));
    QCOMPARE(control<QPushButton>(d, "1007")->text(), QString("Launch"));
    QCOMPARE(control<QPushButton>(d, "1010")->text(), QString("Browse for EXE"));
    QStringList labels;
    // The labels are looked up by their text rather than by object name.
    for (QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
    QVERIFY(labels.contains("MIDI Instruments:"));
    QVERIFY(labels.contains("Songs"));

    auto* instruments = control<QListWidget>(d, "1003");
    // Row number and program number must agree, since select relies on it; the names at rows 0,
    // 56, 58 and 127 check this at both ends and in between.
    QCOMPARE(instruments->count(), 128);
    QCOMPARE(instruments->item(0)->text(), QString("Acoustic Grand Piano"));
    QCOMPARE(instruments->item(56)->text(), QString("Trumpet"));
    QCOMPARE(instruments->item(58)->text(), QString("Tuba"));
    QCOMPARE(instruments->item(127)->text(), QString("Gunshot"));
    QCOMPARE(instruments->selectionMode(), QAbstractItemView::MultiSelection);
    QCOMPARE(control<QListWidget>(d, "1004")->selectionMode(), QAbstractItemView::SingleSelection);

    // The folder has already been walked at this point, so the total is known, but the list shows
    // two lines of advice instead of paths until Search is clicked.
    QCOMPARE(d.songs().size(), size_t(kSongCount));
    QCOMPARE(lines(d), QStringList({"Press the Search button to look through all MIDI files",
                                    "This can take awhile, please be patient"}));
    QCOMPARE(control<QLineEdit>(d, "1006")->text(), QString("Total Song Matches (7/7)"));
    QVERIFY(control<QLineEdit>(d, "1006")->isReadOnly());
    QCOMPARE(control<QLineEdit>(d, "1009")->text(), player_);

    // Before a search, Search is the one enabled control of these four. The next test checks that
    // a click reverses all four.
    QVERIFY(control<QPushButton>(d, "1005")->isEnabled());
    QVERIFY(!instruments->isEnabled());
    QVERIFY(!control<QPushButton>(d, "1010")->isEnabled());
    QVERIFY(!control<QPushButton>(d, "1007")->isEnabled());

    // The dialog keeps the proportions of its layout: the song list is about twice as wide as
    // the instrument list and lies to its right.
    QRect songs = control<QListWidget>(d, "1004")->geometry(), instrumentsBox = instruments->geometry();
    QVERIFY(songs.left() > instrumentsBox.right());
    // Integer arithmetic with some tolerance: an instrument list 200 wide needs a song list wider
    // than 340. The dialog was never shown, so its layout must be in place without that.
    QVERIFY(songs.width() > instrumentsBox.width() * 17 / 10);
}

void SearchDialogTest::searchListsEverySongAndEnablesControls() {
    SearchDialog d(songs_.toStdString(), player_);
    d.show();
    QTest::mouseClick(control<QPushButton>(d, "1005"), Qt::LeftButton);
    // There is no wait after the click, so the list must be filled by the time the click returns.
    QCOMPARE(lines(d), songPaths(d));
    QVERIFY(lines(d).contains("A/B/C/deep song.mid"));
    QVERIFY(lines(d).contains("humid"));
    QCOMPARE(control<QLineEdit>(d, "1006")->text(), QString("Total Song Matches (7/7)"));
    QVERIFY(!control<QPushButton>(d, "1005")->isEnabled());
    QVERIFY(control<QListWidget>(d, "1003")->isEnabled());
    QVERIFY(control<QPushButton>(d, "1010")->isEnabled());
    QVERIFY(control<QPushButton>(d, "1007")->isEnabled());
}

void SearchDialogTest::trumpetAndTubaThenNothingSelected() {
    SearchDialog d(songs_.toStdString(), player_);
    QTest::mouseClick(control<QPushButton>(d, "1005"), Qt::LeftButton);
    select(d, {56});
    QCOMPARE(control<QLineEdit>(d, "1006")->text(), QString("Total Song Matches (3/7)"));
    // Adds to the trumpet selection, and a song must have every selected instrument, so three
    // matches shrink to one.
    select(d, {58});
    QCOMPARE(lines(d), QStringList({"brass/trumpet and tuba.mid"}));
    QCOMPARE(control<QLineEdit>(d, "1006")->text(), QString("Total Song Matches (1/7)"));

    // An empty selection puts no condition on the songs, so all seven come back.
    control<QListWidget>(d, "1003")->clearSelection();
    QCOMPARE(lines(d), songPaths(d));
    QCOMPARE(control<QLineEdit>(d, "1006")->text(), QString("Total Song Matches (7/7)"));
}

void SearchDialogTest::selectionNoSongSatisfies() {
    SearchDialog d(songs_.toStdString(), player_);
    QTest::mouseClick(control<QPushButton>(d, "1005"), Qt::LeftButton);
    select(d, {127});
    QCOMPARE(lines(d), QStringList({"No songs found that match"}));
    QCOMPARE(control<QLineEdit>(d, "1006")->text(), QString("Total Song Matches (0/7)"));
    // The notice is not a song: selecting it is impossible, so Launch starts nothing.
    auto* list = control<QListWidget>(d, "1004");
    // In a single-selection list this would normally select the row; the selection stays empty
    // because the notice can't be selected.
    list->setCurrentRow(0);
    QVERIFY(list->selectedItems().isEmpty());
}

void SearchDialogTest::launchWithNothingSelectedDoesNothing() {
    // A record left by an earlier launch would make the check below fail.
    QFile::remove(record_);
    SearchDialog d(songs_.toStdString(), player_);
    QTest::mouseClick(control<QPushButton>(d, "1005"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(d, "1007"), Qt::LeftButton);
    // Nothing signals that a process was not started, so the test gives a wrongly started player
    // half a second to leave its record.
    QTest::qWait(500);
    QVERIFY(!QFile::exists(record_));
}

void SearchDialogTest::launchStartsPlayerWithOneArgument_data() {
    QTest::addColumn<QString>("song");
    QTest::newRow("three folders deep") << "A/B/C/deep song.mid";
    // Quotes, $(...), & and ; would all act if the name went through a shell; they must reach the
    // player unchanged.
    QTest::newRow("shell characters") << "it's $(odd) & ; song.mid";
}

void SearchDialogTest::launchStartsPlayerWithOneArgument() {
    QFETCH(QString, song);
    QFile::remove(record_);
    SearchDialog d(songs_.toStdString(), player_);
    QTest::mouseClick(control<QPushButton>(d, "1005"), Qt::LeftButton);
    auto* list = control<QListWidget>(d, "1004");
    QList<QListWidgetItem*> found = list->findItems(song, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    found.front()->setSelected(true);
    QTest::mouseClick(control<QPushButton>(d, "1007"), Qt::LeftButton);

    // The player runs as its own process, so the test polls for its record, for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record_), 10000);
    QFile record(record_);
    QVERIFY(record.open(QIODevice::ReadOnly));
    QStringList got = QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts);
    // One argument, the song's full path, and the test's own working directory. A path split at
    // its spaces would raise the count above 1.
    QCOMPARE(got, QStringList({"1", songs_ + "/" + song, QDir::currentPath()}));
}

void SearchDialogTest::launchWithMissingPlayerLeavesDialogAsItWas() {
    SearchDialog d(songs_.toStdString(), temp_.path() + "/no such player");
    QTest::mouseClick(control<QPushButton>(d, "1005"), Qt::LeftButton);
    // After a search row 0 is a real song, so the click gets as far as trying to start the player.
    control<QListWidget>(d, "1004")->item(0)->setSelected(true);
    QStringList before = lines(d);
    QTest::mouseClick(control<QPushButton>(d, "1007"), Qt::LeftButton);
    QCOMPARE(lines(d), before);
    QVERIFY(control<QPushButton>(d, "1007")->isEnabled());
    QCOMPARE(control<QLineEdit>(d, "1006")->text(), QString("Total Song Matches (7/7)"));
}

// Supplies main with an application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(SearchDialogTest)
#include "search_dialog_test.moc"
