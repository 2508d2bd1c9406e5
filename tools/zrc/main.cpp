/*
 * Passes the arguments after the program name to runZrc, whose result becomes the exit status.
 */
#include <iostream>

#include "tools/zrc/zrc_commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return runZrc(args, std::cout, std::cerr);
}
