// The song path taken from a command line: never longer than the command line, and for anything
// over 4 characters a prefix of it (less at most one quote at each end).
#include "player/shell/command_line.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string commandLine(reinterpret_cast<const char*>(data), size);
    const std::string path = songPathFromCommandLine(commandLine);
    if (size <= 4) {
        if (path != kDefaultSongName) std::abort();
        return 0;
    }
    if (path.size() > size) std::abort();
    const size_t start = commandLine[0] == '"' ? 1 : 0;
    if (commandLine.compare(start, path.size(), path) != 0) std::abort();
    return 0;
}
