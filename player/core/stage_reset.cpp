/*
 * Sets the picture's fade itself and leaves the rest to the other modules' resets; these clear the
 * start point and the loop marks, so cueSongStart or cueSongLoop must come afterwards.
 */
#include "player/core/stage_reset.h"

#include "player/core/band_reset.h"
#include "player/core/camera.h"
#include "player/core/harp_strings.h"
#include "player/core/player_flags.h"
#include "player/core/song_jump.h"
#include "player/core/song_loop.h"
#include "player/core/tick_state.h"
#include "player/core/transport.h"

void resetStage() {
    constexpr auto relaxed = std::memory_order_relaxed;
    fadeLevel.store(1.0f, relaxed);
    fadingIn.store(1, relaxed);
    resetCamera();
    songWasPlaying.store(0, relaxed);
    computeHarpStrings();
    resetBand();
    resetTransport();
    resetSongJump();
    resetSongLoop();
}
