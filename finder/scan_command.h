// The finder's command-line mode for scripts:
//   lumasift --scan DIR [--with PROGRAM]... [--programs]
// walks DIR as the dialog does, reads every song and prints the songs that select every
// PROGRAM (a number 0..127 or a General MIDI name), one relative path a line in table order, then
// the status line "Total Song Matches (m/N)". With --programs each line is "PATH: P1 P2 ..." (the
// song's programs, ascending).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// True when the arguments (without the program name) ask for the command-line mode.
bool isScanCommand(const std::vector<std::string>& args);

// Runs the command-line mode; returns the exit status (0 on success, 1 when DIR cannot be
// read, 2 for bad arguments) with messages on err.
int runScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
