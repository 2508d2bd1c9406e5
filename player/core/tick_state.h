// State of the animation tick that the instruments and the frame read.
// Written by the tick thread (and by the per-song reset on the main thread before the tick runs).
#pragma once

#include <atomic>
#include <cstdint>

// Music time the instrument updates were given on the previous tick; 0 while the song is not
// playing (so the first playing tick starts from its own time). Tick thread; instruments read it.
inline std::atomic<int32_t> lastTickTime{0};

// Frame 0..4 of the vibrating-string models; changes every second tick along the sequence below.
// Tick thread; read by the string instruments' draws on the main thread.
inline std::atomic<int16_t> vibrationPhase{0};
// Position 0..7 in the sequence, and the half-tick 0..1 between steps. Tick thread only.
inline std::atomic<int16_t> vibrationStep{0};
inline std::atomic<int16_t> vibrationHalfTick{0};
// The phases the strings go through, two ticks each.
constexpr int16_t kVibrationSequence[8] = {0, 1, 2, 1, 0, 3, 4, 3};

// 1 when the song was playing on the previous tick. Tick thread.
inline std::atomic<int16_t> songWasPlaying{0};

// Consecutive drum hit steps without a pending drum slot. Tick thread (and the reset).
inline std::atomic<int16_t> drumIdleTicks{0};

// True when an instrument reported activity on the current tick. Tick thread; tests read it.
inline std::atomic<bool> bandActive{false};
