// The player's window procedure: what each window event does to the flags the player reads.
#pragma once

#include "platform/window.h"

// The part of the song (0..1) that a click at a window point (pixels from the top left of a
// width x height window) asks for, or negative for none. Set by start-up to the frame's fill bar
// test once it can answer; null: clicks do nothing. Main thread.
using SongPartAtPoint = float (*)(int x, int y, int width, int height);
inline SongPartAtPoint songPartAtPoint = nullptr;

// Activation sets windowActive (0 while minimised), a key sets or clears its keyDown entry (and
// a press of L, not its repeats, shows or hides the words: lyricsShown), a
// click on the song's fill bar asks the transport for a jump there, and closing the window raises
// quitFlag. Main thread.
void windowProcedure(const WindowEvent& event);
