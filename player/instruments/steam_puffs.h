// Steam puffs: a ring of small clouds that leave a blowing instrument, drift up and away, turn,
// grow while they slow down and vanish. The tick starts and moves them; the draw shows them.
#pragma once

#include <atomic>
#include <cstdint>

class Model;

constexpr int kPuffsPerRing = 100;
// Ticks between two puffs of a blowing instrument, less one.
constexpr int16_t kPuffSpawnTicks = 2;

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
    SteamPuff puffs[kPuffsPerRing];
    // Every puff gone, ring index and countdown 0.
    void clear();
};

// Starts a puff at the ring index with the given lift and random turn and drift rates (four
// numbers from randomNumber()), and moves the ring index on.
void startPuff(PuffRing& ring, float lift);
// One tick of a blowing instrument: a puff starts when the spawn countdown is below 1 (the
// countdown then goes back to kPuffSpawnTicks), otherwise the countdown goes down by 1.
void blowPuffs(PuffRing& ring, float lift);
// One tick of every live puff: out, slower, turned and drifted; gone once slower than 0.01.
void advancePuffs(PuffRing& ring);
// Draws every live puff with the cloud model, in the caller's base transform. Main thread.
void drawPuffs(const PuffRing& ring, Model& cloud);
