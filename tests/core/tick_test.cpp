#include "player/core/tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "player/core/countdown.h"
#include "player/core/percussion_state.h"
#include "player/core/player_flags.h"
#include "player/core/tick_state.h"
#include "player/music/band_state.h"
#include "player/music/music_engine.h"
#include "player/music/note_tool.h"
#include "tests/core/band_harness.h"
#include "tests/core/convention_updates.h"
#include "tests/core/test_songs.h"

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

// Records which update slots the tick called, in order, and what they answered.
std::vector<int> calls;
bool answer[kUpdateSlotCount];
std::vector<int32_t> accordionElapsed;

template <int Slot>
bool recordingUpdate(int32_t now) {
    calls.push_back(Slot);
    if (Slot == kUpdateAccordion) accordionElapsed.push_back(elapsedSince(now));
    return answer[Slot];
}

template <int... Slots>
void installRecorders(std::integer_sequence<int, Slots...>) {
    ((bandHooks.update[Slots] = &recordingUpdate<Slots>), ...);
}

class TickTest : public ::testing::Test {
protected:
    void SetUp() override {
        bandHooks = BandHooks{};
        installRecorders(std::make_integer_sequence<int, kUpdateSlotCount>{});
        calls.clear();
        accordionElapsed.clear();
        for (bool& a : answer) a = false;
    }
    void TearDown() override { bandHooks = BandHooks{}; }

    // Calls recorded by one tick.
    static std::vector<int> callsOfOneTick(BandHarness& harness) {
        calls.clear();
        harness.tick();
        return calls;
    }
};

void makeEveryInstanceArray() {
    for (int kind = 1; kind < kKindCount; ++kind)
        if (InstanceArrayBase* instances = instanceArrayOf(kind); instances && !instances->exists()) {
            ASSERT_TRUE(instances->prepareNext());
            instances->publishNext();
        }
}

TEST_F(TickTest, UpdatesRunInTheirOrderOnlyForKindsWithAnInstanceArray) {
    BandHarness harness;
    std::vector<int> expected;
    for (int slot = 0; slot < kUpdateSlotCount; ++slot) {
        int kind = updateSlotKind(slot);
        if (kind == 0 || instanceArrayOf(kind)->exists()) expected.push_back(slot);
    }
    EXPECT_EQ(callsOfOneTick(harness), expected);

    makeEveryInstanceArray();
    std::vector<int> all;
    for (int slot = 0; slot < kUpdateSlotCount; ++slot) all.push_back(slot);
    EXPECT_EQ(callsOfOneTick(harness), all);

    // A missing update is skipped; the others still run in order.
    bandHooks.update[kUpdateHarp] = nullptr;
    all.erase(all.begin() + kUpdateHarp);
    EXPECT_EQ(callsOfOneTick(harness), all);

    // The tick does nothing while it is not enabled.
    tickEnabled.store(0);
    int16_t phase = vibrationHalfTick.load();
    EXPECT_TRUE(callsOfOneTick(harness).empty());
    EXPECT_EQ(vibrationHalfTick.load(), phase);
}

TEST_F(TickTest, AccordionAndPuffActivityNeverCountsForTheBand) {
    BandHarness harness;
    makeEveryInstanceArray();
    answer[kUpdateAccordion] = true;
    answer[kUpdateDrumPuffs] = true;
    harness.tick();
    EXPECT_FALSE(bandActive.load());
    answer[kUpdatePizzicatoStrings] = true;  // the last slot counts
    harness.tick();
    EXPECT_TRUE(bandActive.load());
}

TEST_F(TickTest, VibrationPhaseCyclesTwoTicksPerValue) {
    BandHarness harness;
    vibrationPhase.store(0);
    vibrationStep.store(0);
    vibrationHalfTick.store(0);
    std::vector<int> phases;
    for (int i = 0; i < 18; ++i) {
        harness.tick();
        phases.push_back(vibrationPhase.load());
    }
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 2, 2, 1, 1, 0, 0, 3, 3, 4, 4, 3, 3, 0, 0, 1}));
}

TEST_F(TickTest, CountdownStartsWhenElapsedReachesIt) {
    struct Case { int16_t countdown; int32_t elapsed; bool starts; int16_t left; };
    const Case cases[] = {
        {10, 9, false, 1}, {10, 10, true, 0}, {10, 11, true, 0}, {10, 0, false, 10}, {1, 1, true, 0},
        {0, 5, false, 0},      // a free slot is left alone
        {-3, 5, false, -3},
        {30000, -10000, true, 0},  // 16-bit arithmetic: 30000 + 10000 wraps below 1
    };
    for (const Case& c : cases) {
        std::atomic<int16_t> countdown{c.countdown};
        bool pending = false;
        EXPECT_EQ(countDownSlot(countdown, c.elapsed, pending), c.starts) << c.countdown << " - " << c.elapsed;
        EXPECT_EQ(countdown.load(), c.left);
        EXPECT_EQ(pending, c.countdown > 0);
    }

    // A whole queue: the started slot's length moves out and the slot is free again.
    auto piano = std::make_unique<PianoInstance>();
    piano->clear();
    piano->storeCountdown(39, 2, 10);
    piano->noteLength[39][2].store(420);
    piano->storeCountdown(40, 0, 25);
    piano->noteLength[40][0].store(100);
    std::vector<std::array<int, 3>> started;
    auto onStart = [&](int row, int slot, int32_t length) { started.push_back({row, slot, length}); };
    EXPECT_TRUE(countDownQueue(*piano, 9, onStart));
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(countDownQueue(*piano, 1, onStart));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::array<int, 3>{39, 2, 420}));
    EXPECT_EQ(piano->noteLength[39][2].load(), 0);
    EXPECT_EQ(piano->startCountdown[40][0].load(), 15);
}

// The tick scans a row's slots only from the note tool's hand-over until nothing on the row is
// pending; a note queued on a row left out of the scan (never used, or ticked empty after its
// notes started) must still start on the tick its countdown runs out, on an instrument's rows
// and on the drum kit's alike. The note tool queues each note after the tick given, the ticks are
// 10 music units apart, and every note starts on the first tick that has used up its countdown.
TEST_F(TickTest, NotesQueuedOnRowsLeftOutOfTheScanStartOnTime) {
    struct Note { int queuedAfterTick; int note; int16_t countdown; int startsOnTick; };
    struct Case { const char* what; std::vector<Note> notes; };
    const Case cases[] = {
        {"a row ticked empty, then given a note", {{0, 60, 15, 2}, {5, 60, 30, 8}}},
        {"a later note on the row counts on after the first started", {{0, 60, 5, 1}, {0, 60, 45, 5}}},
        {"a note queued on a fresh row while another counts down", {{0, 60, 40, 4}, {2, 72, 10, 3}}},
        {"a row given a note on the tick its last note started", {{0, 60, 20, 2}, {2, 60, 5, 3}}},
        {"a note already due starts on the next tick", {{3, 64, 0, 4}}},
        {"two rows in the two halves of the flags", {{1, 30, 25, 4}, {1, 80, 25, 4}, {4, 30, 10, 5}}},
    };
    constexpr int32_t kStep = 10;
    constexpr int kTicks = 10;
    for (const Case& c : cases) {
        for (const int channel : {0, 9}) {   // a piano, the drum kit
            BandHarness harness;
            handlePatch(channel, 0);
            ASSERT_EQ(channel == 9 || pianoInstances.count() == 1, true) << c.what;
            static std::vector<std::pair<int, int>> started;   // (note, tick)
            static int tick;
            started.clear();
            bandHooks.drumStrike = [](int note, int) { started.push_back({note, tick}); };
            int32_t now = 1000;
            for (tick = 1; tick <= kTicks; ++tick) {
                for (const Note& note : c.notes)
                    if (note.queuedAfterTick == tick - 1) handleNote(channel, note.note, 100, now + note.countdown, 50, now);
                lastTickTime.store(now);
                now += kStep;
                if (channel == 9) {
                    drumKitActive.store(1);
                    drumHitStep(now);
                } else {
                    countDownQueue(pianoInstances[0], kStep,
                                   [&](int row, int, int32_t) { started.push_back({row + 21, tick}); });
                }
            }
            std::vector<std::pair<int, int>> expected;
            for (const Note& note : c.notes) expected.push_back({note.note, note.startsOnTick});
            std::sort(expected.begin(), expected.end());
            std::sort(started.begin(), started.end());
            EXPECT_EQ(started, expected) << c.what << (channel == 9 ? " (drum kit)" : " (piano)");
            lastTickTime.store(0);
        }
    }
}

TEST_F(TickTest, HoldsRunDownAndQuietInstancesHideAfterAThousandTicks) {
    int32_t hold = 20;
    HoldStep step = runHold(hold, 19);
    EXPECT_TRUE(step.running);
    EXPECT_FALSE(step.ended);
    EXPECT_EQ(hold, 1);
    step = runHold(hold, 1);
    EXPECT_TRUE(step.ended);
    EXPECT_EQ(hold, 0);
    step = runHold(hold, 1);
    EXPECT_FALSE(step.running);

    auto bass = std::make_unique<BassInstance>();
    bass->clear();
    markActive(*bass);
    EXPECT_EQ(bass->idleCountdown.load(), kIdleTicks);
    for (int i = 0; i < 999; ++i) idleStep(*bass);
    EXPECT_EQ(bass->visible.load(), 1);
    idleStep(*bass);
    EXPECT_EQ(bass->visible.load(), 0);
    EXPECT_EQ(bass->idleCountdown.load(), 0);
}

TEST_F(TickTest, DrumHitsCountDownStrikeAndTheIdleKitLeavesAfter1001QuietTicks) {
    BandHarness harness;
    static std::vector<std::pair<int, int>> strikes;
    strikes.clear();
    bandHooks.drumStrike = [](int note, int velocity) { strikes.push_back({note, velocity}); };

    drumKitActive.store(1);
    drumKitShown.store(1);
    lastTickTime.store(100);
    drumQueue.storeCountdown(38, 4, 10);
    drumQueue.slotVelocity[38][4].store(90);
    bandActive.store(false);
    drumHitStep(109);
    EXPECT_TRUE(bandActive.load());
    EXPECT_EQ(drumQueue.startCountdown[38][4].load(), 1);
    EXPECT_TRUE(strikes.empty());
    drumHitStep(110);
    EXPECT_EQ(drumQueue.startCountdown[38][4].load(), 0);
    EXPECT_EQ(strikes, (std::vector<std::pair<int, int>>{{38, 90}}));
    EXPECT_EQ(drumIdleTicks.load(), 0);

    // The tick runs the hit step while the kit is active; nothing pending from here on.
    for (int i = 0; i < 1000; ++i) harness.tick();
    EXPECT_EQ(drumKitActive.load(), 1);
    EXPECT_EQ(drumIdleTicks.load(), 1000);
    harness.tick();
    EXPECT_EQ(drumKitActive.load(), 0);
    EXPECT_EQ(drumKitShown.load(), 0);
}

TEST_F(TickTest, PercussionDecayLowersStrikeEnergiesOfInstancesOnStage) {
    BandHarness harness;
    makeEveryInstanceArray();
    for (int kind : {KindMelodicTom, KindTubularBells, KindAgogo}) {
        InstanceArrayBase* instances = instanceArrayOf(kind);
        ASSERT_TRUE(instances->prepareNext());
        instances->publishNext();
    }
    static float decayStep = 0;
    bandHooks.drumKitDecay = [](float step) { decayStep = step; };
    strikeEnergy(KindMelodicTom, 0).store(1.0f);
    strikeEnergy(KindTubularBells, 0).store(0.05f);
    strikeEnergy(KindTimpani, 0).store(1.0f);    // no timpani on stage: left alone
    rowStrikeEnergy(KindAgogo, 0, 11).store(2.0f);
    percussionDecayStep(1.25f);
    EXPECT_EQ(decayStep, 1.25f);
    EXPECT_FLOAT_EQ(strikeEnergy(KindMelodicTom, 0).load(), 0.9375f);
    EXPECT_EQ(strikeEnergy(KindTubularBells, 0).load(), 0.0f);
    EXPECT_EQ(strikeEnergy(KindTimpani, 0).load(), 1.0f);
    EXPECT_FLOAT_EQ(rowStrikeEnergy(KindAgogo, 0, 11).load(), 1.9375f);
    strikeEnergy(KindTimpani, 0).store(0.0f);
}

TEST_F(TickTest, NoMusicTimePassesUntilTheSongPlaysAndAgainAfterARestart) {
    BandHarness harness;
    ASSERT_TRUE(harness.loadSong(quarterNoteSong(40))) << harness.error();
    ASSERT_GT(harness.playFromStart(), 0);
    for (int32_t elapsed : accordionElapsed) EXPECT_EQ(elapsed, 0);
    EXPECT_TRUE(BandHarness::songPlaying());

    // First playing tick: lastTickTime takes the music time, the step is 0; then time flows.
    accordionElapsed.clear();
    harness.ticks(3);
    ASSERT_EQ(accordionElapsed.size(), 3u);
    EXPECT_EQ(accordionElapsed[0], 0);
    EXPECT_GT(accordionElapsed[1], 0);
    EXPECT_GT(accordionElapsed[2], 0);
    harness.ticks(300);

    // Space: the song stops at the next beat; from then on no time passes.
    BandHarness::press(VK_SPACE);
    int ticksToStop = harness.tickUntil([] { return !BandHarness::songPlaying(); }, 200);
    ASSERT_GE(ticksToStop, 0);
    EXPECT_LE(ticksToStop, 101);  // a beat at 120 per minute is 100 ticks
    BandHarness::release(VK_SPACE);
    harness.tick();
    accordionElapsed.clear();
    harness.ticks(50);
    for (int32_t elapsed : accordionElapsed) EXPECT_EQ(elapsed, 0);
    EXPECT_EQ(lastTickTime.load(), 0);

    // Space again: played from its start, the first step is 0 again.
    BandHarness::press(VK_SPACE);
    harness.tick();
    BandHarness::release(VK_SPACE);
    EXPECT_TRUE(BandHarness::songPlaying());
    accordionElapsed.clear();
    harness.ticks(3);
    EXPECT_EQ(accordionElapsed[0], 0);
    EXPECT_GT(accordionElapsed[1], 0);
}

TEST_F(TickTest, SongEndsOnlyOnceTheBandIsAtRestThenFadesOutAndQuits) {
    BandHarness harness;
    ASSERT_TRUE(harness.loadSong(quarterNoteSong(2))) << harness.error();
    ASSERT_GT(harness.playFromStart(), 0);
    answer[kUpdatePiano] = true;  // the piano is still moving
    ASSERT_GE(harness.tickUntil([] { return songProgress.load() >= 1.0f; }, 2000), 0);
    harness.ticks(300);
    EXPECT_EQ(songEnding.load(), 0);
    EXPECT_EQ(quitFlag.load(), 0);

    answer[kUpdatePiano] = false;
    harness.tick();
    EXPECT_EQ(songEnding.load(), 1);
    int fadeTicks = harness.runToQuit(200);
    EXPECT_NEAR(fadeTicks, 80, 1);
    EXPECT_EQ(fadeLevel.load(), 1.0f);
    EXPECT_EQ(quitRequested.load(), 1);
}

TEST_F(TickTest, ASongPlayedToItsEndQuitsByItself) {
    BandHarness harness;
    bandHooks = BandHooks{};
    ASSERT_TRUE(harness.loadSong(quarterNoteSong(4))) << harness.error();
    // Four beats and a half at 100 ticks a beat, between two fades of 80 ticks.
    int songTicks = static_cast<int>(songLength.load() / 768.0 * 100);
    EXPECT_NEAR(songTicks, 450, 5);
    int ticks = harness.runToQuit(2000);
    EXPECT_NEAR(ticks, 80 + songTicks + 80, 3);
    EXPECT_EQ(songProgress.load(), 1.0f);
}

TEST_F(TickTest, ProgressFollowsTheMusicTimeFromTheStartOfPlay) {
    BandHarness harness;
    ASSERT_TRUE(harness.loadSong(quarterNoteSong(8))) << harness.error();
    EXPECT_EQ(songProgress.load(), 0.0f);
    harness.playFromStart();
    harness.ticks(201);  // one second: two of the song's nine beats
    float expected = static_cast<float>(BandHarness::musicTime() - playStartTime.load()) / songLength.load();
    EXPECT_NEAR(songProgress.load(), expected, 0.01f);
    EXPECT_NEAR(songProgress.load(), 2.0f / 9.0f, 0.02f);
}

// A busy machine can hold the timer back across the song's end: the last tick that sees the song
// playing comes well before its end, the next one after it. The band still gets the time up to
// the end, its last notes run out, and the show ends by itself.
TEST_F(TickTest, ALateTickAcrossTheSongsEndStillLetsTheLastNotesRunOut) {
    BandHarness harness;
    bandHooks = BandHooks{};
    installConventionUpdates();
    ASSERT_TRUE(harness.loadSong(quarterNoteSong(4, 470))) << harness.error();
    ASSERT_GT(harness.playFromStart(), 0);
    const int32_t end = playStartTime.load() + songLength.load();
    ASSERT_GE(harness.tickUntil([&] { return BandHarness::musicTime() >= end - 300; }, 2000), 0);
    // Half a second passes without a tick: the song ends meanwhile.
    musicPerformance->advanceSamples(Performance::kSampleRate / 2);
    EXPECT_FALSE(BandHarness::songPlaying());
    EXPECT_GE(harness.runToQuit(2000), 0) << "the show should end by itself";
    EXPECT_EQ(songProgress.load(), 1.0f);
}

}  // namespace
