// Stand-in instrument updates for tests and benchmarks: every update slot runs the shared
// countdown convention over every record of its kind (pending slots count down, started notes
// move into the row's hold, holds run down, quiet records hide), without any animation.
#pragma once

// Fills bandHooks.update with the stand-ins (the puff slot gets none).
void installConventionUpdates();
