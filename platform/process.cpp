/*
 * Starts a child process from an explicit path and later collects its exit status. The pid in a
 * successful SpawnResult is what waitProgram expects; check started first, since the pid of a
 * failed start is -1, which waitpid takes to mean any child.
 */
#include "platform/process.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

SpawnResult spawnProgram(const std::string& program, const std::vector<std::string>& args) {
    SpawnResult result;
    std::vector<char*> argv;
    // The pointers borrow the strings of program and args, which outlive the spawn call.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        // posix_spawn returns the error number itself, so errno is not consulted.
        result.error = program + ": " + std::strerror(rc);
        return result;
    }
    result.started = true;
    result.pid = pid;
    return result;
}

int waitProgram(int pid) {
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return -1;
}
