// Strike energies of the pitched percussion: how hard a drum or bell was struck lately. A strike
// raises them (the instrument updates); the tick's percussion decay step lowers them every tick;
// the draws read them. Indexed like the kind's instance records. Tick thread writes, main reads.
#pragma once

#include <atomic>

#include "player/music/band_state.h"

// Rows of agogo and woodblock, each with its own energy.
constexpr int kStrikeRows = 12;
// The energy ceiling a strike cannot push past.
constexpr float kStrikeEnergyCeiling = 3.0f;

// The energy of one instance of melodic tom, synth drum, steel drum, timpani, taiko or tubular
// bells. Other kinds have none: instance must be below kMaxInstances and kind one of those six.
std::atomic<float>& strikeEnergy(int kind, int instance);
// The energy of one row of an agogo or woodblock instance.
std::atomic<float>& rowStrikeEnergy(int kind, int instance, int row);
// True for the kinds that keep a strike energy per instance, and per row.
bool hasStrikeEnergy(int kind);
bool hasRowStrikeEnergy(int kind);

// Lowers one energy by d, not below 0.
inline void lowerEnergy(std::atomic<float>& energy, float d) {
    float value = energy.load(std::memory_order_relaxed);
    if (value <= 0.0f) return;
    value -= d;
    energy.store(value < 0.0f ? 0.0f : value, std::memory_order_relaxed);
}
// Raises one energy by amount, not above the ceiling.
inline void raiseEnergy(std::atomic<float>& energy, float amount, float ceiling = kStrikeEnergyCeiling) {
    float value = energy.load(std::memory_order_relaxed) + amount;
    energy.store(value > ceiling ? ceiling : value, std::memory_order_relaxed);
}

// Lowers every strike energy of every instance below its kind's count by d (tick step).
void decayStrikeEnergies(float d);
// Every strike energy to 0 (per-song reset).
void clearStrikeEnergies();
