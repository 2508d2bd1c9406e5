#include "player/core/song_jump.h"

#include <algorithm>

#include "player/core/band_reset.h"
#include "player/core/countdown.h"
#include "player/core/player_flags.h"
#include "player/core/tick_state.h"
#include "player/music/band_state.h"
#include "player/music/music_engine.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// The moment the last jump went to, and the performance time of the song's start it set: until
// the song is started again, its time is never before that moment, though the clock heard lags
// the jump a little (so jumps in quick succession add up). Tick thread.
std::atomic<int32_t> jumpTarget{0};
std::atomic<MUSIC_TIME> jumpStart{0};

int32_t clampToSong(int64_t at) {
    return int32_t(std::clamp<int64_t>(at, 0, songLength.load(relaxed)));
}

// The chased band on stage at once, as a play from the start shows it at `at`: each channel's
// current instrument is visible when it played within its idle time before `at`, its idle
// countdown run down by the time it has been quiet (it hides when it would have hidden); the drum
// kit likewise. The next tick's updates see the notes from `at` on (and mark their instruments
// active).
void showChasedBand(int32_t at) {
    constexpr int kMidiChannels = 16;   // a song's notes play on MIDI channels 0..15
    double quiet[kMidiChannels];
    channelQuietSecondsAt(at, quiet);
    const double tickSeconds = tickPeriod.load(relaxed) / 1000.0;
    auto quietTicks = [&](int channel) {
        return quiet[channel] < 0 ? kIdleTicks : int(std::min<double>(kIdleTicks, quiet[channel] / tickSeconds));
    };
    for (int kind = 1; kind < kKindCount; ++kind) {
        if (kind == KindMutedTrumpet) continue;   // shares the trumpets' array
        InstanceArrayBase* array = instanceArrayOf(kind);
        if (!array) continue;
        const int count = array->count();
        for (int c = 0; c < kMidiChannels; ++c) {
            const int i = array->channelMap[c].load(relaxed);
            // Only the channel's current instrument: an older one of the channel stays hidden.
            if (i < 0 || i >= count || channelKindTable[c].load(relaxed) != kind || quietTicks(c) >= kIdleTicks)
                continue;
            InstanceHead* head = array->queue(i).head;
            head->idleCountdown.store(int16_t(kIdleTicks - quietTicks(c)), relaxed);
            head->visible.store(1, relaxed);
        }
    }
    int drumsQuiet = kIdleTicks;
    for (int c = 0; c < kMidiChannels; ++c)
        if (channelKindTable[c].load(relaxed) == KindDrumKit) drumsQuiet = std::min(drumsQuiet, quietTicks(c));
    if (drumsQuiet >= kIdleTicks) return;
    drumKitActive.store(1, relaxed);
    drumKitShown.store(1, relaxed);
    drumIdleTicks.store(int16_t(drumsQuiet), relaxed);
}

void showProgressAt(int32_t at) {
    const int32_t length = songLength.load(relaxed);
    songProgress.store(length > 0 ? float(at) / float(length) : 1.0f, relaxed);
}

// The song starts at `at` when it starts, and the band of that moment is on stage at once.
void cueStartAt(int32_t at) {
    songStartPoint.store(at, relaxed);
    resetBand();
    if (at > 0) cueSongAt(at);
    showChasedBand(at);
    showProgressAt(at);
}
}  // namespace

int32_t songTimeNow() {
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    Performance* performance = musicPerformance;
    if (song && performance && song->isPlaying()) {
        const MUSIC_TIME start = playStartTime.load(relaxed);
        int64_t at = int64_t(performance->musicTime()) - start;
        if (start == jumpStart.load(relaxed)) at = std::max<int64_t>(at, jumpTarget.load(relaxed));
        return clampToSong(at);
    }
    return clampToSong(int64_t(double(songProgress.load(relaxed)) * songLength.load(relaxed)));
}

void jumpSongTo(int32_t at) {
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    if (!song) return;
    at = clampToSong(at);
    if (songEnding.load(relaxed) == 1) {
        if (songStopRequested.load(relaxed) == 1) return;         // Escape: the show ends
        if (at >= songLength.load(relaxed)) return;               // already ending: the fade goes on
        // The song had ended by itself: the picture comes back.
        songEnding.store(0, relaxed);
        fadingIn.store(1, relaxed);
    }
    // The SoundFont still loads, so the song has not started (the tick never waits for it): the
    // jump moves where it will start.
    songJumpCount.fetch_add(1, relaxed);
    if (!songCanStartAtOnce()) {
        cueStartAt(at);
        return;
    }
    song->stop(0);   // at once: nothing of the old position reaches the band after the reset
    resetBand();
    songStopRequested.store(0, relaxed);
    songStartPoint.store(0, relaxed);
    playSongFrom(at);
    jumpTarget.store(at, relaxed);
    jumpStart.store(playStartTime.load(relaxed), relaxed);
    showChasedBand(at);
    showProgressAt(at);
}

void jumpSongBy(double seconds) {
    const double now = songSecondsAt(songTimeNow());
    jumpSongTo(songTimeAtSeconds(std::max(0.0, now + seconds)));
}

void cueSongStart(double seconds) {
    const int32_t at = clampToSong(songTimeAtSeconds(seconds));
    if (at > 0) cueStartAt(at);
}

void setSongPaused(bool paused) {
    songPaused.store(paused ? 1 : 0, relaxed);
    pauseMusic(paused);
}

void resetSongJump() {
    songPaused.store(0, relaxed);
    songStartPoint.store(0, relaxed);
    fillBarJumpRequest.store(-1.0f, relaxed);
    songStopRequested.store(0, relaxed);
    jumpTarget.store(0, relaxed);
}
