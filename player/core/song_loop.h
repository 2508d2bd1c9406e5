// A loop between two marks of the song: when the song reaches mark B it jumps back to mark A,
// exactly as a jump does (the band and the sound of that moment, the chase), within the tick that
// passes B. Keys `[` (mark A here), `]` (mark B here and loop) and `\` (end the loop), and
// --loop. The loop holds through the pause and the speed keys; a jump past B leaves the song
// playing on there (it wraps only when the song plays into B). A recording played along keeps
// every pass, each following the last in its file (songCourseNow's passSeconds). Runs on the tick thread (the
// transport), or on the main thread before the tick is enabled.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/music/song_clock.h"

// Mark A, in music time from the song's start; -1 = none. Tick thread (the keys), or the main
// thread before the tick is enabled (--loop); read by the main thread (the fill bar).
inline std::atomic<int32_t> loopStartMark{-1};
// Mark B, after A; -1 = none. The song loops while it is set. Written and read as loopStartMark.
inline std::atomic<int32_t> loopEndMark{-1};

// Sets mark A at the song's time now. A loop whose end is not after it then ends (B cleared).
void markLoopStartHere();
// Sets mark B at the song's time now and sends the song back to A (the song's start when A is
// not set): the loop is on. When B would not come after A, nothing changes and standard error
// says why.
void markLoopEndHere();
// Ends the loop: both marks cleared.
void endSongLoop();
// Sets the marks at `fromSeconds` and `toSeconds` of the song (B clamped to the song's end) and
// cues the show's start at A (cueSongStart). False, with nothing set, when A is not before the
// song's end. Main thread, after the song is loaded and before the tick is enabled.
bool cueSongLoop(double fromSeconds, double toSeconds);
// The wrap, once a tick before the transport's keys: when the song has played from before B to
// B or past it since the last tick (its end included, when B is the end), it jumps to A.
void songLoopStep();
// Notes the song's time after the transport's keys acted, so that a jump is never taken for the
// song playing into B. Once a tick, after every jump of the tick.
void noteSongLoopTime();
// The song's course now, for a keyboard played along (see SongClock): while the song plays, its
// time by the music clock (before its start too, while the performance begins it) at the tempo
// factor, or standing still while paused; otherwise the time songTimeNow() gives, standing still;
// and the song seconds the wraps went back before now (passSeconds), read together with the
// song's start so that a wrap under way is seen whole or not at all. A start, a jump (a wrap too),
// the pause, a stop or a tempo factor changes the course. Any thread.
SongCourse songCourseNow();
// No marks, nothing gone back (per-song reset).
void resetSongLoop();
