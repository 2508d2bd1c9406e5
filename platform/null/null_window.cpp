// A window without pixels or GL context, for tests of the code that drives a window.
#include "platform/null/null_platform.h"

#include <deque>

namespace {
bool open = false;
bool failNextOpen = false;
long swaps = 0;
WindowMode lastMode;
// Events are kept across openWindow, so a test may queue them before the window opens; closeWindow
// drops those not yet polled.
std::deque<WindowEvent> pending;
std::function<void(long)> swapHook;
}  // namespace

void setNullWindowSwapHook(std::function<void(long)> hook) { swapHook = std::move(hook); }
void pushNullWindowEvent(const WindowEvent& event) { pending.push_back(event); }
long nullWindowSwapCount() { return swaps; }
WindowMode nullWindowMode() { return lastMode; }
void failNextNullWindowOpen() { failNextOpen = true; }

bool openWindow(const char*, const WindowMode& mode, std::string& error) {
    // A window that is already open is refused as well, and either refusal uses up the
    // failNextOpen request.
    if (open || failNextOpen) {
        failNextOpen = false;
        error = "null window refused";
        return false;
    }
    open = true;
    swaps = 0;
    lastMode = mode;
    return true;
}

bool windowIsOpen() { return open; }

bool pollWindowEvent(WindowEvent& event) {
    if (pending.empty()) return false;
    event = pending.front();
    pending.pop_front();
    return true;
}

void swapWindow() {
    if (!open) return;
    // Counted before the hook runs, so the hook sees 1 on the first swap after opening.
    ++swaps;
    if (swapHook) swapHook(swaps);
}

std::vector<WindowReleaseStep> closeWindow() {
    // The swap count, the last mode and the hook are left alone, so a test can still read the
    // counters after closing.
    open = false;
    pending.clear();
    return {};
}
