/*
 * Empties the window's event queue before it draws, so a run of events delays the next frame, and
 * turns the swap count into a rate when the clock's second changes.
 */
#include "player/shell/main_loop.h"

#include "platform/window.h"
#include "player/core/player_flags.h"
#include "player/shell/window_procedure.h"

int32_t framesThisSecond = 0;
double framesPerSecond = 0.0;
std::time_t fpsSecond = 0;
long framesSwappedTotal = 0;

void runMainLoop(FrameFunction drawFrame) {
    while (quitFlag.load(std::memory_order_relaxed) == 0) {
        WindowEvent event;
        if (pollWindowEvent(event)) {
            windowProcedure(event);
            continue;
        }
        // An inactive window draws nothing but is still swapped and counted.
        if (windowActive.load(std::memory_order_relaxed) != 0 && drawFrame() == 0) {
            quitFlag.store(1, std::memory_order_relaxed);
            continue;
        }
        swapWindow();
        ++framesThisSecond;
        ++framesSwappedTotal;
        std::time_t now = std::time(nullptr);
        // fpsSecond starts at 0, so the first swap closes a second at once and gives a rate of 1.
        if (now > fpsSecond) {
            framesPerSecond = static_cast<double>(framesThisSecond);
            framesThisSecond = 0;
            fpsSecond = now;
        }
    }
}
