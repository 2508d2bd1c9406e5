/*
 * Runs the player as a child process in two ways: a port query that blocks until the answer or a
 * timeout, and an export followed through signals. Both check the player path first. Export output
 * is cut into lines by readOutput(), which emits progress or hands the line to keepMessage(). When
 * the process ends, finished() combines the kept messages, the cancel flag and the file on disk
 * into one ended() signal.
 */
#include "finder/player_jobs.h"

#include "finder/song_launch.h"

#include <QFileInfo>

QString playerProblem(const QString& player) {
    QFileInfo info(player);
    if (player.isEmpty()) return "no player is named";
    if (!info.exists()) return player + ": no such file";
    // Directories usually carry execute permission too, so they need their own test.
    if (info.isDir() || !info.isExecutable()) return player + ": not an executable program";
    return {};
}

namespace {
QStringList toQt(const std::vector<std::string>& args) {
    QStringList out;
    for (const std::string& a : args) out << QString::fromStdString(a);
    return out;
}

// The last line of a program's output that says something.
QString lastLine(const QByteArray& output) {
    const QStringList lines = QString::fromLocal8Bit(output).split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.back().trimmed();
}
}  // namespace

bool queryMidiPorts(const QString& player, QStringList& ports, QString& error) {
    ports.clear();
    error = playerProblem(player);
    if (!error.isEmpty()) return false;
    QProcess process;
    process.start(player, toQt(listMidiPortsArguments()));
    if (!process.waitForStarted(5000)) {
        error = player + ": " + process.errorString();
        return false;
    }
    if (!process.waitForFinished(15000)) {
        // The second wait lets the killed process end before the local QProcess is destroyed.
        process.kill();
        process.waitForFinished(1000);
        error = "the player did not list its MIDI inputs within 15 s";
        return false;
    }
    // The exit code means nothing after a crash, so the exit status is tested as well.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = lastLine(process.readAllStandardError());
        if (error.isEmpty()) error = "the player could not list its MIDI inputs";
        return false;
    }
    for (const std::string& port : portsFromPlainList(process.readAllStandardOutput().toStdString()))
        ports << QString::fromStdString(port);
    return true;
}

ExportJob::ExportJob(QObject* parent) : QObject(parent) {
    // Error output joins standard output, so readOutput() sees the player's messages and its
    // progress in one stream.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    connect(&process_, &QProcess::readyRead, this, &ExportJob::readOutput);
    connect(&process_, &QProcess::finished, this, &ExportJob::finished);
}

ExportJob::~ExportJob() {
    if (!running()) return;
    // Must come before the waits below, which would otherwise still deliver output and the end of
    // the process to an object being destroyed.
    disconnect(&process_, nullptr, this, nullptr);
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(1000);
    }
}

bool ExportJob::start(const QString& player, const QStringList& args, const QString& out, QString& error) {
    if (running()) {
        error = "an export is already running";
        return false;
    }
    error = playerProblem(player);
    if (!error.isEmpty()) return false;
    // Reset before the process starts, so that no message or cancel from an earlier export shows
    // up in this one's result.
    out_ = out;
    partial_.clear();
    lastMessage_.clear();
    lastError_.clear();
    stoppedEarly_.clear();
    cancelled_ = false;
    process_.start(player, args);
    if (!process_.waitForStarted(5000)) {
        error = player + ": " + process_.errorString();
        return false;
    }
    return true;
}

void ExportJob::cancel() {
    if (!running()) return;
    cancelled_ = true;
    process_.terminate();
}

void ExportJob::keepMessage(const QString& line) {
    lastMessage_ = line;
    // 9 and 15 are the prefix lengths: "korvane: disk full" is kept as "disk full". A later line
    // with the same prefix replaces the earlier one.
    if (line.startsWith("korvane: ")) lastError_ = line.mid(9);
    if (line.startsWith("stopped early: ")) stoppedEarly_ = line.mid(15);
}

void ExportJob::readOutput() {
    partial_ += process_.readAll();
    // A read can end in mid-line: from "ab\ncd", "ab" is handled and "cd" waits in partial_ for
    // its newline. A negative progress value marks a line as a message.
    for (qsizetype end; (end = partial_.indexOf('\n')) >= 0;) {
        const QByteArray line = partial_.left(end).trimmed();
        partial_.remove(0, end + 1);
        const double done = progressFromLine(line.toStdString());
        if (done >= 0) emit progressed(done);
        else if (!line.isEmpty()) keepMessage(QString::fromLocal8Bit(line));
    }
}

void ExportJob::finished(int exitCode, QProcess::ExitStatus status) {
    // Drains the remaining output first, since the message below depends on it; a last line
    // without a newline is then kept as a message.
    readOutput();
    if (!partial_.trimmed().isEmpty()) keepMessage(QString::fromLocal8Bit(partial_.trimmed()));
    partial_.clear();
    QFileInfo file(out_);
    // A cancelled export passes this test only if the player handles the SIGTERM and exits with 0;
    // dying from the signal counts as a crash, not a normal exit.
    const bool fileLeft = status == QProcess::NormalExit && exitCode == 0 && file.exists() && file.size() > 0;
    QString message;
    if (cancelled_ && fileLeft)
        message = "Export cancelled: " + (stoppedEarly_.isEmpty() ? out_ + " is playable and holds what was rendered"
                                                                   : stoppedEarly_);
    else if (cancelled_)
        message = "Export cancelled before anything was written: no file was left";
    else if (fileLeft)
        message = "Exported " + out_;
    else
        message = "Export failed: " + (!lastError_.isEmpty()   ? lastError_
                                       : !lastMessage_.isEmpty() ? lastMessage_
                                                                 : QString("the player ended without a video"));
    emit ended(fileLeft, message);
}
