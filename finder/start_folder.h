// Which folder the finder searches when it starts: the folder named on its command line, else the
// one remembered from the last run, else the current folder.
#pragma once

#include <string>
#include <vector>

struct StartFolder {
    std::string folder;     // the folder to search, absolute
    std::string notice;     // why it is not the one asked for or remembered; empty when it is
};

// operands: the command line's arguments that are not options (at most one folder); remembered:
// the remembered folder (empty for none); current: the current folder. A folder that is not there
// (or not a folder) falls back to current with a notice naming it.
StartFolder chooseStartFolder(const std::vector<std::string>& operands, const std::string& remembered,
                              const std::string& current);
