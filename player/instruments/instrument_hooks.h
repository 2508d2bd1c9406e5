// Plugs every instrument family into the animation tick and the per-song reset. The shell calls
// it once at start-up, on the main thread, before the timer starts.
#pragma once

// Fills bandHooks with each family's update, the drum kit's strike, decay and puff steps, and the
// families' per-song resets.
void installInstrumentHooks();
