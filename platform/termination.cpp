/*
 * Turns the two signals into a flag that the program can read in its own time.
 */
#include "platform/termination.h"

#include <csignal>

namespace {
std::atomic<int32_t>* terminationFlag = nullptr;

extern "C" void onTerminationSignal(int) {
    if (terminationFlag) terminationFlag->store(1, std::memory_order_relaxed);
}
}  // namespace

void raiseFlagOnTermination(std::atomic<int32_t>* flag) {
    static_assert(std::atomic<int32_t>::is_always_lock_free, "the flag is set from a signal handler");
    // Set before the handlers are installed, so that the first signal already finds it.
    terminationFlag = flag;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted resume after the handler.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
