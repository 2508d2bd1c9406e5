// The piano and the drum kit with the band on another thread: the tick (with the note tool on the
// same manual clock) runs on a worker thread while this thread reads what the piano and drum draws
// read and writes what they write. Meant for the ThreadSanitizer run: no data race may show.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "player/core/drum_kit_state.h"
#include "player/core/percussion_state.h"
#include "player/instruments/keyboards/piano.h"
#include "player/instruments/percussion/drum_kit.h"
#include "player/instruments/percussion/mallet_swing.h"
#include "player/instruments/percussion/mallets.h"
#include "player/instruments/percussion/music_box.h"
#include "player/instruments/percussion/striker.h"
#include "player/instruments/percussion/tubular_bells.h"
#include "player/instruments/percussion/world_drums.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// What the piano and kit draws touch, without GL.
float readLikeTheDraws() {
    float sum = 0.0f;
    const int pianos = pianoInstances.count();
    for (int i = 0; i < pianos; ++i) {
        if (pianoInstances[i].visible.load(relaxed) != 1) continue;
        for (int key = 0; key < kPianoKeys; ++key) sum += pianoKeys[i].keyAngle[key].load(relaxed);
    }
    for (int note = 35; note < 82; ++note) {
        const float e = drumKit.energy[note % kDrumEnergyCount].load(relaxed);
        const StrikerPose pose = strikerPose(drumKit.strikerShown[note], nearestDrumCountdown(note), e);
        sum += pose.drawn ? pose.k : 0.0f;
    }
    for (const CymbalState& cymbal : drumKit.cymbals) sum += cymbal.swingAngle.load(relaxed) + cymbal.stickReach.load(relaxed);
    for (const PuffRing& ring : whistlePuffs)
        for (const SteamPuff& puff : ring.puffs) sum += puff.distance.load(relaxed) + puff.speed.load(relaxed);
    return sum;
}

TEST_F(InstrumentRun, PianoAndKitPlayOnAnotherThreadWhileTheDrawReads) {
    std::vector<SongNote> notes;
    for (int beat = 1; beat < 12; ++beat) {
        notes.push_back({uint32_t(240 * beat), 200, 0, 48 + beat, 100});
        notes.push_back({uint32_t(240 * beat), 100, 9, 36 + beat % 40, 110});
        notes.push_back({uint32_t(240 * beat), 100, 9, beat % 2 ? 72 : 53, 90});
    }
    play(songOf({{0, 0}, {9, 0}}, notes));
    float seen = 0.0f;
    EXPECT_GT(playBesideReads(*harness, 1500, readLikeTheDraws, seen), 0);
    EXPECT_GT(seen, 0.0f);
}

// What the pitched percussion's draws read, without GL.
float readLikeThePercussionDraws() {
    float sum = 0.0f;
    for (int i = 0; i < malletsInstances.count(); ++i) {
        if (malletsInstances[i].visible.load(relaxed) != 1) continue;
        for (int bar = 0; bar < kMalletBars; ++bar) {
            const MalletSwing swing =
                malletSwing(nearestPending(malletsInstances[i].startCountdown[bar]), malletBars[i].displacement[bar].load(relaxed));
            sum += swing.drawn ? swing.s : 0.0f;
        }
    }
    for (int i = 0; i < tubularBellsInstances.count(); ++i) {
        sum += strikeEnergy(KindTubularBells, i).load(relaxed);
        for (int row = 0; row < kTubularBellRows; ++row)
            sum += tubularBellsMotion[i].swingAngle[row].load(relaxed) + tubularBellsMotion[i].displacement[row].load(relaxed);
    }
    for (int i = 0; i < musicBoxInstances.count(); ++i) {
        sum += musicBoxMotion[i].cylinderAngle.load(relaxed);
        for (int row = 0; row < kMusicBoxRows; ++row) sum += toothBend(toothLift(musicBoxMotion[i], row));
    }
    for (int drum = 0; drum < kWorldDrumCount; ++drum) {
        InstanceArrayBase* array = instanceArrayOf(worldDrumKind(drum));
        for (int i = 0; i < array->count(); ++i)
            for (int row = 0; row < kWorldDrumRows; ++row)
                sum += worldDrumEnergy(drum, i, row).load(relaxed) + worldDrumMotion[drum][i].displacement[row].load(relaxed);
    }
    return sum;
}

TEST_F(InstrumentRun, PercussionPlaysOnAnotherThreadWhileTheDrawReads) {
    const int programs[] = {13, 14, 10, 47, 116, 117, 118, 114, 113, 115};   // mallets .. woodblock
    std::vector<std::pair<int, int>> channels;
    std::vector<SongNote> notes;
    for (int c = 0; c < 10; ++c) {
        channels.push_back({c, programs[c]});
        for (int beat = 1; beat < 12; ++beat) notes.push_back({uint32_t(240 * beat + 20 * c), 150, c, 50 + beat + c, 100});
    }
    play(songOf(channels, notes));
    // By the end the music box's cylinder has turned, so the reads see something however soon
    // the band is done.
    float seen = 0.0f;
    const int frames = playBesideReads(*harness, 1500, readLikeThePercussionDraws, seen);
    EXPECT_GT(frames, 0);
    EXPECT_GT(seen, 0.0f);
}

}  // namespace
