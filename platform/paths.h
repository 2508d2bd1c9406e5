// Where the running program and its data live.
#pragma once

#include <string>

// The folder of the running executable (from /proc/self/exe), without a trailing '/'.
std::string executableDirectory();

// The shared data folder of an installed copy whose programs are in exeDirectory: ../share/korvane.
std::string installedDataDirectory(const std::string& exeDirectory);

// True when exeDirectory belongs to an installed copy (its ../share/korvane/ folder exists): the
// programs' folder is then not the user's, whoever may write to it.
bool isInstalledCopy(const std::string& exeDirectory);

// Finds a data file the programs ship: beside the executable first, then in ../share/korvane/
// (an installed copy). Returns the first path that exists, or the path beside the executable
// when neither does (so that messages name the primary place).
std::string findDataFile(const std::string& name);

// The user's configuration folder for Korvane: $XDG_CONFIG_HOME/korvane, or ~/.config/korvane.
std::string userConfigDirectory();

// True when a file could be created in folder (checked with access(W_OK)).
bool folderIsWritable(const std::string& folder);
