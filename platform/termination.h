// Ending the program on SIGINT and SIGTERM the way closing its window does.
#pragma once

#include <atomic>
#include <cstdint>

// From now on SIGINT and SIGTERM store 1 into flag (which must live for the whole run) and the
// program goes on to end normally.
void raiseFlagOnTermination(std::atomic<int32_t>* flag);
