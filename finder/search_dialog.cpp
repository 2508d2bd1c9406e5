/*
 * Drives the finder's window through two states, before and after a search, around one song table.
 * initialiseSongs fills the table with paths and locks the instrument list and the song actions;
 * search reads the songs and unlocks them; filter then relists whenever the chosen instruments
 * change. Song lines carry their table index, which selectedSong turns back into a record for the
 * actions. Launch, Play from and Play along end in start, while an export runs in exportJob_ and
 * reports back by signals, so it can outlast a change of folder.
 */
#include "finder/search_dialog.h"

#include "finder/action_dialogs.h"
#include "finder/instrument_names.h"
#include "finder/player_jobs.h"
#include "finder/song_launch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QUrl>

#include <cstdio>

namespace {

constexpr const char* kNoMatch = "No songs found that match";

// Lays controls out in dialog units: a quarter of the font's average character width across and
// an eighth of its height down, so that the whole dialog keeps its proportions at any font size.
class DialogUnits {
public:
    // Averages the advance of the 52 letters and splits it in four; the height is split in eight.
    // With an average letter of 8 pixels and a height of 16, both units are 2 pixels, so rect(7,
    // 7, 60, 8) becomes 14, 14, 120, 16.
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

// Table paths are held as bytes and Qt wants Unicode; this pair converts between them with the
// platform's file name encoding.
QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Draws a song line as the path at the left (elided in the middle when long) and, once the song is
// read, its details at the right; the line's text stays the path.
class SongLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the style draw the line without its text, then paints path and details on top, so that
    // the selection background keeps the desktop's look.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString details = index.data(kSongDetailsRole).toString();
        // The hints and the no-match notice carry no details and are drawn as ordinary lines.
        if (details.isEmpty()) return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QString path = item.text;
        // Emptied once the path is copied, or the style would draw it a second time beneath the
        // text painted below.
        item.text.clear();
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view).adjusted(2, 0, -2, 0);
        const int detailsWidth = item.fontMetrics.horizontalAdvance(details);
        const bool selected = item.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The path gives up the width of the details plus a gap of 8 pixels: in a text area of 300
        // pixels with details of 70, it is elided to 222.
        painter->drawText(text.adjusted(0, 0, -detailsWidth - 8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          item.fontMetrics.elidedText(path, Qt::ElideMiddle, text.width() - detailsWidth - 8));
        // The placeholder colour dims the details; on a selected line the highlight text colour
        // set above stays, to keep them readable.
        if (!selected) painter->setPen(item.palette.color(QPalette::PlaceholderText));
        painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, details);
        painter->restore();
    }
};

}  // namespace

// The order matters: initialiseSongs uses the widgets and, through setSongActionsEnabled,
// exportJob_, so both build steps come first. Instruments are added in the order of
// kInstrumentNames because filter takes a row's number as the program number.
SearchDialog::SearchDialog(const std::string& startFolder, const QString& player, QWidget* parent)
    : QDialog(parent), startFolder_(startFolder) {
    buildControls();
    buildActions();

    setWindowIcon(lumasiftIcon());
    for (const char* name : kInstrumentNames) instrumentList_->addItem(QString::fromLatin1(name));
    statusLine_->setText(QString::fromStdString(totalMatchesText(0, 0)));
    playerPath_->setText(player);
    initialiseSongs();
}

SearchDialog::~SearchDialog() = default;

// Puts the dialog back to its state before a search, at the start and after a change of folder.
// The songs are not read yet, so the instrument list and the song actions are disabled until
// search has run.
void SearchDialog::initialiseSongs() {
    folderLine_->setText(fromPath(startFolder_));
    songList_->clear();
    songList_->addItem("Searching songs...");

    songs_.clear();
    std::string error;
    if (!walkSongFolder(startFolder_, songs_, error)) showMessage(QString::fromStdString("Cannot search " + error));

    songList_->clear();
    songList_->addItem("Press the Search button to look through all MIDI files");
    songList_->addItem("This can take awhile, please be patient");
    setStatus(songs_.size());
    searchButton_->setEnabled(true);
    browseButton_->setEnabled(false);
    instrumentList_->clearSelection();
    instrumentList_->setEnabled(false);
    launchButton_->setEnabled(false);
    setSongActionsEnabled(false);
}

// Walks the folder into a throwaway table first, so that a failure leaves songs_, the list and the
// saved setting untouched. On success initialiseSongs walks it again to fill songs_.
bool SearchDialog::setFolder(const std::string& folder) {
    SongTable probe;
    std::string error;
    if (!walkSongFolder(folder, probe, error)) {
        showMessage(QString::fromStdString("Cannot search " + error));
        return false;
    }
    startFolder_ = folder;
    QSettings().setValue(kFolderSetting, fromPath(folder));
    // Cleared before initialiseSongs, not after it, so that an error from the second walk stays
    // visible.
    showMessage(QString());
    initialiseSongs();
    return true;
}

void SearchDialog::showStatusNotice(const QString& text) { statusLine_->setText(text); }

void SearchDialog::buildControls() {
    setWindowTitle("Lumasift Song Finder");
    // A caption and no window menu or close box: the dialog ends through Quit (or Escape).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The units are taken from the font once, and the window size is fixed to match; a later
    // change of font would not move the controls.
    DialogUnits du(font());
    setFixedSize(du.size(320, 266));

    // Names and positions a widget in one step; a null id leaves it unnamed, as for the plain
    // captions.
    auto place = [&](QWidget* w, const char* id, QRect r) {
        if (id) w->setObjectName(id);
        w->setGeometry(r);
        return w;
    };
    quitButton_ = new QPushButton("Quit", this);
    place(quitButton_, "1", du.rect(263, 7, 50, 16));
    // Enter presses Quit unless another button has the focus, which then takes over the default
    // role.
    quitButton_->setDefault(true);
    place(new QLabel("MIDI Instruments:", this), nullptr, du.rect(7, 7, 60, 8));
    instrumentList_ = new QListWidget(this);
    place(instrumentList_, "1003", du.rect(7, 17, 105, 174));
    // A click toggles one instrument and leaves the others, so a set can be built up without
    // modifier keys.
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

    folderButton_ = new QPushButton("Folder...", this);
    place(folderButton_, "folderButton", du.rect(208, 19, 50, 14));
    folderLine_ = new QLineEdit(this);
    place(folderLine_, "folder", du.rect(119, 36, 194, 12));
    folderLine_->setReadOnly(true);
    folderLine_->setFrame(false);
    // A view does not take ownership of its delegate; with the list as parent, it is deleted along
    // with the list.
    songList_->setItemDelegate(new SongLineDelegate(songList_));
    // Without this policy the list would not emit customContextMenuRequested, and showSongMenu
    // would not run.
    songList_->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(quitButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(searchButton_, &QPushButton::clicked, this, &SearchDialog::search);
    connect(instrumentList_, &QListWidget::itemSelectionChanged, this, &SearchDialog::filter);
    connect(launchButton_, &QPushButton::clicked, this, &SearchDialog::launch);
    connect(browseButton_, &QPushButton::clicked, this, &SearchDialog::browse);
    connect(folderButton_, &QPushButton::clicked, this, &SearchDialog::chooseFolder);
    // The signal's item is dropped: launch goes by the selection, which the first click of the
    // pair has already set.
    connect(songList_, &QListWidget::itemDoubleClicked, this, &SearchDialog::launch);
    connect(songList_, &QListWidget::customContextMenuRequested, this, &SearchDialog::showSongMenu);
}

void SearchDialog::buildActions() {
    DialogUnits du(font());
    auto button = [&](const char* text, const char* id, QRect r) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(id);
        b->setGeometry(r);
        return b;
    };
    playFromButton_ = button("Play from...", "playFrom", du.rect(7, 217, 70, 14));
    playAlongButton_ = button("Play along...", "playAlong", du.rect(81, 217, 70, 14));
    exportButton_ = button("Export video...", "exportVideo", du.rect(155, 217, 70, 14));
    exportProgress_ = new QProgressBar(this);
    exportProgress_->setObjectName("exportProgress");
    exportProgress_->setGeometry(du.rect(7, 236, 198, 12));
    exportProgress_->setRange(0, 1000);
    exportProgress_->setValue(0);
    exportProgress_->setFormat("%p%");
    cancelButton_ = button("Cancel", "cancelExport", du.rect(209, 235, 50, 14));
    openFolderButton_ = button("Open folder", "openFolder", du.rect(263, 235, 50, 14));
    cancelButton_->setEnabled(false);
    openFolderButton_->setEnabled(false);
    messageLine_ = new QLabel(this);
    messageLine_->setObjectName("message");
    messageLine_->setGeometry(du.rect(7, 252, 306, 12));
    messageLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    exportJob_ = new ExportJob(this);
    connect(playFromButton_, &QPushButton::clicked, this, &SearchDialog::playFrom);
    connect(playAlongButton_, &QPushButton::clicked, this, &SearchDialog::playAlong);
    connect(exportButton_, &QPushButton::clicked, this, &SearchDialog::exportVideo);
    connect(cancelButton_, &QPushButton::clicked, exportJob_, &ExportJob::cancel);
    connect(openFolderButton_, &QPushButton::clicked, this, &SearchDialog::openExportFolder);
    // The bar counts in thousandths: a fraction of 0.5 sets 500 of 1000, shown as 50%.
    connect(exportJob_, &ExportJob::progressed, this, [this](double done) { exportProgress_->setValue(int(done * 1000)); });
    connect(exportJob_, &ExportJob::ended, this, &SearchDialog::exportEnded);
}

// Export has a second condition: a search that finishes while an export is running must not turn
// its button on again. exportEnded does that later.
void SearchDialog::setSongActionsEnabled(bool enabled) {
    playFromButton_->setEnabled(enabled);
    playAlongButton_->setEnabled(enabled);
    exportButton_->setEnabled(enabled && !exportJob_->running());
}

// The label has a fixed width, so the tooltip repeats the text for messages too long to fit. An
// empty text clears both.
void SearchDialog::showMessage(const QString& text) {
    messageLine_->setText(text);
    messageLine_->setToolTip(text);
}

void SearchDialog::setStatus(size_t matches) {
    statusLine_->setText(QString::fromStdString(totalMatchesText(matches, songs_.size())));
}

// Adds one line per index, in the order given. For {2, 5}, row 0 stores 2 and row 1 stores 5, so a
// row need not match a table position. The stored numbers hold only until songs_ is refilled,
// which is why initialiseSongs clears the list too.
void SearchDialog::listSongs(const std::vector<size_t>& indexes) {
    songList_->clear();
    for (size_t i : indexes) {
        const SongRecord& song = songs_[i];
        auto* line = new QListWidgetItem(fromPath(song.path));
        line->setData(Qt::UserRole, qulonglong(i));
        line->setData(kSongDetailsRole, QString::fromStdString(songDetailsText(song)));
        QStringList parts;
        for (const std::string& part : partLines(song.facts)) parts << QString::fromStdString(part);
        line->setToolTip(parts.join('\n'));
        songList_->addItem(line);
    }
}

// Search stays disabled when this ends, until initialiseSongs starts over with a newly walked
// table.
void SearchDialog::search() {
    searchButton_->setEnabled(false);
    songList_->clear();
    // The window keeps painting while the songs are read; clicks wait until the search is done.
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    auto progress = [&](size_t read, size_t total) {
        // Repaints at most once in 40 ms, since handling events for every song would slow the
        // reading. The last call passes regardless of time, so the line ends on the full count.
        if (sinceRepaint.elapsed() < 40 && read < total) return;
        statusLine_->setText(QString("Reading songs... %1/%2").arg(read).arg(total));
        // Holding back mouse and keyboard input keeps a click from changing the folder, and with
        // it songs_, while the table is being filled.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sinceRepaint.restart();
    };
    readAllSongs(startFolder_, songs_, progress);

    // An empty program list sets no condition, so the whole table is listed.
    listSongs(filterSongs(songs_, {}));
    setStatus(songs_.size());
    browseButton_->setEnabled(true);
    instrumentList_->setEnabled(true);
    launchButton_->setEnabled(true);
    setSongActionsEnabled(true);
}

// Rows serve directly as program numbers: with rows 0 and 5 selected, programs is {0, 5} and a
// song has to select both. With nothing selected the full list returns, without the notice.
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

// Null when nothing is selected or the line is no song: the hints store no index, so their data is
// an invalid QVariant. The pointer leads into songs_ and holds only until the table is refilled.
const SongRecord* SearchDialog::selectedSong() const {
    QList<QListWidgetItem*> selected = songList_->selectedItems();
    if (selected.isEmpty()) return nullptr;
    QVariant index = selected.front()->data(Qt::UserRole);
    if (!index.isValid() || index.toULongLong() >= songs_.size()) return nullptr;
    return &songs_[size_t(index.toULongLong())];
}

QString SearchDialog::player() const { return playerPath_->text(); }

// The path is checked anew at every start, because its line can be edited by hand. On failure the
// reason is left in the message line, and false tells playFrom and playAlong not to clear it.
bool SearchDialog::start(const SongRecord& song, const std::vector<std::string>& options) {
    const QString problem = playerProblem(player());
    if (!problem.isEmpty()) {
        showMessage("Cannot start the player: " + problem);
        return false;
    }
    SpawnResult started = launchSong(toPath(player()), startFolder_, song.path, options);
    if (!started.started) showMessage(QString::fromStdString("Cannot start the player: " + started.error));
    return started.started;
}

void SearchDialog::launch() {
    if (const SongRecord* song = selectedSong()) start(*song, {});
}

void SearchDialog::playFrom() {
    const SongRecord* song = selectedSong();
    if (!song) return showMessage("Select a song to play from a moment of it");
    QInputDialog ask(this);
    ask.setObjectName("startTime");
    ask.setWindowTitle("Play from");
    ask.setLabelText(QString("Start at (m:ss; the song is %1 long):")
                         .arg(QString::fromStdString(minutesAndSeconds(song->facts.seconds))));
    ask.setTextValue("0:00");
    if (ask.exec() != QDialog::Accepted) return;
    double seconds = 0;
    std::string error;
    if (!parseStartTime(ask.textValue().toStdString(), seconds, error)) return showMessage(QString::fromStdString(error));
    // The length is known only for a song that has been read, so others skip this check. The end
    // itself is refused too: for a song of 150 seconds, 2:30 fails and 2:29 passes.
    if (song->read && seconds >= song->facts.seconds)
        return showMessage(QString("%1 is past the end of the song (%2)")
                               .arg(ask.textValue(), QString::fromStdString(minutesAndSeconds(song->facts.seconds))));
    if (start(*song, playFromOptions(seconds))) showMessage(QString());
}

void SearchDialog::playAlong() {
    const SongRecord* song = selectedSong();
    if (!song) return showMessage("Select a song to play along with");
    if (song->facts.partCount() == 0) return showMessage("This song has no part to play along with");
    QStringList ports;
    QString error;
    // The inputs are asked of the player named in the path line, as that program will open the
    // port. If it cannot answer, the dialog is not shown.
    if (!queryMidiPorts(player(), ports, error)) return showMessage("Cannot play along: " + error);
    PlayAlongDialog ask(song->facts, ports, this);
    // Channels count from 1, so 0 means that no part was chosen.
    if (ask.exec() != QDialog::Accepted || ask.channel() == 0) return;
    if (start(*song, playAlongOptions(ask.channel(), ask.port().toStdString()))) showMessage(QString());
}

// Does not go through start: exportJob_ runs the player, so that progress and outcome come back as
// signals. Export and Cancel change over only once the job has started; if it fails to start,
// Export stays enabled and Cancel disabled.
void SearchDialog::exportVideo() {
    const SongRecord* song = selectedSong();
    if (!song) return showMessage("Select a song to export");
    ExportVideoDialog ask(fromPath(suggestedVideoPath(startFolder_, song->path)), this);
    if (ask.exec() != QDialog::Accepted || ask.path().isEmpty()) return;
    QStringList args;
    for (const std::string& a : exportVideoArguments(toPath(ask.path()), ask.size(), songArgument(startFolder_, song->path)))
        args << QString::fromStdString(a);
    QString error;
    exportProgress_->setValue(0);
    // Until now the button belonged to the previous export; exportEnded enables it again if this
    // one leaves a file.
    openFolderButton_->setEnabled(false);
    if (!exportJob_->start(player(), args, ask.path(), error)) return showMessage("Cannot export: " + error);
    showMessage("Exporting " + ask.path() + "...");
    exportButton_->setEnabled(false);
    cancelButton_->setEnabled(true);
}

void SearchDialog::exportEnded(bool fileLeft, const QString& message) {
    showMessage(message);
    cancelButton_->setEnabled(false);
    openFolderButton_->setEnabled(fileLeft);
    // Follows Launch, which is enabled only after a search: if the folder was changed during the
    // export, its songs are still unread and Export has to stay off.
    exportButton_->setEnabled(launchButton_->isEnabled());
}

void SearchDialog::openExportFolder() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(exportJob_->outPath()).absolutePath()));
}

void SearchDialog::chooseFolder() {
    const QString chosen = QFileDialog::getExistingDirectory(this, "Folder to search", fromPath(startFolder_));
    if (!chosen.isEmpty()) setFolder(toPath(chosen));
}

// Shows no menu in three cases: on empty space, on the no-match notice, which is not selectable,
// and before a search, when the hints could be selected but Launch is disabled.
void SearchDialog::showSongMenu(const QPoint& at) {
    QListWidgetItem* line = songList_->itemAt(at);
    if (!line || !(line->flags() & Qt::ItemIsSelectable) || !launchButton_->isEnabled()) return;
    // The actions go by the selection, not by the line clicked, so the line is selected first;
    // single selection drops the former one.
    line->setSelected(true);
    QMenu menu(this);
    menu.addAction("Launch", this, &SearchDialog::launch);
    menu.addAction("Play from...", this, &SearchDialog::playFrom);
    menu.addAction("Play along...", this, &SearchDialog::playAlong);
    menu.addAction("Export video...", this, &SearchDialog::exportVideo)->setEnabled(!exportJob_->running());
    // The position comes in viewport coordinates, so the viewport has to map it; the list's own
    // origin lies outside its frame.
    menu.exec(songList_->viewport()->mapToGlobal(at));
}

// The choice is not checked here but in start, before the player is launched. A cancelled dialog
// gives an empty string and leaves the path as it was.
void SearchDialog::browse() {
    QString chosen = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                  "Midi Playing Executable (*)");
    if (!chosen.isEmpty()) playerPath_->setText(chosen);
}
