// The player's random numbers: a small generator with the classic C rand() range, 0..32767,
// seeded once at start-up from the clock. One function draws every number, so tests can feed
// the numbers the camera and the instruments see.
#pragma once

#include <cstdint>

// Largest value randomNumber() returns.
constexpr int kRandomMax = 32767;

// Seeds the generator (start-up, main thread, before the tick runs).
void seedRandom(uint32_t seed);
// Seeds the generator from the wall clock, as start-up does.
void seedRandomFromClock();
// The next number, uniform in 0..kRandomMax. Drawn on the tick thread (and at start-up).
int randomNumber();

// A replacement source for tests: while set, randomNumber() returns what it returns (clamped to
// 0..kRandomMax). Pass nullptr to return to the generator.
using RandomSource = int (*)();
void setRandomSource(RandomSource source);
