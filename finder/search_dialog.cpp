#include "finder/search_dialog.h"

#include "finder/instrument_names.h"
#include "finder/song_launch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr const char* kNoMatch = "No songs found that match";

// Lays controls out in dialog units: a quarter of the font's average character width across and
// an eighth of its height down, so that the whole dialog keeps its proportions at any font size.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        QFontMetricsF metrics(font);
        const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        x_ = metrics.horizontalAdvance(letters) / letters.size() / 4.0;
        y_ = metrics.height() / 8.0;
    }
    QRect rect(int x, int y, int w, int h) const {
        return QRect(qRound(x * x_), qRound(y * y_), qRound(w * x_), qRound(h * y_));
    }
    QSize size(int w, int h) const { return QSize(qRound(w * x_), qRound(h * y_)); }

private:
    double x_ = 1.5, y_ = 1.625;
};

QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

SearchDialog::SearchDialog(const std::string& startFolder, const QString& player, QWidget* parent)
    : QDialog(parent), startFolder_(startFolder) {
    buildControls();

    setWindowIcon(lumasiftIcon());
    for (const char* name : kInstrumentNames) instrumentList_->addItem(QString::fromLatin1(name));
    statusLine_->setText(QString::fromStdString(totalMatchesText(0, 0)));
    playerPath_->setText(player);
    songList_->addItem("Searching songs...");

    std::string error;
    if (!walkSongFolder(startFolder_, songs_, error)) std::fprintf(stderr, "lumasift: %s\n", error.c_str());

    songList_->clear();
    songList_->addItem("Press the Search button to look through all MIDI files");
    songList_->addItem("This can take awhile, please be patient");
    setStatus(songs_.size());
    browseButton_->setEnabled(false);
    instrumentList_->setEnabled(false);
    launchButton_->setEnabled(false);
}

void SearchDialog::buildControls() {
    setWindowTitle("Lumasift Song Finder");
    // A caption and no window menu or close box: the dialog ends through Quit (or Escape).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    DialogUnits du(font());
    setFixedSize(du.size(320, 219));

    auto place = [&](QWidget* w, const char* id, QRect r) {
        if (id) w->setObjectName(id);
        w->setGeometry(r);
        return w;
    };
    quitButton_ = new QPushButton("Quit", this);
    place(quitButton_, "1", du.rect(263, 7, 50, 16));
    quitButton_->setDefault(true);
    place(new QLabel("MIDI Instruments:", this), nullptr, du.rect(7, 7, 60, 8));
    instrumentList_ = new QListWidget(this);
    place(instrumentList_, "1003", du.rect(7, 17, 105, 174));
    instrumentList_->setSelectionMode(QAbstractItemView::MultiSelection);
    searchButton_ = new QPushButton("Search For Songs", this);
    place(searchButton_, "1005", du.rect(119, 19, 85, 14));
    place(new QLabel("Songs", this), nullptr, du.rect(121, 54, 20, 8));
    launchButton_ = new QPushButton("Launch", this);
    place(launchButton_, "1007", du.rect(146, 52, 34, 14));
    statusLine_ = new QLineEdit(this);
    place(statusLine_, "1006", du.rect(181, 52, 132, 14));
    statusLine_->setReadOnly(true);
    songList_ = new QListWidget(this);
    place(songList_, "1004", du.rect(119, 67, 194, 125));
    songList_->setSelectionMode(QAbstractItemView::SingleSelection);
    browseButton_ = new QPushButton("Browse for EXE", this);
    place(browseButton_, "1010", du.rect(7, 198, 60, 14));
    playerPath_ = new QLineEdit(this);
    place(playerPath_, "1009", du.rect(70, 198, 243, 14));

    connect(quitButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(searchButton_, &QPushButton::clicked, this, &SearchDialog::search);
    connect(instrumentList_, &QListWidget::itemSelectionChanged, this, &SearchDialog::filter);
    connect(launchButton_, &QPushButton::clicked, this, &SearchDialog::launch);
    connect(browseButton_, &QPushButton::clicked, this, &SearchDialog::browse);
}

void SearchDialog::setStatus(size_t matches) {
    statusLine_->setText(QString::fromStdString(totalMatchesText(matches, songs_.size())));
}

void SearchDialog::listSongs(const std::vector<size_t>& indexes) {
    songList_->clear();
    for (size_t i : indexes) {
        auto* line = new QListWidgetItem(fromPath(songs_[i].path));
        line->setData(Qt::UserRole, qulonglong(i));
        songList_->addItem(line);
    }
}

void SearchDialog::search() {
    searchButton_->setEnabled(false);
    songList_->clear();
    // The window keeps painting while the songs are read; clicks wait until the search is done.
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    auto progress = [&](size_t read, size_t total) {
        if (sinceRepaint.elapsed() < 40 && read < total) return;
        statusLine_->setText(QString("Reading songs... %1/%2").arg(read).arg(total));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sinceRepaint.restart();
    };
    readAllSongs(startFolder_, songs_, progress);

    listSongs(filterSongs(songs_, {}));
    setStatus(songs_.size());
    browseButton_->setEnabled(true);
    instrumentList_->setEnabled(true);
    launchButton_->setEnabled(true);
}

void SearchDialog::filter() {
    std::vector<int> programs;
    for (const QListWidgetItem* item : instrumentList_->selectedItems())
        programs.push_back(instrumentList_->row(item));
    std::vector<size_t> matches = filterSongs(songs_, programs);
    listSongs(matches);
    if (!programs.empty() && matches.empty()) {
        // The notice cannot be selected, so Launch never takes it for a song.
        auto* notice = new QListWidgetItem(kNoMatch);
        notice->setFlags(Qt::ItemIsEnabled);
        songList_->addItem(notice);
    }
    setStatus(matches.size());
}

void SearchDialog::launch() {
    QList<QListWidgetItem*> selected = songList_->selectedItems();
    if (selected.isEmpty()) return;
    QVariant index = selected.front()->data(Qt::UserRole);
    if (!index.isValid() || index.toULongLong() >= songs_.size()) return;
    const std::string& song = songs_[size_t(index.toULongLong())].path;
    std::string player = QFile::encodeName(playerPath_->text()).toStdString();
    SpawnResult started = launchSong(player, startFolder_, song);
    if (!started.started) std::fprintf(stderr, "lumasift: cannot start %s\n", started.error.c_str());
}

void SearchDialog::browse() {
    QString chosen = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                  "Midi Playing Executable (*)");
    if (!chosen.isEmpty()) playerPath_->setText(chosen);
}
