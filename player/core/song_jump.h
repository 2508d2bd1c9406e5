// Moving in the song: a jump to any moment (the keys, the fill bar, a later start), and the pause.
// A jump stops the song at once, runs the band's per-song reset (no stale instance, puff, swinging
// bell or pending countdown is left) and plays the song from the moment chosen with everything
// before it chased: the tempo, the synthesizer's programs and controllers, and every patch, so the
// band on stage is the band of that moment, each channel's instrument shown at once. Notes that
// began before it are not sounded and their rows stay at rest. Runs on the tick thread (the transport), or on the main thread before the
// tick is enabled.
#pragma once

#include <atomic>
#include <cstdint>

// Where the song starts when the opening fade ends (--start, --from), in music time from the
// song's start; 0 = its beginning. Written by the main thread before the tick is enabled; the tick
// thread clears it once the song has started there.
inline std::atomic<int32_t> songStartPoint{0};
// 1 while the show is paused: music time stands still, nothing sounds, the band holds its pose.
// Tick thread (and the reset); read by the main thread (HUD).
inline std::atomic<int16_t> songPaused{0};
// A click on the fill bar: the part of the song (0..1) to jump to, or negative for none. Written
// by the main thread (mouse); taken by the tick thread (transport).
inline std::atomic<float> fillBarJumpRequest{-1.0f};

// 1 after the transport stopped the song (space bar, Escape), 0 once it plays again; tells a
// song that ran to its end from one that was stopped. Tick thread (the
// transport, and a jump, which clears it; and the reset).
inline std::atomic<int16_t> songStopRequested{0};

// Jumps made so far (each jumpSongTo that moved the song or its start). Tick thread (or the main
// thread before the tick is enabled); the loop reads it to tell a jump from the song playing on.
inline std::atomic<uint32_t> songJumpCount{0};

// The song's music time now, from its start: from the clock while it plays, else from the fill
// bar; within 0..its length.
int32_t songTimeNow();
// Jumps to music time `at` of the song (clamped to 0..length). At the length the song ends as its
// natural end would: the band comes to rest, the picture fades out, the show ends. A jump during
// the closing fade of a song that ended by itself brings the picture back; one to the end lets it
// go on. While the SoundFont still loads (the song has not started, and the tick never waits) it
// moves where the song will start, with the band of that moment shown at once. Ignored while the
// show ends by Escape, or without a song.
void jumpSongTo(int32_t at);
// Jumps by `seconds` of the song (its own tempo map; negative = back) from songTimeNow().
void jumpSongBy(double seconds);
// Sets the start point `seconds` into the song and sets up the band of that moment at once, so
// that the opening fade already shows it; the song starts there when the fade ends. Main thread,
// after the song is loaded and before the tick is enabled.
void cueSongStart(double seconds);
// Pauses (true) or resumes (false) the show: the music clock and the band.
void setSongPaused(bool paused);
// Not paused, no start point, no fill-bar click pending, songStopRequested 0 (per-song reset).
void resetSongJump();
