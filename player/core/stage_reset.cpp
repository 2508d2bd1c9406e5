#include "player/core/stage_reset.h"

#include "player/core/camera.h"
#include "player/core/drum_kit_state.h"
#include "player/core/harp_strings.h"
#include "player/core/percussion_state.h"
#include "player/core/player_flags.h"
#include "player/core/tick.h"
#include "player/core/tick_state.h"
#include "player/core/transport.h"
#include "player/music/band_state.h"

void resetStage() {
    constexpr auto relaxed = std::memory_order_relaxed;
    fadeLevel.store(1.0f, relaxed);
    fadingIn.store(1, relaxed);
    resetCamera();
    drumIdleTicks.store(0, relaxed);
    songWasPlaying.store(0, relaxed);

    computeHarpStrings();
    // Cymbals, ride and hi-hat, drum energies, beater and strikers.
    resetDrumKitState();
    songProgress.store(0.0f, relaxed);
    // Channel kinds, instance counts, channel maps, the drum queue and the kit's flags.
    resetBandState();
    clearStrikeEnergies();
    resetTransport();

    for (InstrumentReset reset : bandHooks.instrumentReset)
        if (reset) reset();
}
