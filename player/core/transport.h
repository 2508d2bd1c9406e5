// The transport keys and the song's lifecycle, run by the tick once per tick on the timer thread:
// space stops and restarts the song, the arrows change its speed, Escape ends the show, the number
// keys pick camera views; the picture fades in, the song starts at the end of the fade, and after
// the song the picture fades out and the player quits.
#pragma once

#include <atomic>
#include <cstdint>

// 1 while the space bar is held after it acted. Tick thread (and the reset).
inline std::atomic<int16_t> spaceLatch{0};
// 0 when idle, else ticks since the last tempo step plus 1 (Right and Left arrows). Tick thread.
inline std::atomic<int16_t> tempoUpRepeat{0};
inline std::atomic<int16_t> tempoDownRepeat{0};

// Fastest and slowest master tempo the arrows reach.
constexpr float kMaxMasterTempo = 10.0f;
constexpr float kMinMasterTempo = 1.0f;
// Ticks between two tempo steps while an arrow is held (250 ms).
constexpr int kTempoRepeatTicks = 50;
// Seconds of the song that Page Down / Page Up jump, and with Shift held.
constexpr double kJumpSeconds = 10.0;
constexpr double kLongJumpSeconds = 60.0;

// The key handler: the loop's wrap at its end mark, space, Right, Left, the repeat counters,
// Escape, then the pause key (P or Pause), the jump keys (Page Down, Page Up, Home), a click on the
// fill bar, the loop keys ([, ], \), and the view keys.
// The pause and jump keys act once for every press (and key repeat), several presses within one
// tick included: four Page Downs jump 40 s.
void transportStep();
// The fades: the opening fade starts the song when it ends (or, while the SoundFont still loads,
// on the first tick after it is loaded), unless a jump during it sent the song to its end; the
// closing fade requests the quit; a requested quit raises quitFlag. Both hold while paused.
void lifecycleStep();
// Plays the current song from its start (playSong), or from the start point when one is set
// (--start, --from; a jump there), and clears songStopRequested.
void startSong();
// Transport latches and repeat counters to 0 (per-song reset).
void resetTransport();
