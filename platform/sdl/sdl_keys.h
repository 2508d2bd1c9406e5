// SDL keys to the Windows virtual-key codes that the player's key array is indexed by.
#pragma once

#include <SDL.h>
#include <cstdint>

// The virtual-key code of an SDL key (letters 'A'..'Z', digits '0'..'9' and the three keys right of P
// and above Enter by their place on the keyboard, arrows, Escape, space, function keys, modifiers...); 0 for keys without one.
uint8_t virtualKeyFromSdl(const SDL_Keysym& key);
