#include "player/core/band_reset.h"

#include "player/core/drum_kit_state.h"
#include "player/core/percussion_state.h"
#include "player/core/player_flags.h"
#include "player/core/tick_state.h"
#include "player/core/band_hooks.h"
#include "player/music/band_state.h"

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
