/*
 * Keeps strike energies in two file-local arrays, one value per instance or one per row. Their
 * first index is a kind's position in the matching list below, not the kind's own number, and
 * lookups find it by a linear search. Decay walks the same lists, so a position must mean the same
 * kind in both.
 */
#include "player/core/percussion_state.h"

namespace {
// The kinds with one energy per instance, in the order the decay step walks them.
constexpr int kInstanceKinds[] = {KindMelodicTom, KindSteelDrum, KindSynthDrum, KindTimpani, KindTaiko,
                                  KindTubularBells};
constexpr int kRowKinds[] = {KindAgogo, KindWoodblock};
// Taken from the list, so a kind added there also gets its array space and its decay.
constexpr int kInstanceKindCount = sizeof(kInstanceKinds) / sizeof(kInstanceKinds[0]);
constexpr int kRowKindCount = sizeof(kRowKinds) / sizeof(kRowKinds[0]);

std::atomic<float> instanceEnergy[kInstanceKindCount][kMaxInstances];
std::atomic<float> rowEnergy[kRowKindCount][kMaxInstances][kStrikeRows];

int instanceKindIndex(int kind) {
    for (int i = 0; i < kInstanceKindCount; ++i)
        if (kInstanceKinds[i] == kind) return i;
    // Marks a kind that is not in the list; hasStrikeEnergy tests for it.
    return -1;
}
int rowKindIndex(int kind) {
    for (int i = 0; i < kRowKindCount; ++i)
        if (kRowKinds[i] == kind) return i;
    return -1;
}
}  // namespace

bool hasStrikeEnergy(int kind) { return instanceKindIndex(kind) >= 0; }
bool hasRowStrikeEnergy(int kind) { return rowKindIndex(kind) >= 0; }

// The position is used unchecked, so kind must be one that hasStrikeEnergy accepts.
std::atomic<float>& strikeEnergy(int kind, int instance) {
    return instanceEnergy[instanceKindIndex(kind)][instance];
}

std::atomic<float>& rowStrikeEnergy(int kind, int instance, int row) {
    return rowEnergy[rowKindIndex(kind)][instance][row];
}

void decayStrikeEnergies(float d) {
    for (int k = 0; k < kInstanceKindCount; ++k) {
        // Entries at or past the count are not decayed.
        int count = instanceArrayOf(kInstanceKinds[k])->count();
        for (int i = 0; i < count; ++i) lowerEnergy(instanceEnergy[k][i], d);
    }
    for (int k = 0; k < kRowKindCount; ++k) {
        int count = instanceArrayOf(kRowKinds[k])->count();
        for (int i = 0; i < count; ++i)
            for (auto& energy : rowEnergy[k][i]) lowerEnergy(energy, d);
    }
}

// Covers the full arrays whatever the instance counts are, so an instance added later starts from
// 0.
void clearStrikeEnergies() {
    for (auto& kind : instanceEnergy)
        for (auto& energy : kind) energy.store(0.0f, std::memory_order_relaxed);
    for (auto& kind : rowEnergy)
        for (auto& instance : kind)
            for (auto& energy : instance) energy.store(0.0f, std::memory_order_relaxed);
}
