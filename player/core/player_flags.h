// The player's shared flags: the few values through which the main thread, the 5 ms tick thread
// and the music thread steer each other. Every value is an atomic of the width the player uses,
// read and written with relaxed order (each is a self-contained value; none publishes another).
#pragma once

#include <atomic>
#include <cstdint>

// Keys held down, indexed by Windows virtual-key code (VK_SPACE 0x20, VK_LEFT 0x25, VK_RIGHT 0x27,
// VK_ESCAPE 0x1B, '0'..'9' 0x30..0x39). Written by the main thread (window events: 1 on press,
// 0 on release); read by the tick thread, which also clears one-shot keys after acting on them.
inline std::atomic<uint8_t> keyDown[256];
// Presses not yet acted on, by virtual-key code: counted up by the main thread on every key press
// (and key repeat), taken by the tick thread when it acts on them. A press released before the
// next tick, as a quick tap is at a low frame rate, still counts, and so does each of several
// presses within one tick (the pause and jump keys read this).
inline std::atomic<uint8_t> keyPressed[256];

// Virtual-key codes the player reads.
enum VirtualKey : uint8_t {
    VK_SHIFT = 0x10,
    VK_PAUSE = 0x13,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,    // Page Up
    VK_NEXT = 0x22,     // Page Down
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_RIGHT = 0x27,
    VK_L = 0x4C,
    VK_P = 0x50,
    VK_OEM_4 = 0xDB,    // the key right of P on a US keyboard, '[' there
    VK_OEM_5 = 0xDC,    // the key above Enter on a US keyboard, a backslash there
    VK_OEM_6 = 0xDD,    // the key right of VK_OEM_4, ']' on a US keyboard
};

// The main loop ends when non-zero. Written by the main thread (window closed, song not loaded,
// SIGINT/SIGTERM) and by the tick thread (closing fade done); read by the main thread.
inline std::atomic<int32_t> quitFlag{0};
// 1 once start-up is complete; the tick and the frame do nothing while 0. Written by the main thread.
inline std::atomic<int16_t> tickEnabled{0};
// The tick period in milliseconds, also the tick's time step. Written by the main thread at start-up.
inline std::atomic<int16_t> tickPeriod{5};
// 1 while the window is not minimised. Written by the main thread (window events); read by it.
inline std::atomic<uint8_t> windowActive{1};

// Song lifecycle. Written by the tick thread (and by the main thread at start-up and in the
// per-song reset, before the tick runs); read by the main thread's frame.
inline std::atomic<float> fadeLevel{1.0f};        // darkness of the fade overlay, 1 = black
inline std::atomic<int16_t> fadingIn{1};          // the opening fade is running
inline std::atomic<int16_t> songEnding{0};        // the closing fade is running
inline std::atomic<int16_t> quitRequested{0};     // the closing fade is complete
inline std::atomic<float> songProgress{0.0f};     // 0..1, how much of the song has been played
inline std::atomic<float> masterTempo{1.0f};      // speed factor 1..10, changed by the arrow keys

// 1 while the song's words are shown: set by --lyrics at start-up, toggled by key L. Written and
// read by the main thread (window procedure, frame).
inline std::atomic<int16_t> lyricsShown{1};
