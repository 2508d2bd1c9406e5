// Lumasift: the song finder. Without arguments it shows the search and launch dialog for the
// current folder; with --scan it runs the command-line mode for scripts (no display needed).
#include "finder/scan_command.h"
#include "finder/search_dialog.h"
#include "finder/song_launch.h"

#include <QApplication>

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
    app.setApplicationName("lumasift");
    app.setWindowIcon(lumasiftIcon());
    SearchDialog dialog(currentFolder(), QString::fromStdString(defaultPlayerPath()));
    dialog.exec();
    return 0;
}
