// The finder's work with the player beyond a plain launch: checking the player path, asking the
// player for its MIDI inputs, and running a video export with its progress.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Why the player at path cannot be started ("PATH: no such file", "PATH: not an executable
// program"); empty when it can.
QString playerProblem(const QString& player);

// Asks the player for its MIDI inputs (`--list-midi-ports --plain`). False with the player's own
// message when it has none to offer (no MIDI system) or cannot be run.
bool queryMidiPorts(const QString& player, QStringList& ports, QString& error);

// One video export by the player, read as it goes: its progress lines move progressed(), its
// other lines are kept as its messages. Cancel sends SIGTERM, on which the player ends the file
// with what it has rendered.
class ExportJob : public QObject {
    Q_OBJECT
public:
    explicit ExportJob(QObject* parent = nullptr);
    // A running export is cancelled and given a few seconds to close its file.
    ~ExportJob() override;

    // Starts player with args, writing the video out; false with the reason when it cannot start.
    bool start(const QString& player, const QStringList& args, const QString& out, QString& error);
    // Asks the player to stop; ended() follows when it has.
    void cancel();
    bool running() const { return process_.state() != QProcess::NotRunning; }
    QString outPath() const { return out_; }

signals:
    // done: 0..1, at least once a second while the player renders.
    void progressed(double done);
    // The export is over. fileLeft: a playable file is at outPath(); message: what happened, for
    // the dialog (with the player's own message when it failed).
    void ended(bool fileLeft, const QString& message);

private:
    void readOutput();
    void keepMessage(const QString& line);
    void finished(int exitCode, QProcess::ExitStatus status);

    QProcess process_;
    QString out_;
    QByteArray partial_;       // an unfinished line of output
    QString lastMessage_;      // the player's last line that was not progress
    QString lastError_;        // its last "korvane: ..." message
    QString stoppedEarly_;     // what it says it left when stopped early
    bool cancelled_ = false;
};
