// Lumasift: the song finder. `lumasift [DIR]` shows the search and launch dialog for DIR (else the
// folder remembered from the last run, else the current folder); with --scan it runs the
// command-line mode for scripts (no display needed).
#include "finder/scan_command.h"
#include "finder/search_dialog.h"
#include "finder/song_launch.h"
#include "finder/start_folder.h"

#include <QApplication>
#include <QFile>
#include <QSettings>

#include <cerrno>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string currentFolder() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (isScanCommand(args)) return runScanCommand(args, std::cout, std::cerr);

    QApplication app(argc, argv);
    // The settings (the folder searched) live in the standard place under these names.
    QCoreApplication::setOrganizationName("korvane");
    QCoreApplication::setApplicationName("lumasift");
    app.setWindowIcon(lumasiftIcon());

    std::vector<std::string> operands;
    const QStringList qtLeft = app.arguments();   // Qt's own options taken out
    for (int i = 1; i < qtLeft.size(); ++i) {
        if (qtLeft[i].startsWith('-')) {
            std::cerr << "lumasift: unknown option " << qtLeft[i].toStdString() << "\nTry 'lumasift --help'.\n";
            return 2;
        }
        operands.push_back(QFile::encodeName(qtLeft[i]).toStdString());
    }
    const QString remembered = QSettings().value(kFolderSetting).toString();
    StartFolder start = chooseStartFolder(operands, QFile::encodeName(remembered).toStdString(), currentFolder());
    SearchDialog dialog(start.folder, QString::fromStdString(defaultPlayerPath()));
    if (!operands.empty() && start.notice.empty())
        QSettings().setValue(kFolderSetting, QFile::decodeName(start.folder.c_str()));
    if (!start.notice.empty()) dialog.showStatusNotice(QString::fromStdString(start.notice));
    dialog.exec();
    return 0;
}
