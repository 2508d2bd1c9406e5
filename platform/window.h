// The player's one window with its OpenGL compatibility context (an SDL implementation in sdl/, a
// null one for tests in null/; the build picks one). Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The screen mode a window is opened in.
struct WindowMode {
    int width = 1024;            // client width in pixels; in full screen also the display mode's
    int height = 768;            // client height in pixels
    int colourBits = 32;         // 16 or 32 bits per pixel of the display mode and the pixel format
    int refreshRate = 75;        // display frequency in full screen; 0 = the display's default
    bool fullScreen = true;      // switch the display mode and cover the screen; else a normal window
};

// What happened to the window, as the player's window procedure sees it.
enum class WindowEventType : uint8_t {
    Activate,                    // shown, hidden, focused or minimised: see minimised
    KeyDown,                     // a key went down (also for repeats): see virtualKey
    KeyUp,                       // a key came up: see virtualKey
    Close,                       // the user closed the window
    MouseDown,                   // the left mouse button went down: see x, y, width, height
    Ignored,                     // other mouse and window events the player does not use
};

// One window event.
struct WindowEvent {
    WindowEventType type = WindowEventType::Ignored;
    uint8_t virtualKey = 0;      // Windows virtual-key code for KeyDown/KeyUp (never 0 for those)
    bool minimised = false;      // for Activate: the window is now minimised
    int x = 0, y = 0;            // for MouseDown: the pointer in client pixels from the top left
    int width = 0, height = 0;   // for MouseDown: the client size
};

// Opens the window in mode with a double-buffered context (16-bit depth, 1-bit stencil) current on
// this thread, hides the mouse cursor over it, and raises it. False with the reason in error; what
// was made is released again.
bool openWindow(const char* title, const WindowMode& mode, std::string& error);
// True while a window is open.
bool windowIsOpen();
// Takes the next waiting event; false when none is waiting.
bool pollWindowEvent(WindowEvent& event);
// Shows the back buffer (may wait for the display).
void swapWindow();
// A release step of closeWindow that can fail.
enum class WindowReleaseStep : uint8_t {
    ReleaseCurrentContext,       // making no context current
    DeleteContext,               // deleting the GL context
    DestroyWindow,               // destroying the window
};

// Restores the display mode (and the cursor, in full screen), releases the context and closes the
// window. Returns the steps that failed; every step runs. Safe when nothing or only part was opened.
std::vector<WindowReleaseStep> closeWindow();
