// The small winds: puffs from a sounding row on its first tick and every third tick after, a
// note taking over a row, the ring of 100 puffs wrapping, puffs living out their time after the
// note, the recorder's legato cut, the notes at the range ends of the recorder and the ocarina
// with their hand poses, both pan flutes (one a calliope) playing from a song, and the band on
// another thread while the draws read (for the ThreadSanitizer run).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "player/core/random_source.h"
#include "player/core/tick_state.h"
#include "player/instruments/small_winds/corner_winds.h"
#include "player/instruments/small_winds/ocarina.h"
#include "player/instruments/small_winds/recorder.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"
#include "tests/instruments/made_records.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int32_t kStep = 10;   // music time per tick in the hand-driven tests

// A fixed random source: every rate of a new puff is (25 - 25) x 0.1 = 0 or (12 - 12.5) x 0.001.
int middleRandom() { return 16384; }

int livePuffs(const PuffRing& ring) {
    int n = 0;
    for (const SteamPuff& puff : ring.puffs) n += puff.distance.load() > 0.0f;
    return n;
}

template <class Record>
Record& addInstance(InstanceArray<Record>& instances) {
    EXPECT_TRUE(makeRecord(instances));
    return instances[instances.count() - 1];
}

template <class Record>
void queueNote(Record& record, int row, int32_t length, int16_t countdown, int slot = 0) {
    record.noteLength[row][slot].store(length);
    record.storeCountdown(row, slot, countdown);
}

// One blowing kind driven by hand: queue a note on a row of its first instance, tick, read the
// row's ring.
struct PuffKind {
    std::string name;
    InstrumentUpdate update;
    std::function<void(int row, int32_t length, int16_t countdown, int slot)> queue;
    std::function<const PuffRing&(int row)> ring;
    float baseHeight;            // of row 3 on the note's first tick (length 3000)
    bool takeOverPuffsAtOnce;    // a slot pending on a sounding row lets the next puff leave at once
};

class SmallWinds : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); setRandomSource(&middleRandom); }
    void TearDown() override { resetAll(); setRandomSource(nullptr); }
    static void resetAll() {
        resetBandStateForTests();
        resetCornerWinds();
        resetOcarinas();
        resetRecorders();
        lastTickTime.store(0);
    }
    // n ticks of kStep music time each; the result of the last update.
    bool run(InstrumentUpdate update, int n) {
        bool busy = false;
        for (int i = 0; i < n; ++i) {
            now_ += kStep;
            busy = update(now_);
            lastTickTime.store(now_);
        }
        return busy;
    }
    // The five blowing kinds, each with one instance.
    std::vector<PuffKind> puffKinds() {
        std::vector<PuffKind> kinds;
        auto corner = [&](const char* name, InstrumentUpdate update, auto& instances, CornerWind& wind, float height) {
            auto& record = addInstance(instances);
            kinds.push_back({name, update,
                             [&record](int row, int32_t length, int16_t countdown, int slot) {
                                 queueNote(record, row, length, countdown, slot);
                             },
                             [&wind](int row) -> const PuffRing& { return wind.puffs.ringsOf(0)[row]; }, height, true});
        };
        // Row 3 with 2990 of 3000 units left after the first tick: 2 (1 - 3/12) - 2 (1 - 2990/3000).
        corner("whistle", updateWhistles, whistleInstances, whistles, 1.4933333f);
        corner("pan flute", updatePanFlutes, panFluteInstances, panFlutes, 2.875f);
        corner("blown bottle", updateBlownBottles, blownBottleInstances, blownBottles, -2.625f);
        corner("harmonica", updateHarmonicas, harmonicaInstances, harmonicas, 6.5f);
        RecorderInstance& recorder = addInstance(recorderInstances);
        kinds.push_back({"recorder", updateRecorders,
                         [&recorder](int row, int32_t length, int16_t countdown, int slot) {
                             queueNote(recorder, row, length, countdown, slot);
                         },
                         [](int row) -> const PuffRing& { return recorderPuffs.ringsOf(0)[row]; }, 10.5f, false});
        return kinds;
    }
    int32_t now_ = 0;
};

// The first puff leaves on the note's first tick, then one every third tick, at the kind's base
// height, without the kit whistles' upward drift. A note taking over a sounding row lets its first
// puff leave at once on the corner winds; the recorder keeps its rhythm.
TEST_F(SmallWinds, SoundingRowPuffsOnItsFirstTickThenEveryThird) {
    for (const PuffKind& kind : puffKinds()) {
        SCOPED_TRACE(kind.name);
        kind.queue(3, 3000, 10, 0);
        const int expected[7] = {1, 1, 1, 2, 2, 2, 3};
        for (int tick = 0; tick < 7; ++tick) {
            EXPECT_TRUE(run(kind.update, 1));
            EXPECT_EQ(livePuffs(kind.ring(3)), expected[tick]) << "tick " << tick + 1;
        }
        const SteamPuff& first = kind.ring(3).puffs[0];
        EXPECT_FLOAT_EQ(first.lift.load(), kind.baseHeight);
        EXPECT_EQ(first.yOffsetRate.load(), (12.0f - 12.5f) * 0.001f);
        EXPECT_EQ(first.xRotationRate.load(), 0.0f);
        EXPECT_EQ(kind.ring(3).ringIndex.load(), 3);

        // Just after a puff (tick 7) another note is queued on the row, starting next tick.
        kind.queue(3, 3000, 5, 1);
        run(kind.update, 1);
        EXPECT_EQ(kind.ring(3).ringIndex.load(), kind.takeOverPuffsAtOnce ? 4 : 3);
        EXPECT_EQ(livePuffs(kind.ring(2)), 0);   // the other rows are quiet
    }
}

// A long note fills the ring, wraps past 100 and reuses the oldest puffs; about 26 are alive
// at any time, since each lives 79 ticks.
TEST_F(SmallWinds, RingOfPuffsWrapsPast100) {
    WhistleInstance& whistle = addInstance(whistleInstances);
    queueNote(whistle, 0, 100000, 10);
    run(updateWhistles, 1 + 3 * 104);   // 105 puffs
    const PuffRing& ring = whistles.puffs.ringsOf(0)[0];
    EXPECT_EQ(ring.ringIndex.load(), 5);
    EXPECT_EQ(livePuffs(ring), 26);
    EXPECT_FLOAT_EQ(ring.puffs[4].distance.load(), 0.35f);   // the 105th, just out
    EXPECT_GT(ring.puffs[0].distance.load(), 0.0f);          // the 101st, in the first one's place
    EXPECT_LT(ring.puffs[0].distance.load(), ring.puffs[99].distance.load());
    EXPECT_EQ(ring.puffs[75].distance.load(), 0.0f);         // the 76th, long gone
}

// After its note ends the row stops blowing and the instance is no longer busy, but its last puff
// drifts on for 79 ticks in all and is then gone; the instance stays shown meanwhile.
TEST_F(SmallWinds, PuffsLiveOutTheirTimeAfterTheNote) {
    for (const PuffKind& kind : puffKinds()) {
        SCOPED_TRACE(kind.name);
        kind.queue(5, 100, 10, 0);   // sounds for ticks 1..9, puffs at 1, 4 and 7
        EXPECT_TRUE(run(kind.update, 9));
        EXPECT_FALSE(run(kind.update, 1));
        EXPECT_EQ(kind.ring(5).ringIndex.load(), 3);
        run(kind.update, 84 - 10);   // tick 84: the last puff has moved 78 times
        EXPECT_EQ(livePuffs(kind.ring(5)), 1);
        EXPECT_EQ(kind.ring(5).ringIndex.load(), 3);
        run(kind.update, 1);
        EXPECT_EQ(livePuffs(kind.ring(5)), 0);
        EXPECT_EQ(kind.ring(5).puffs[2].speed.load(), 0.0f);
    }
    EXPECT_EQ(whistleInstances[0].visible.load(), 1);
    EXPECT_EQ(recorderInstances[0].visible.load(), 1);
}

// A new recorder note beside another sounding note ends every note with less than the release
// lead left; a note with more left keeps sounding, a note left sounding alone (the new one was
// over within the tick) is not cut, and notes that start together with less than the lead left
// are cut too (the rule makes no exception for the notes that just started).
TEST_F(SmallWinds, RecorderLegatoCut) {
    struct Case {
        const char* name;
        int32_t oldHold;    // hold left on row 10 before the tick (0: no old note)
        int32_t newLength;  // note starting on row 20 this tick
        int32_t chordLength;  // note starting on row 22 this tick (0: none)
        bool oldKept, newKept, chordKept;
    };
    const int32_t lead = releaseLead.load();
    const Case cases[] = {
        {"old note about to end", lead - 20, 1000, 0, false, true, false},
        {"old note with time left", lead + 50, 1000, 0, true, true, false},
        {"new note over within the tick", lead - 20, kStep / 2, 0, true, false, false},
        {"short chord starting together", 0, lead / 2, lead / 2, false, false, false},
        {"chord of a long and a short note", 0, 1000, lead / 2, false, true, false},
        {"long chord starting together", 0, 1000, 1000, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        RecorderInstance& recorder = addInstance(recorderInstances);
        HeldNotes<kRecorderRows>& held = recorderHeld[0];
        if (c.oldHold > 0) {
            held.hold[10].store(c.oldHold);
            held.length[10].store(2000);
        }
        queueNote(recorder, 20, c.newLength, 5);
        if (c.chordLength > 0) queueNote(recorder, 22, c.chordLength, 5);
        EXPECT_TRUE(run(updateRecorders, 1));
        EXPECT_EQ(held.sounding(10), c.oldKept);
        EXPECT_EQ(held.sounding(20), c.newKept);
        EXPECT_EQ(held.sounding(22), c.chordKept);
        EXPECT_EQ(held.lastRow.load(), c.chordLength > 0 ? 22 : 20);
    }
}

// The poses of the recorder's hands at the ends of each octave of its range, and none outside.
TEST(RecorderPoses, PosesAtTheRangeEnds) {
    struct Case {
        int row, left, right;
    };
    for (Case c : {Case{0, 1, 1}, Case{11, 4, 8}, Case{12, 5, 8}, Case{23, 10, 5}, Case{24, 1, 1}, Case{47, 10, 5},
                   Case{48, 11, 5}, Case{59, 10, 5}, Case{60, 11, 9}, Case{-1, 0, 0}, Case{61, 0, 0}}) {
        const RecorderPose pose = recorderPose(c.row);
        EXPECT_EQ(pose.left, c.left) << c.row;
        EXPECT_EQ(pose.right, c.right) << c.row;
    }
}

class SmallWindSongs : public InstrumentRun {};

// From a song: the recorder's lowest and highest notes (C2 and C7) sound on rows 0 and 60 and the
// notes beyond its range are left out; the ocarina's A and G sharp sound on rows 0 and 11 (the
// first and last hand models). Both keep their last row for the resting copy.
TEST_F(SmallWindSongs, NotesAtTheRangeEnds) {
    play(songOf({{0, 74}, {1, 79}}, {{0, 240, 0, 36, 100},
                                     {0, 240, 1, 57, 100},
                                     {480, 240, 0, 35, 100},
                                     {960, 240, 0, 96, 100},
                                     {960, 240, 1, 68, 100},
                                     {1440, 240, 0, 97, 100}}));
    ASSERT_GE(harness->tickUntil([] { return recorderHeld[0].sounding(0) && ocarinaHeld[0].sounding(0); }, 2000), 0);
    ASSERT_GE(harness->tickUntil([] { return recorderHeld[0].sounding(60) && ocarinaHeld[0].sounding(11); }, 2000), 0);
    harness->tickUntil([] { return !recorderHeld[0].sounding(60) && !ocarinaHeld[0].sounding(11); }, 2000);
    harness->ticks(400);   // past the notes beyond the range
    for (int row = 0; row < kRecorderRows; ++row) EXPECT_FALSE(recorderHeld[0].sounding(row)) << row;
    EXPECT_EQ(recorderHeld[0].lastRow.load(), 60);
    EXPECT_EQ(ocarinaHeld[0].lastRow.load(), 11);
    EXPECT_EQ(recorderInstances[0].visible.load(), 1);
}

// A pan flute (program 75) and a calliope (program 82) both play their notes and blow their puffs;
// only the calliope instance carries the flag its draw uses.
TEST_F(SmallWindSongs, CalliopeAndPanFluteBothPlay) {
    play(songOf({{0, 75}, {1, 82}}, {{0, 960, 0, 60, 100}, {0, 960, 1, 60, 100}}));
    ASSERT_EQ(panFluteInstances.count(), 2);
    ASSERT_GE(harness->tickUntil([] { return panFlutes.held[1].sounding(3); }, 2000), 0);
    harness->ticks(20);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(panFlutes.held[i].sounding(3)) << i;
        EXPECT_EQ(livePuffs(panFlutes.puffs.ringsOf(i)[3]), 7) << i;
    }
    EXPECT_EQ(panFluteInstances[0].calliope.load(), 0);
    EXPECT_EQ(panFluteInstances[1].calliope.load(), 1);
}

// What the small winds' draws read, without GL: the visible instances, their held notes and the
// puffs of the rings published so far.
template <class Record, int Rows>
float readLikeTheDraw(InstanceArray<Record>& instances, const HeldNotes<Rows>* held, const PuffRingTable<Rows>* puffs) {
    float sum = 0.0f;
    const int count = instances.count();
    for (int i = 0; i < count; ++i) {
        if (instances[i].visible.load(relaxed) != 1) continue;
        for (int row = 0; row < Rows; ++row) sum += held[i].ratio(row) + held[i].lastRow.load(relaxed);
        const PuffRing* rings = puffs ? puffs->ringsOf(i) : nullptr;
        if (rings == nullptr) continue;
        for (int row = 0; row < Rows; ++row)
            for (const SteamPuff& puff : rings[row].puffs) sum += puff.distance.load(relaxed) + puff.speed.load(relaxed);
    }
    return sum;
}

TEST_F(SmallWindSongs, PlayOnAnotherThreadWhileTheDrawsRead) {
    std::vector<SongNote> notes;
    for (int beat = 1; beat < 10; ++beat)
        for (int channel = 0; channel < 4; ++channel) notes.push_back({uint32_t(240 * beat), 200, channel, 60 + beat + channel, 100});
    play(songOf({{0, 78}, {1, 82}, {2, 74}, {3, 79}}, notes));
    float seen = 0.0f;
    playBesideReads(*harness, 1200, [] {
        return readLikeTheDraw(whistleInstances, whistles.held, &whistles.puffs) +
               readLikeTheDraw(panFluteInstances, panFlutes.held, &panFlutes.puffs) +
               readLikeTheDraw(recorderInstances, recorderHeld, &recorderPuffs) +
               readLikeTheDraw<OcarinaInstance, kOcarinaRows>(ocarinaInstances, ocarinaHeld, nullptr);
    }, seen);
    // Whatever the interleaving, the read after the band is done sees the last rows that the
    // recorder and the ocarina keep.
    EXPECT_GT(seen, 0.0f);
}

}  // namespace
