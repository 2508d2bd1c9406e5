#include "player/core/random_source.h"

#include <atomic>
#include <ctime>

namespace {
// Generator state. Written by whichever thread draws (in practice the tick thread) and by the
// main thread when it seeds before the tick runs.
std::atomic<uint32_t> state{1};
std::atomic<RandomSource> override{nullptr};
}  // namespace

void seedRandom(uint32_t seed) { state.store(seed, std::memory_order_relaxed); }

void seedRandomFromClock() { seedRandom(static_cast<uint32_t>(std::time(nullptr))); }

int randomNumber() {
    if (RandomSource source = override.load(std::memory_order_relaxed)) {
        int value = source();
        return value < 0 ? 0 : (value > kRandomMax ? kRandomMax : value);
    }
    // Linear congruential step; the upper bits of the state make the 15-bit result.
    uint32_t next = state.load(std::memory_order_relaxed) * 1103515245u + 12345u;
    state.store(next, std::memory_order_relaxed);
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

void setRandomSource(RandomSource source) { override.store(source, std::memory_order_relaxed); }
