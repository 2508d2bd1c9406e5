#include "player/core/stage_reset.h"

#include "player/core/camera.h"
#include "player/core/drum_kit_state.h"
#include "player/core/harp_strings.h"
#include "player/core/percussion_state.h"
#include "player/core/player_flags.h"
#include "player/core/song_jump.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/core/transport.h"
#include "player/music/band_state.h"

void resetStage() {
    constexpr auto relaxed = std::memory_order_relaxed;
    fadeLevel.store(1.0f, relaxed);
    fadingIn.store(1, relaxed);
    resetCamera();
    songWasPlaying.store(0, relaxed);
    computeHarpStrings();
    resetBand();
    resetTransport();
    songPaused.store(0, relaxed);
    songStartPoint.store(0, relaxed);
    fillBarJumpRequest.store(-1.0f, relaxed);
}

void resetBand() {
    constexpr auto relaxed = std::memory_order_relaxed;
    drumIdleTicks.store(0, relaxed);
    // Cymbals, ride and hi-hat, drum energies, beater and strikers.
    resetDrumKitState();
    songProgress.store(0.0f, relaxed);
    // Channel kinds, instance counts, channel maps, the drum queue and the kit's flags.
    resetBandState();
    clearStrikeEnergies();

    for (InstrumentReset reset : bandHooks.instrumentReset)
        if (reset) reset();
}
