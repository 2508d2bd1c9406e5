#include "player/core/song_loop.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "player/core/player_flags.h"
#include "player/core/song_jump.h"
#include "player/music/music_engine.h"
#include "player/music/song_time_text.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// The song's time when the last tick's keys were done, or -1 before the first, and the jumps
// made until then. Tick thread.
std::atomic<int32_t> timeAfterLastTick{-1};
std::atomic<uint32_t> jumpsAfterLastTick{0};

// The song seconds that the wraps went back: for each, from where the song had got to, to A.
// Tick thread; read by any thread under wrapVersion.
std::atomic<double> passSeconds{0.0};
// Odd while a wrap changes playStartTime and passSeconds, so that a reader on another thread takes
// the two from the same side of it. Tick thread.
std::atomic<uint32_t> wrapVersion{0};

// Jumps to A; the song's start moves on by the music time the song goes back.
void wrapToLoopStart() {
    wrapVersion.fetch_add(1, relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    const MUSIC_TIME startBefore = playStartTime.load(relaxed);
    const int32_t start = loopStartMark.load(relaxed);
    jumpSongTo(start);
    const int64_t back = int64_t(playStartTime.load(relaxed)) - startBefore;
    const int32_t reached = int32_t(std::min<int64_t>(start + back, INT32_MAX));
    passSeconds.store(passSeconds.load(relaxed) + songSecondsAt(reached) - songSecondsAt(start), relaxed);
    wrapVersion.fetch_add(1, std::memory_order_release);
}

// playStartTime and passSeconds as they stand between wraps.
void readStartAndPasses(MUSIC_TIME& start, double& passes) {
    for (;;) {
        const uint32_t version = wrapVersion.load(std::memory_order_acquire);
        start = playStartTime.load(relaxed);
        passes = passSeconds.load(relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (version % 2 == 0 && wrapVersion.load(relaxed) == version) return;
        std::this_thread::yield();
    }
}

// True while the song runs on its own: playing, or just ended by itself (not stopped by the space
// bar or Escape), and not paused.
bool songRunsOn() {
    if (songPaused.load(relaxed) == 1 || songStopRequested.load(relaxed) == 1) return false;
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    return song && (song->isPlaying() || songProgress.load(relaxed) >= 1.0f);
}
}  // namespace

void markLoopStartHere() {
    const int32_t now = songTimeNow();
    loopStartMark.store(now, relaxed);
    if (loopEndMark.load(relaxed) <= now) loopEndMark.store(-1, relaxed);
}

void markLoopEndHere() {
    const int32_t now = songTimeNow();
    int32_t start = loopStartMark.load(relaxed);
    if (start < 0) start = 0;
    if (now <= start) {
        std::fprintf(stderr, "korvane: the loop's end (%s) must come after its start (%s): not looping\n",
                     formatSongTime(songSecondsAt(now)).c_str(), formatSongTime(songSecondsAt(start)).c_str());
        return;
    }
    loopStartMark.store(start, relaxed);
    loopEndMark.store(now, relaxed);
    jumpSongTo(start);
}

void endSongLoop() {
    loopStartMark.store(-1, relaxed);
    loopEndMark.store(-1, relaxed);
}

bool cueSongLoop(double fromSeconds, double toSeconds) {
    const int32_t length = songLength.load(relaxed);
    const int32_t from = songTimeAtSeconds(fromSeconds);
    if (from >= length) return false;
    const int32_t to = songTimeAtSeconds(toSeconds);
    loopStartMark.store(from, relaxed);
    loopEndMark.store(to < length ? to : length, relaxed);
    cueSongStart(fromSeconds);
    return true;
}

void songLoopStep() {
    const int32_t end = loopEndMark.load(relaxed);
    const int32_t before = timeAfterLastTick.load(relaxed);
    // A jump since (by a test, or anything outside the transport's keys) is no playing into B.
    if (songJumpCount.load(relaxed) != jumpsAfterLastTick.load(relaxed)) return;
    if (end < 0 || before < 0 || before >= end || !songRunsOn()) return;
    // On the audio clock a jump's start lies a little ahead of the sound heard (what is rendered,
    // and the jump's lead): the wrap leaves that much early, so that A sounds when B would have
    // and each pass lasts the passage's own length (at most half of it early, for a tiny loop).
    Performance* performance = musicPerformance;
    const int32_t lead = performance ? std::min(performance->jumpLeadUnits(), (end - loopStartMark.load(relaxed)) / 2) : 0;
    if (songTimeNow() + std::max(lead, 0) >= end) wrapToLoopStart();
}

void noteSongLoopTime() {
    timeAfterLastTick.store(songTimeNow(), relaxed);
    jumpsAfterLastTick.store(songJumpCount.load(relaxed), relaxed);
}

SongCourse songCourseNow() {
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    Performance* performance = musicPerformance;
    const bool playing = song && performance && song->isPlaying();
    const bool paused = songPaused.load(relaxed) == 1;
    const float factor = masterTempo.load(relaxed);
    MUSIC_TIME start = 0;
    SongCourse now;
    readStartAndPasses(start, now.passSeconds);
    // Every value that starts a new course, mixed into one number.
    uint32_t factorBits = 0;
    static_assert(sizeof factorBits == sizeof factor, "the factor's bits");
    std::memcpy(&factorBits, &factor, sizeof factor);
    now.course = uint64_t(uint32_t(start)) * 0x9E3779B97F4A7C15ull ^ uint64_t(factorBits) << 2 ^ (playing ? 1u : 0u) ^
                 (paused ? 2u : 0u);
    if (!playing) {
        now.seconds = songSecondsAt(songTimeNow());
        return now;
    }
    const int64_t at = int64_t(performance->musicTime()) - start;
    const Segment* segment = song->segment();
    now.seconds = at >= 0 ? segment->secondsAt(MUSIC_TIME(std::min<int64_t>(at, INT32_MAX)))
                          : double(at) * 60.0 / (segment->bpmAt(0) * DMUS_PPQ);
    now.rate = paused ? 0.0 : double(factor);
    return now;
}

void resetSongLoop() {
    endSongLoop();
    passSeconds.store(0.0, relaxed);
    timeAfterLastTick.store(-1, relaxed);
}
