// The player's window procedure: what each window event does to the flags the player reads.
#pragma once

#include "platform/window.h"

// Activation sets windowActive (0 while minimised), a key sets or clears its keyDown entry, and
// closing the window raises quitFlag. Main thread.
void windowProcedure(const WindowEvent& event);
