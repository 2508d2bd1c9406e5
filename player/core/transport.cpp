#include "player/core/transport.h"

#include "player/core/camera.h"
#include "player/core/player_flags.h"
#include "player/core/song_jump.h"
#include "player/core/song_loop.h"
#include "player/music/live_input.h"
#include "player/music/music_engine.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

bool isDown(uint8_t key) { return keyDown[key].load(relaxed) != 0; }

// A one-shot key: the presses (and key repeats) since the last tick, even those released already.
int presses(uint8_t key) { return keyPressed[key].exchange(0, relaxed); }

// Stops the song at the next beat; a paused song (whose next beat would never come) at once.
void stopAtNextBeat(SongSegment* song) {
    songStopRequested.store(1, relaxed);
    const bool paused = songPaused.load(relaxed) == 1;
    if (paused) setSongPaused(false);
    if (song) song->stop(paused ? 0 : DMUS_SEGF_BEAT);
}

// The pause key, the jump keys and a click on the fill bar.
// Every press counts: two pause presses within one tick pause and resume (the show goes on, as
// after two presses a tick apart, without the sound cut between), four Page Downs jump 40 s at once.
void jumpAndPauseStep() {
    const int pauses = presses(VK_P) + presses(VK_PAUSE);
    if (pauses % 2 == 1) setSongPaused(songPaused.load(relaxed) == 0);
    const double step = isDown(VK_SHIFT) ? kLongJumpSeconds : kJumpSeconds;
    const int forward = presses(VK_NEXT) - presses(VK_PRIOR);
    if (forward != 0) jumpSongBy(forward * step);
    if (presses(VK_HOME) > 0) jumpSongTo(0);
    const float part = fillBarJumpRequest.exchange(-1.0f, relaxed);
    if (part >= 0.0f) jumpSongTo(int32_t(double(part) * songLength.load(relaxed)));
}

// The loop keys, each once for every press: mark A, mark B (and loop), end the loop.
void loopKeyStep() {
    if (presses(VK_OEM_4) > 0) markLoopStartHere();
    if (presses(VK_OEM_6) > 0) markLoopEndHere();
    if (presses(VK_OEM_5) > 0) endSongLoop();
}

// One arrow: at the press (repeat 0) the tempo steps by delta within its bounds and is sent to
// the performance; the repeat counter starts. Up resets the counter.
void tempoKey(uint8_t key, std::atomic<int16_t>& repeat, float delta) {
    if (!isDown(key)) {
        repeat.store(0, relaxed);
        return;
    }
    if (repeat.load(relaxed) != 0) return;
    float tempo = masterTempo.load(relaxed) + delta;
    if (tempo > kMaxMasterTempo) tempo = kMaxMasterTempo;
    if (tempo < kMinMasterTempo) tempo = kMinMasterTempo;
    masterTempo.store(tempo, relaxed);
    if (Performance* performance = musicPerformance) performance->SetGlobalParam(GUID_PerfMasterTempo, &tempo, sizeof tempo);
    repeat.store(1, relaxed);
}

void advanceRepeat(std::atomic<int16_t>& repeat) {
    int16_t value = repeat.load(relaxed);
    if (value <= 0) return;
    ++value;
    repeat.store(value > kTempoRepeatTicks ? 0 : value, relaxed);
}
}  // namespace

void transportStep() {
    songLoopStep();
    if (isDown(VK_SPACE)) {
        if (spaceLatch.load(relaxed) == 0) {
            spaceLatch.store(1, relaxed);
            SongSegment* song = currentSong.load(std::memory_order_acquire);
            if (song && song->isPlaying()) {
                stopAtNextBeat(song);
            } else {
                setSongPaused(false);
                startSong();
            }
        }
    } else {
        spaceLatch.store(0, relaxed);
    }
    tempoKey(VK_RIGHT, tempoUpRepeat, 1.0f);
    tempoKey(VK_LEFT, tempoDownRepeat, -1.0f);
    advanceRepeat(tempoUpRepeat);
    advanceRepeat(tempoDownRepeat);
    if (isDown(VK_ESCAPE)) {
        stopAtNextBeat(currentSong.load(std::memory_order_acquire));
        songEnding.store(1, relaxed);
    }
    jumpAndPauseStep();
    loopKeyStep();
    noteSongLoopTime();
    viewKeyStep();
}

// The opening fade, the song's end, a jump and the pause meet here, in the end-of-song check of
// the tick (which waits for the opening fade) and in jumpSongTo. Which wins:
//
//   when              | a jump into the song     | a jump to or past the end     | the pause (P)
//   ------------------+--------------------------+-------------------------------+-----------------
//   opening fade      | the song plays from there| the fade goes on; the song is | the fade holds
//                     | at once; the fade goes on| not started at its end: the   |
//                     |                          | closing fade follows, the end |
//   playing           | plays from there         | closing fade, then the end    | all holds
//   closing fade,     | the picture comes back;  | the fade goes on              | the fade holds
//   song ended        | plays from there         |                               |
//   closing fade,     | ignored: the show ends   | ignored                       | Escape resumes
//   after Escape      |                          |                               |
//   paused            | jumps, stays paused      | the closing fade waits for    | resumes
//                     |                          | the resume                    |
//
// The song's end (its progress at 1 with the band at rest) starts the closing fade only once the
// opening fade is over, so that a start or jump at the end keeps the opening fade; and the end of
// the opening fade starts the song only when it has not played to its end already.
void lifecycleStep() {
    float step = static_cast<float>(tickPeriod.load(relaxed)) * 0.0025f;
    // Paused, the picture stands still: both fades hold.
    if (songPaused.load(relaxed) == 1) step = 0.0f;
    if (fadingIn.load(relaxed) == 1) {
        float level = fadeLevel.load(relaxed) - step;
        // A SoundFont still loading holds the faded-in stage until the song can be heard, without
        // holding up the tick.
        if (level <= 0.0f && !songCanStartAtOnce()) {
            fadeLevel.store(0.0f, relaxed);
        } else if (level <= 0.0f) {
            fadeLevel.store(0.0f, relaxed);
            fadingIn.store(0, relaxed);
            songEnding.store(0, relaxed);
            // A jump during the fade has already started the song where it was sent, or sent it
            // to its end.
            SongSegment* song = currentSong.load(std::memory_order_acquire);
            if ((!song || !song->isPlaying()) && songProgress.load(relaxed) < 1.0f) startSong();
        } else {
            fadeLevel.store(level, relaxed);
        }
    } else if (songEnding.load(relaxed) == 1) {
        float level = fadeLevel.load(relaxed) + step;
        if (level >= 1.0f) {
            fadeLevel.store(1.0f, relaxed);
            fadingIn.store(0, relaxed);
            songEnding.store(0, relaxed);
            quitRequested.store(1, relaxed);
        } else {
            fadeLevel.store(level, relaxed);
        }
    }
    if (quitRequested.load(relaxed) == 1) quitFlag.store(1, relaxed);
}

void startSong() {
    const int32_t startPoint = songStartPoint.load(relaxed);
    if (startPoint > 0) {
        jumpSongTo(startPoint);
        return;
    }
    songStopRequested.store(0, relaxed);
    if (liveShow.load(relaxed) == 1)
        liveShowStarted.store(1, relaxed);
    else
        playSong();
}

void resetTransport() {
    spaceLatch.store(0, relaxed);
    tempoUpRepeat.store(0, relaxed);
    tempoDownRepeat.store(0, relaxed);
}
