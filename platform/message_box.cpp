// The parts of the message box every implementation shares.
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> boxesShown{true};
}

void setMessageBoxesShown(bool shown) { boxesShown.store(shown); }

bool messageBoxesShown() { return boxesShown.load(); }

void printMessageToStderr(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}
