// The commands of zrc, the asset-archive tool, callable in-process so that tests can run them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs one zrc command line (args without the program name):
//   pack OUT.ZRC FILE...          store the files, named by their bare names, in the given order
//   list ARCHIVE                  each entry's name, size and data offset
//   extract ARCHIVE NAME [-o FILE] copy an entry out (to its stored name in the current folder)
//   info FILE | ARCHIVE:NAME      model counts, texture names and bounding box; picture size and depth
//   verify ARCHIVE                directory, data region, duplicate names, every model and picture
// Normal output goes to out, errors to err. Returns the exit status: 0 done, 1 failed, 2 usage.
int runZrc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
