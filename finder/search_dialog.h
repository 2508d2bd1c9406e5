// The finder's search and launch dialog: the instrument list, the song list with its status line,
// and the player executable that Launch starts; beside them the folder searched ("Folder..."),
// each song's length and parts once read, and the actions on the selected song: Play from...,
// Play along..., Export video... (with its progress, Cancel and Open folder).
#pragma once

#include "finder/song_table.h"

#include <QDialog>
#include <QIcon>

#include <string>

class ExportJob;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

// The finder's icon, drawn at every size the desktop asks for.
QIcon lumasiftIcon();

// The settings key of the folder searched, remembered for the next run.
constexpr const char* kFolderSetting = "folder";

// Song line data beside the path: the details text ("2:31  5 parts") the line shows at its right.
constexpr int kSongDetailsRole = Qt::UserRole + 1;

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog and initialises it: fills the instrument list, walks startFolder for songs
    // and shows the hints; player is the executable Launch starts.
    SearchDialog(const std::string& startFolder, const QString& player, QWidget* parent = nullptr);
    ~SearchDialog() override;

    // The songs the walk found, with their programs once Search has run.
    const SongTable& songs() const { return songs_; }
    // The folder searched.
    const std::string& folder() const { return startFolder_; }
    // Searches folder from now on: walks it and starts over as after initialisation, and
    // remembers it for the next run. False, with the reason in the message line, when it cannot
    // be listed (the folder searched stays as it was).
    bool setFolder(const std::string& folder);
    // Shows a notice in the status line (e.g. why the remembered folder was not searched).
    void showStatusNotice(const QString& text);

private:
    void buildControls();
    void buildActions();
    void initialiseSongs();        // walks the folder and shows the hints
    void search();                 // reads every song and lists them all
    void filter();                 // lists the songs that select every chosen instrument
    void launch();                 // starts the player on the selected song
    void browse();                 // picks the player executable
    void chooseFolder();           // picks the folder searched
    void playFrom();               // asks for a start time and launches there
    void playAlong();              // asks for a part and a MIDI input and launches with them
    void exportVideo();            // asks for a file and a size and runs the export
    void exportEnded(bool fileLeft, const QString& message);
    void openExportFolder();
    void showSongMenu(const QPoint& at);
    void listSongs(const std::vector<size_t>& indexes);
    void setStatus(size_t matches);
    void setSongActionsEnabled(bool enabled);
    void showMessage(const QString& text);
    const SongRecord* selectedSong() const;
    bool start(const SongRecord& song, const std::vector<std::string>& options);
    QString player() const;

    SongTable songs_;
    std::string startFolder_;

    QPushButton* quitButton_ = nullptr;       // id 1
    QListWidget* instrumentList_ = nullptr;   // id 1003
    QListWidget* songList_ = nullptr;         // id 1004
    QPushButton* searchButton_ = nullptr;     // id 1005
    QLineEdit* statusLine_ = nullptr;         // id 1006
    QPushButton* launchButton_ = nullptr;     // id 1007
    QLineEdit* playerPath_ = nullptr;         // id 1009
    QPushButton* browseButton_ = nullptr;     // id 1010
    QPushButton* folderButton_ = nullptr;     // "folderButton"
    QLineEdit* folderLine_ = nullptr;         // "folder": the folder searched
    QPushButton* playFromButton_ = nullptr;   // "playFrom"
    QPushButton* playAlongButton_ = nullptr;  // "playAlong"
    QPushButton* exportButton_ = nullptr;     // "exportVideo"
    QProgressBar* exportProgress_ = nullptr;  // "exportProgress"
    QPushButton* cancelButton_ = nullptr;     // "cancelExport"
    QPushButton* openFolderButton_ = nullptr; // "openFolder"
    QLabel* messageLine_ = nullptr;           // "message": errors and the export's outcome
    ExportJob* exportJob_ = nullptr;
};
