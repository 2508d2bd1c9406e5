// The bagpipe: a bag under the player's arm that swells while the chanter plays and sinks in the
// rests (as the accordion's bellows follow its keys), three drones over the shoulder that quiver
// while it sounds and blow puffs from their tops, and a chanter whose holes the fingers close in
// the fingering of the last note. One bagpipe per instance: a chanter plays one note at a time.
// Key row = MIDI note − 67 (G4 to A5); notes outside are folded in by octaves (the note tool).
#pragma once

#include <atomic>
#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/instruments/common/steam_puffs.h"
#include "player/music/band_state.h"

constexpr int kBagpipeRows = 15;
constexpr int kBagpipeDrones = 3;
constexpr int kBagpipeFingers = 8;   // 0 left thumb (back), 1..3 left fingers, 4..7 right fingers

// Fingers on their holes ('1') for each row, finger 0 first.
extern const char* const bagpipeFingering[kBagpipeRows];
// True when finger k closes its hole for a row (false outside the table).
bool bagpipeFingerDown(int row, int finger);

// The bag and the drones of one instance. Tick writes; main reads.
struct BagpipeAir {
    std::atomic<float> fill{0.0f};    // 0 empty .. 1 full
    std::atomic<float> quiver{0.0f};  // the drones' quiver phase, radians, 0 .. 2 pi
    void clear() {
        fill.store(0.0f, std::memory_order_relaxed);
        quiver.store(0.0f, std::memory_order_relaxed);
    }
};

// Per tick: the bag fills by kBagFillStep while the chanter sounds and sinks by kBagSinkStep in
// the rests; the drones' phase advances by kQuiverStep while it sounds.
constexpr float kBagFillStep = 0.02f, kBagSinkStep = 0.004f, kQuiverStep = 0.35f;


// The state of each instance, indexed like bagpipeInstances.
extern HeldNotes<kBagpipeRows> bagpipeHeld[kMaxInstances];   // tick writes; main reads
extern BagpipeAir bagpipeAir[kMaxInstances];                  // tick writes; main reads
extern PuffRingTable<kBagpipeDrones> bagpipePuffs;            // one ring per drone

// The drone's turn about its root, degrees: the quiver's swing, as large as the bag is full.
float droneQuiverAngle(const BagpipeAir& air, int drone);

// The tick's bagpipe update: held notes keeping the last row, the bag and the drones, puffs from
// the drones while the chanter sounds. True when a note was pending or sounding.
bool updateBagpipes(int32_t now);
// Every bag empty, every note and puff gone (per-song reset).
void resetBagpipes();
// Draws every visible bagpipe. Main thread, at the stage's base matrix (kept).
void drawBagpipes();
// Puts the update and its reset into the tick's hooks (start-up).
void installBagpipeHooks();
