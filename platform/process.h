// Starting another program directly (no shell, so no argument is ever re-parsed) and waiting for it.
#pragma once

#include <string>
#include <vector>

struct SpawnResult {
    bool started = false;     // the program was found and started
    int pid = -1;
    std::string error;        // why it did not start, in plain words
};

// Starts program (a path) with args (not including the program itself); the working directory
// and environment are inherited.
SpawnResult spawnProgram(const std::string& program, const std::vector<std::string>& args);

// Waits for a started program; returns its exit status, or -1 when it was killed by a signal or
// could not be waited for.
int waitProgram(int pid);
