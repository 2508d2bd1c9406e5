// The finder's search and launch dialog: the instrument list, the song list with its status line,
// and the player executable that Launch starts.
#pragma once

#include "finder/song_table.h"

#include <QDialog>
#include <QIcon>

#include <string>

class QLineEdit;
class QListWidget;
class QPushButton;

// The finder's icon, drawn at every size the desktop asks for.
QIcon lumasiftIcon();

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog and initialises it: fills the instrument list, walks startFolder for songs
    // and shows the hints; player is the executable Launch starts.
    SearchDialog(const std::string& startFolder, const QString& player, QWidget* parent = nullptr);

    // The songs the walk found, with their programs once Search has run.
    const SongTable& songs() const { return songs_; }

private:
    void buildControls();
    void search();                 // reads every song and lists them all
    void filter();                 // lists the songs that select every chosen instrument
    void launch();                 // starts the player on the selected song
    void browse();                 // picks the player executable
    void listSongs(const std::vector<size_t>& indexes);
    void setStatus(size_t matches);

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
};
