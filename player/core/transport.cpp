#include "player/core/transport.h"

#include "player/core/camera.h"
#include "player/core/player_flags.h"
#include "player/core/song_jump.h"
#include "player/music/live_input.h"
#include "player/music/music_engine.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

bool isDown(uint8_t key) { return keyDown[key].load(relaxed) != 0; }

// A one-shot key: true once for each press (or key repeat), even one released before this tick.
bool pressed(uint8_t key) { return keyPressed[key].exchange(0, relaxed) != 0; }

// Stops the song at the next beat; a paused song (whose next beat would never come) at once.
void stopAtNextBeat(SongSegment* song) {
    songStopRequested.store(1, relaxed);
    const bool paused = songPaused.load(relaxed) == 1;
    if (paused) setSongPaused(false);
    if (song) song->stop(paused ? 0 : DMUS_SEGF_BEAT);
}

// The pause key, the jump keys and a click on the fill bar.
void jumpAndPauseStep() {
    const bool pause = pressed(VK_P);
    if (pressed(VK_PAUSE) || pause) setSongPaused(songPaused.load(relaxed) == 0);
    const double step = isDown(VK_SHIFT) ? kLongJumpSeconds : kJumpSeconds;
    if (pressed(VK_NEXT)) jumpSongBy(step);
    if (pressed(VK_PRIOR)) jumpSongBy(-step);
    if (pressed(VK_HOME)) jumpSongTo(0);
    const float part = fillBarJumpRequest.exchange(-1.0f, relaxed);
    if (part >= 0.0f) jumpSongTo(int32_t(double(part) * songLength.load(relaxed)));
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
    viewKeyStep();
}

void lifecycleStep() {
    float step = static_cast<float>(tickPeriod.load(relaxed)) * 0.0025f;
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
            // A jump during the fade has already started the song where it was sent.
            SongSegment* song = currentSong.load(std::memory_order_acquire);
            if (!song || !song->isPlaying()) startSong();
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
