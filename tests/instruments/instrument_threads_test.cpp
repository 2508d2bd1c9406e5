// The piano and the drum kit with the band on another thread: the tick (with the note tool on the
// same manual clock) runs on a worker thread while this thread reads what the piano and drum draws
// read and writes what they write. Meant for the ThreadSanitizer run: no data race may show.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "player/core/drum_kit_state.h"
#include "player/instruments/drum_kit.h"
#include "player/instruments/piano.h"
#include "player/instruments/striker.h"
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
    std::atomic<bool> done{false};
    std::thread band([&] {
        harness->ticks(1500);
        done = true;
    });
    float seen = 0.0f;
    int frames = 0;
    while (!done.load()) {
        seen += readLikeTheDraws();
        ++frames;
    }
    band.join();
    EXPECT_GT(frames, 0);
    EXPECT_GT(seen, 0.0f);
}

}  // namespace
