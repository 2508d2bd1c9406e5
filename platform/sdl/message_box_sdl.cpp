// Message boxes through SDL, shown only when a real display is there.
#include "platform/message_box.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

namespace {
// Judges by the environment alone, without starting SDL: an offscreen or dummy SDL_VIDEODRIVER
// overrules both display variables, and an empty variable counts as unset.
bool displayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}
}  // namespace

void showMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
    // Comes before the checks, so that the text gets out even when no box can be shown.
    printMessageToStderr(text, caption);
    if (!messageBoxesShown() || !displayAvailable()) return;
    Uint32 flags = icon == MessageIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr);
}
