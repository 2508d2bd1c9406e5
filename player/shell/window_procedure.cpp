#include "player/shell/window_procedure.h"

#include "player/core/player_flags.h"

void windowProcedure(const WindowEvent& event) {
    switch (event.type) {
    case WindowEventType::Activate:
        windowActive.store(event.minimised ? 0 : 1, std::memory_order_relaxed);
        break;
    case WindowEventType::KeyDown:
        keyDown[event.virtualKey].store(1, std::memory_order_relaxed);
        break;
    case WindowEventType::KeyUp:
        keyDown[event.virtualKey].store(0, std::memory_order_relaxed);
        break;
    case WindowEventType::Close:
        quitFlag.store(1, std::memory_order_relaxed);
        break;
    case WindowEventType::Ignored:
        break;
    }
}
