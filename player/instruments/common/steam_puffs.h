// Steam puffs: a ring of small clouds that leave a blowing instrument, drift up and away, turn,
// grow while they slow down and vanish. The tick starts and moves them; the draw shows them.
// The drum kit's whistles have one ring each; the small winds one ring per key row.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "player/music/band_state.h"

class Model;

constexpr int kPuffsPerRing = 100;
// Ticks between two puffs of a blowing instrument, less one.
constexpr int16_t kPuffSpawnTicks = 2;
// Upward drift per tick added to every kit-whistle puff; the small winds' puffs have none.
constexpr float kKitPuffRise = 0.1f;

// One puff. Tick thread writes; main thread reads (draw).
struct SteamPuff {
    std::atomic<float> distance{0.0f};   // how far it has travelled; 0 = gone
    std::atomic<float> speed{0.0f};      // distance gained per tick, falls by 4 % a tick
    std::atomic<float> xRotation{0.0f}, zRotation{0.0f};   // degrees
    std::atomic<float> xOffset{0.0f}, yOffset{0.0f};       // drift sideways and up
    std::atomic<float> lift{0.0f};       // height given at its start
    std::atomic<float> xRotationRate{0.0f}, zRotationRate{0.0f}, xOffsetRate{0.0f}, yOffsetRate{0.0f};
};

// The puffs of one blowing instrument. Tick thread writes; main thread reads.
struct PuffRing {
    std::atomic<int16_t> ringIndex{0};        // where the next puff starts, 0..99
    std::atomic<int16_t> spawnCountdown{0};   // ticks until the next puff may start
    std::atomic<int16_t> livePuffs{0};        // puffs started and not yet gone (tick thread only)
    SteamPuff puffs[kPuffsPerRing];
    // Every puff gone, ring index and countdown 0.
    void clear();
};

// Starts a puff at the ring index with the given lift and random turn and drift rates (four
// numbers from randomNumber(); rise is added to the upward drift rate), and moves the ring index on.
void startPuff(PuffRing& ring, float lift, float rise = kKitPuffRise);
// One tick of a blowing instrument: a puff starts when the spawn countdown is below 1 (the
// countdown then goes back to kPuffSpawnTicks), otherwise the countdown goes down by 1.
void blowPuffs(PuffRing& ring, float lift, float rise = kKitPuffRise);
// One tick of every live puff: out, slower, turned and drifted; gone once slower than 0.01. A ring
// with no live puff costs nothing.
void advancePuffs(PuffRing& ring);

// How a ring's puffs travel in the caller's base transform and how big they are drawn. With
// q = (distance / 20)², a puff stands at x = its sideways drift,
// y = height + upward × (rise × q + lift + vertical drift + risePerDistance × distance),
// z = mouthZ + forwardPerDistance × distance, and is scaled by (sizeStart − speed / 0.25) × sizeScale.
// The defaults are the kit whistles' path: out along z, rising with q.
struct PuffPath {
    float upward = 1.0f;              // -1 sends the puffs down (out of a recorder's foot)
    float rise = 1.0f;                // times q
    float risePerDistance = 0.0f;     // puffs that rise instead of leaving forwards
    float forwardPerDistance = 1.0f;
    float mouthZ = 0.0f;
    float sizeStart = 1.1f;
    float sizeScale = 2.0f;
};
// Draws every live puff with the cloud model, in the caller's base transform, along path, raised
// by height. Main thread.
void drawPuffs(const PuffRing& ring, Model& cloud, const PuffPath& path = PuffPath{}, float height = 0.0f);

// The puff rings of every instance of a kind, Rows rings (one per key row) for each. An instance's
// rings are made on the music thread with its record (make) and kept for the whole run, so that
// the tick finds them made and never allocates.
template <int Rows>
class PuffRingTable {
public:
    PuffRingTable() = default;
    PuffRingTable(const PuffRingTable&) = delete;
    PuffRingTable& operator=(const PuffRingTable&) = delete;
    ~PuffRingTable() {
        for (auto& rings : rings_) delete[] rings.load(std::memory_order_relaxed);
    }
    // Music thread, as record i is made (before it is published): makes its rings (every puff
    // gone) unless it has them from an earlier song. False when memory ran out.
    bool make(int i) {
        if (rings_[i].load(std::memory_order_relaxed) != nullptr) return true;
        PuffRing* rings = new (std::nothrow) PuffRing[Rows];
        if (rings == nullptr) return false;
        rings_[i].store(rings, std::memory_order_release);
        return true;
    }
    // Tick thread: the rings of instance i (null only for a record made without make).
    PuffRing* ringsFor(int i) { return rings_[i].load(std::memory_order_acquire); }
    // Any thread: the rings of instance i, or null when it has none yet.
    const PuffRing* ringsOf(int i) const { return rings_[i].load(std::memory_order_acquire); }
    // Every puff of every instance gone (per-song reset, while the tick does not run).
    void clear() {
        for (auto& slot : rings_)
            if (PuffRing* rings = slot.load(std::memory_order_relaxed))
                for (int row = 0; row < Rows; ++row) rings[row].clear();
    }

private:
    // Written by the music thread (once per instance); read by the tick and main threads.
    std::atomic<PuffRing*> rings_[kMaxInstances] = {};
};
