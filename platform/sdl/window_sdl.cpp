// The window through SDL: one window with an OpenGL compatibility context (no profile is
// requested); full screen switches the display mode.
#include "platform/window.h"

#include "platform/sdl/sdl_keys.h"

#include <SDL.h>

namespace {
// What openWindow has set up so far. closeWindow releases just what is set here, so openWindow can
// call it after a failure at any stage.
SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
bool videoStarted = false;
bool fullScreenMode = false;

// Picks the display mode of the requested size; the closest refresh rate and depth the display
// offers serve. False when the display has no mode of that size.
bool chooseDisplayMode(const WindowMode& mode, SDL_DisplayMode& chosen, std::string& error) {
    SDL_DisplayMode wanted = {};
    wanted.format = mode.colourBits <= 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
    wanted.w = mode.width;
    wanted.h = mode.height;
    wanted.refresh_rate = mode.refreshRate;
    // SDL may answer with a larger mode than the one asked for, say 1024 x 768 for 800 x 600, so
    // the size is compared as well; the refresh rate and format may differ.
    if (!SDL_GetClosestDisplayMode(0, &wanted, &chosen) || chosen.w != mode.width || chosen.h != mode.height) {
        error = "the display has no " + std::to_string(mode.width) + " x " + std::to_string(mode.height) + " mode";
        return false;
    }
    return true;
}
}  // namespace

bool openWindow(const char* title, const WindowMode& mode, std::string& error) {
    if (window) {
        error = "a window is already open";
        return false;
    }
    // The program handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("video: ") + SDL_GetError();
        return false;
    }
    videoStarted = true;
    fullScreenMode = mode.fullScreen;

    // SDL chooses the window's pixel format from these attributes when it creates the window, so
    // they have to be set first. The reset clears what an earlier caller left.
    SDL_GL_ResetAttributes();
    bool sixteen = mode.colourBits <= 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, sixteen ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, sixteen ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, sixteen ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);

    // Stays hidden until the context is current; the steps between can still fail and close it
    // again.
    window = SDL_CreateWindow(title, 0, 0, mode.width, mode.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        // SDL's error text is copied before closeWindow runs, whose own SDL calls could replace
        // it.
        error = std::string("window: ") + SDL_GetError();
        closeWindow();
        return false;
    }
    if (mode.fullScreen) {
        SDL_DisplayMode displayMode;
        if (!chooseDisplayMode(mode, displayMode, error) || SDL_SetWindowDisplayMode(window, &displayMode) != 0 ||
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
            // A reason from chooseDisplayMode is kept; SDL's text is used only when error is still
            // empty.
            if (error.empty()) error = std::string("display mode: ") + SDL_GetError();
            closeWindow();
            return false;
        }
    }
    context = SDL_GL_CreateContext(window);
    if (!context || SDL_GL_MakeCurrent(window, context) != 0) {
        error = std::string("GL context: ") + SDL_GetError();
        closeWindow();
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    return true;
}

bool windowIsOpen() { return window != nullptr; }

// True means that an event was taken from the queue, not that it matters: one of no interest
// leaves the default WindowEvent. A caller empties the queue by polling until false.
bool pollWindowEvent(WindowEvent& event) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    event = WindowEvent{};
    switch (e.type) {
    case SDL_QUIT:
        event.type = WindowEventType::Close;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            event.type = WindowEventType::Close;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            event.type = WindowEventType::Activate;
            event.minimised = true;
            break;
        // These events don't say by themselves whether the window is minimised, so the window's
        // present flags are asked. A focus loss that comes with minimising can thus report it too.
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            event.type = WindowEventType::Activate;
            event.minimised = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && window) {
            event.type = WindowEventType::MouseDown;
            event.x = e.button.x;
            event.y = e.button.y;
            SDL_GetWindowSize(window, &event.width, &event.height);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event.virtualKey = virtualKeyFromSdl(e.key.keysym);
        // A key without a code keeps the default type. Repeats of a held key are not filtered:
        // each gives another KeyDown.
        if (event.virtualKey != 0) event.type = e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp;
        break;
    default:
        break;
    }
    return true;
}

void swapWindow() {
    if (window) SDL_GL_SwapWindow(window);
}

// Undoes openWindow in reverse order, clearing each item as it goes, so a second call or one on a
// half-opened window does nothing more. The result lists only a failure to release the current
// context; the remaining steps run regardless.
std::vector<WindowReleaseStep> closeWindow() {
    std::vector<WindowReleaseStep> failed;
    // Full screen is left while the window still exists, which gives the display its desktop mode
    // back.
    if (fullScreenMode && window) {
        SDL_SetWindowFullscreen(window, 0);
        SDL_ShowCursor(SDL_ENABLE);
    }
    if (context) {
        if (SDL_GL_MakeCurrent(window, nullptr) != 0) failed.push_back(WindowReleaseStep::ReleaseCurrentContext);
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    // SDL counts the starts of a subsystem, so this quits once for each successful start.
    if (videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
    }
    fullScreenMode = false;
    return failed;
}
