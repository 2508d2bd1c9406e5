/*
 * Checks how SDL key events become virtual-key codes, with one table whose rows each pair a key
 * built by keyOf with the code virtualKeyFromSdl must return. Rows where the symbol and the
 * scancode disagree settle which one decides: for the digit and bracket keys it is the scancode,
 * the key's place. Keys with no counterpart must give 0.
 */
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

namespace {
SDL_Keysym keyOf(SDL_Keycode sym, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
    // Zeroing the whole struct keeps the modifier state at none, so a row's result can depend only
    // on the two values set here.
    SDL_Keysym key = {};
    key.sym = sym;
    key.scancode = scancode;
    return key;
}
}  // namespace

TEST(VirtualKeys, ThePlayersKeysAndTheirNeighbours) {
    struct Case {
        SDL_Keysym key;
        int virtualKey;
    };
    // Letters are expected as capitals although SDL's letter symbols are lower case: SDLK_a is
    // 0x61, which lies inside the keypad digits' range of 0x60 to 0x69 below, so a symbol passed
    // through unchanged would read as a keypad key.
    const Case cases[] = {
        {keyOf(SDLK_SPACE, SDL_SCANCODE_SPACE), 0x20},
        {keyOf(SDLK_LEFT, SDL_SCANCODE_LEFT), 0x25},
        {keyOf(SDLK_UP, SDL_SCANCODE_UP), 0x26},
        {keyOf(SDLK_RIGHT, SDL_SCANCODE_RIGHT), 0x27},
        {keyOf(SDLK_DOWN, SDL_SCANCODE_DOWN), 0x28},
        {keyOf(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), 0x1B},
        {keyOf(SDLK_0, SDL_SCANCODE_0), 0x30},
        {keyOf(SDLK_1, SDL_SCANCODE_1), 0x31},
        {keyOf(SDLK_6, SDL_SCANCODE_6), 0x36},
        {keyOf(SDLK_9, SDL_SCANCODE_9), 0x39},
        // A layout that prints '&' on the first digit key still gives '1'.
        {keyOf(SDLK_AMPERSAND, SDL_SCANCODE_1), 0x31},
        {keyOf(SDLK_a, SDL_SCANCODE_A), 'A'},
        {keyOf(SDLK_z, SDL_SCANCODE_Z), 'Z'},
        {keyOf(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT), 0x10},
        {keyOf(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT), 0x10},
        {keyOf(SDLK_RETURN, SDL_SCANCODE_RETURN), 0x0D},
        {keyOf(SDLK_F1, SDL_SCANCODE_F1), 0x70},
        {keyOf(SDLK_F12, SDL_SCANCODE_F12), 0x7B},
        {keyOf(SDLK_KP_0, SDL_SCANCODE_KP_0), 0x60},
        {keyOf(SDLK_KP_9, SDL_SCANCODE_KP_9), 0x69},
        // The loop's keys by their place: a German layout prints letters there, a French one '^'
        // and '$'; a '[' typed elsewhere (AltGr on another key) is not the loop key.
        {keyOf(SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET), 0xDB},
        {keyOf(SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET), 0xDD},
        {keyOf(SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH), 0xDC},
        {keyOf(0xFC /* u with diaeresis */, SDL_SCANCODE_LEFTBRACKET), 0xDB},
        {keyOf(SDLK_PLUS, SDL_SCANCODE_RIGHTBRACKET), 0xDD},
        {keyOf(SDLK_CARET, SDL_SCANCODE_LEFTBRACKET), 0xDB},
        {keyOf(SDLK_DOLLAR, SDL_SCANCODE_RIGHTBRACKET), 0xDD},
        {keyOf(SDLK_LEFTBRACKET, SDL_SCANCODE_5), '5'},
        {keyOf(SDLK_UNKNOWN), 0},
        {keyOf(SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP), 0},
    };
    // A failing row does not stop the rest. The name printed comes from the symbol, so a row with
    // mismatched values shows the character, not the key's place.
    for (const Case& c : cases)
        EXPECT_EQ(virtualKeyFromSdl(c.key), c.virtualKey) << SDL_GetKeyName(c.key.sym);
}
