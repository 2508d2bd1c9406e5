/*
 * Turns window events into atomic flags, counters and requests for other code to poll, so handling
 * an event never draws, seeks or quits by itself. The relaxed stores order no other data between
 * threads.
 */
#include "player/shell/window_procedure.h"

#include "player/core/player_flags.h"
#include "player/core/song_jump.h"

void windowProcedure(const WindowEvent& event) {
    switch (event.type) {
    case WindowEventType::Activate:
        windowActive.store(event.minimised ? 0 : 1, std::memory_order_relaxed);
        break;
    case WindowEventType::KeyDown:
        // L shows or hides the words; a held key's repeats find it down already.
        if (event.virtualKey == VK_L && keyDown[VK_L].load(std::memory_order_relaxed) == 0)
            lyricsShown.store(lyricsShown.load(std::memory_order_relaxed) == 1 ? 0 : 1, std::memory_order_relaxed);
        // Must follow the L test above, which needs the key's state from before this event.
        keyDown[event.virtualKey].store(1, std::memory_order_relaxed);
        // Repeats count too: a press with two repeats adds 3 while keyDown stays 1.
        keyPressed[event.virtualKey].fetch_add(1, std::memory_order_relaxed);
        break;
    case WindowEventType::KeyUp:
        keyDown[event.virtualKey].store(0, std::memory_order_relaxed);
        break;
    case WindowEventType::MouseDown: {
        const float part = songPartAtPoint ? songPartAtPoint(event.x, event.y, event.width, event.height) : -1.0f;
        // Zero is a valid request, and a newer click replaces an older one.
        if (part >= 0.0f) fillBarJumpRequest.store(part, std::memory_order_relaxed);
        break;
    }
    case WindowEventType::Close:
        quitFlag.store(1, std::memory_order_relaxed);
        break;
    case WindowEventType::Ignored:
        break;
    }
}
