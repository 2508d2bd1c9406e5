#include "player/core/tick.h"

#include "player/core/camera.h"
#include "player/core/countdown.h"
#include "player/core/percussion_state.h"
#include "player/core/player_flags.h"
#include "player/core/song_jump.h"
#include "player/core/tick_state.h"
#include "player/core/transport.h"
#include "player/music/band_state.h"
#include "player/music/live_input.h"
#include "player/music/music_engine.h"
#include "player/music/part_filter.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// Calls the updates in slot order, each only when its kind's array exists; returns the activity
// of the counted ones.
bool runInstrumentUpdates(int32_t now) {
    bool active = false;
    for (int slot = 0; slot < kUpdateSlotCount; ++slot) {
        InstrumentUpdate update = bandHooks.update[slot];
        if (!update) continue;
        int kind = updateSlotKind(slot);
        if (kind == 0) {
            update(now);
            continue;
        }
        const InstanceArrayBase* instances = instanceArrayOf(kind);
        if (instances && instances->exists() && update(now)) active = true;
    }
    return active;
}
// The tick's last steps, which run paused or not: the keys, the fades and the camera. Paused, the
// camera holds its view (no glide, no automatic cut) and the fades hold (lifecycleStep).
void showStep() {
    transportStep();
    lifecycleStep();
    if (songPaused.load(relaxed) == 1) return;
    glideCamera();
    autoCameraStep();
}
// A live show takes its input from the end of its opening fade until it ends (paused too: the
// performance then plays no new note, but the notes held into the pause still end); a play-along
// likewise, from the end of its opening fade.
void takeLiveInputStep(bool live) {
    const bool started = live ? liveShowStarted.load(relaxed) == 1
                              : partChannel.load(relaxed) >= 0 && fadingIn.load(relaxed) == 0;
    liveInputTaken.store(started && songEnding.load(relaxed) == 0 ? 1 : 0, relaxed);
}
}  // namespace

void updateSongProgress(int32_t now) {
    if (songProgress.load(relaxed) >= 1.0f) return;
    MUSIC_TIME length = songLength.load(relaxed);
    // A song without length is over as soon as it plays (and never divides by zero).
    float progress = length > 0 ? static_cast<float>(now - playStartTime.load(relaxed)) / static_cast<float>(length)
                                : 1.0f;
    songProgress.store(progress > 1.0f ? 1.0f : progress, relaxed);
}

void vibrationTickStep() {
    int16_t half = static_cast<int16_t>(vibrationHalfTick.load(relaxed) + 1);
    if (half > 1) {
        half = 0;
        int16_t step = static_cast<int16_t>((vibrationStep.load(relaxed) + 1) % 8);
        vibrationStep.store(step, relaxed);
        vibrationPhase.store(kVibrationSequence[step], relaxed);
    }
    vibrationHalfTick.store(half, relaxed);
}

void percussionDecayStep(float step) {
    if (bandHooks.drumKitDecay) bandHooks.drumKitDecay(step);
    decayStrikeEnergies(step * 0.05f);
}

void drumHitStep(int32_t now) {
    int32_t elapsed = elapsedSince(now);
    bool pending = false;
    RowScan scan(drumQueue.rowFlags);
    for (int note = 0; note < kDrumRows; ++note)
        if (countDownRow(drumQueue, scan, note, elapsed, [&](int slot) {
                if (bandHooks.drumStrike) bandHooks.drumStrike(note, drumQueue.slotVelocity[note][slot].load(relaxed));
            }).pending)
            pending = true;
    if (pending) {
        drumIdleTicks.store(0, relaxed);
        bandActive.store(true, relaxed);
        return;
    }
    int16_t idle = static_cast<int16_t>(drumIdleTicks.load(relaxed) + 1);
    drumIdleTicks.store(idle, relaxed);
    if (idle > 1000) {
        drumKitActive.store(0, relaxed);
        drumKitShown.store(0, relaxed);
    }
}

void endOfSongCheck() {
    // Not during the opening fade: it runs its course first (see lifecycleStep).
    if (songProgress.load(relaxed) >= 1.0f && !bandActive.load(relaxed) && songEnding.load(relaxed) == 0 &&
        fadingIn.load(relaxed) == 0) {
        fadeLevel.store(0.0f, relaxed);
        songEnding.store(1, relaxed);
    }
}

void animationTick() {
    if (tickEnabled.load(relaxed) != 1) return;

    int32_t now = 0;
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    // A live show plays from the end of its opening fade on, and has no end of its own.
    const bool live = liveShow.load(relaxed) == 1;
    bool playing = live ? liveShowStarted.load(relaxed) == 1 : song && song->isPlaying();
    bool playedToItsEnd = false;
    if (playing) {
        MUSIC_TIME time = 0;
        if (Performance* performance = musicPerformance) performance->GetTime(nullptr, &time);
        now = time;
        if (!live) updateSongProgress(now);
    } else if (songWasPlaying.load(relaxed) == 1 && songStopRequested.load(relaxed) == 0) {
        // The song played to its end: the last tick that saw it playing came a little before its
        // end, so the progress is completed here.
        songProgress.store(1.0f, relaxed);
        playedToItsEnd = true;
    }
    songWasPlaying.store(playing ? 1 : 0, relaxed);

    // Paused, the band holds its pose: no music time passes and nothing moves on its own (the
    // strings' vibration, the percussion's decay, the camera, the fades); the keys still act.
    if (songPaused.load(relaxed) == 1) {
        showStep();
        takeLiveInputStep(live);
        return;
    }

    vibrationTickStep();

    if (lastTickTime.load(relaxed) == 0) lastTickTime.store(now, relaxed);
    if (songEnding.load(relaxed) == 1 || !playing) now = lastTickTime.load(relaxed);
    // The first tick after the song has played to its end gives the band the time up to that end
    // and a start lead beyond it, however late the tick came: time stands still from then on, and
    // a note still held would otherwise never run out (the show would never end). A note lands
    // with its sound, so the last one can start a tick late and end a tick after the song; the
    // start lead (about 70 ms at any tempo) covers that.
    if (playedToItsEnd && lastTickTime.load(relaxed) != 0) {
        const int32_t end = playStartTime.load(relaxed) + songLength.load(relaxed) + startLead.load(relaxed);
        if (end > now) now = end;
    }

    bandActive.store(runInstrumentUpdates(now), relaxed);
    percussionDecayStep(static_cast<float>(tickPeriod.load(relaxed)) * 0.25f);
    if (drumKitActive.load(relaxed) == 1) drumHitStep(now);
    endOfSongCheck();
    lastTickTime.store(playing ? now : 0, relaxed);

    showStep();
    takeLiveInputStep(live);
}
