// The small dialogs of the finder's actions on a song: the part and MIDI input to play along
// with, and the file and picture size of a video export.
#pragma once

#include "finder/midi_program_reader.h"
#include "finder/song_launch.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;

// "Play along": the song's parts (channel and instrument; object name "parts") and the MIDI
// inputs (object name "inputs": the player's own virtual input first, then ports).
class PlayAlongDialog : public QDialog {
    Q_OBJECT
public:
    PlayAlongDialog(const SongFacts& facts, const QStringList& ports, QWidget* parent = nullptr);
    int channel() const;     // the chosen part's channel, 1..16
    QString port() const;    // the chosen input's full name; empty for the virtual input

private:
    QListWidget* parts_ = nullptr;
    QComboBox* inputs_ = nullptr;
};

// "Export video": the file to write (object name "file", suggested from the song's name, with a
// Browse... button) and the picture size (object name "size").
class ExportVideoDialog : public QDialog {
    Q_OBJECT
public:
    ExportVideoDialog(const QString& suggestedPath, QWidget* parent = nullptr);
    QString path() const;
    VideoSize size() const;

private:
    void browse();

    QLineEdit* file_ = nullptr;
    QComboBox* size_ = nullptr;
};
