// The sections on the stage ring: one figure per pitch class whatever the octave, rows that sound
// for their note's length and then settle, the pizzicato strings' 24-tick twang, and sections that
// hide after 1000 quiet ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "player/core/countdown.h"
#include "player/core/tick_state.h"
#include "player/instruments/keyboards/accordion.h"
#include "player/instruments/strings/stage_sections.h"
#include "player/music/band_state.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int kStringsProgram = 48, kPizzicatoProgram = 45, kChoirProgram = 52;
constexpr int kRowA = 0, kRowC = 3;

struct SectionKind {
    const char* name;
    int program;
    InstanceArray<SectionInstance>* instances;
    HeldNotes<kSectionRows>* held;
};
const SectionKind kSections[] = {
    {"string ensemble", kStringsProgram, &stringEnsembleInstances, ensembleHeld},
    {"pizzicato strings", kPizzicatoProgram, &pizzicatoStringsInstances, pizzicatoHeld},
    {"choir", kChoirProgram, &choirInstances, choirHeld},
};

bool sounding(const HeldNotes<kSectionRows>& held, int row) { return held.hold[row].load(relaxed) > 0; }

// Every section plays C3 and C5 at once, then A3 and A4 at once: each pair lands on one figure
// (row 3, then row 0), which sounds for the notes' length while the other eleven stay silent.
TEST_F(InstrumentRun, EveryOctaveOfAPitchClassPlaysOneFigure) {
    play(songOf({{0, kStringsProgram}, {1, kPizzicatoProgram}, {2, kChoirProgram}},
                {{480, 480, 0, 48, 90}, {480, 480, 0, 72, 90}, {480, 480, 1, 48, 90}, {480, 480, 1, 72, 90},
                 {480, 480, 2, 48, 90}, {480, 480, 2, 72, 90}, {1440, 240, 0, 57, 90}, {1440, 240, 0, 69, 90},
                 {1440, 240, 1, 57, 90}, {1440, 240, 1, 69, 90}, {1440, 240, 2, 57, 90}, {1440, 240, 2, 69, 90}}));
    for (int expected : {kRowC, kRowA}) {
        ASSERT_GE(harness->tickUntil([&] { return sounding(choirHeld[0], expected); }, 4000), 0);
        for (const SectionKind& kind : kSections) {
            SCOPED_TRACE(kind.name);
            ASSERT_EQ(kind.instances->count(), 1);
            EXPECT_EQ((*kind.instances)[0].visible.load(), 1);
            for (int row = 0; row < kSectionRows; ++row) EXPECT_EQ(sounding(kind.held[0], row), row == expected) << row;
        }
        // Both notes of the pair started on this tick: no slot of the row is left pending.
        for (int slot = 0; slot < kSlotsPerRow; ++slot)
            EXPECT_EQ(choirInstances[0].startCountdown[expected][slot].load(), 0);
        ASSERT_GE(harness->tickUntil([&] { return !sounding(choirHeld[0], expected); }, 4000), 0);
    }
    EXPECT_EQ(pizzicatoStringsInstances[0].visible.load(), 1);
}

// Direct updates of one record of each kind, with lastTickTime set by hand.
class SectionUpdate : public ::testing::TestWithParam<SectionKind> {
protected:
    void SetUp() override {
        resetBandStateForTests();
        resetSectionRows();
        ASSERT_TRUE(kind().instances->prepareNext());
        kind().instances->publishNext();
    }
    void TearDown() override {
        resetBandStateForTests();
        resetSectionRows();
        lastTickTime.store(0);
    }
    static const SectionKind& kind() { return GetParam(); }
    static SectionInstance& record() { return (*kind().instances)[0]; }
    static HeldNotes<kSectionRows>& held() { return kind().held[0]; }
    // One update of the kind over `elapsed` music time from `from`.
    static bool step(int32_t from, int32_t elapsed) {
        lastTickTime.store(from);
        return bandHooks.update[slotOf(kind().program)](from + elapsed);
    }
    static int slotOf(int program) {
        return program == kStringsProgram ? kUpdateStringEnsemble
               : program == kChoirProgram ? kUpdateChoir
                                          : kUpdatePizzicatoStrings;
    }
    void queue(int row, int slot, int16_t countdown, int32_t length) {
        record().noteLength[row][slot].store(length);
        record().storeCountdown(row, slot, countdown);
    }
    static void SetUpTestSuite() {
        bandHooks = BandHooks{};
        installInstrumentHooks();
    }
    static void TearDownTestSuite() { bandHooks = BandHooks{}; }
};

// A note starts with its whole length left, runs out evenly, and the figure settles on the tick
// its hold reaches 0: that tick is no longer activity, and after 1000 quiet ticks the section hides.
TEST_P(SectionUpdate, FigureSoundsForItsNoteThenSettlesAndTheSectionHides) {
    queue(7, 2, 10, 100);
    EXPECT_TRUE(step(0, 5));    // pending: shown, nothing sounds yet
    EXPECT_EQ(record().visible.load(), 1);
    EXPECT_FALSE(sounding(held(), 7));
    EXPECT_TRUE(step(5, 5));    // starts; the hold runs from the same tick
    EXPECT_EQ(held().length[7].load(), 100);
    EXPECT_EQ(held().hold[7].load(), 95);
    EXPECT_EQ(record().noteLength[7][2].load(), 0);
    EXPECT_FLOAT_EQ(held().ratio(7), 0.95f);
    for (int32_t t = 10; t < 100; t += 10) {
        record().idleCountdown.store(1);
        EXPECT_TRUE(step(t, 10)) << t;   // a sounding row is activity
        EXPECT_EQ(record().idleCountdown.load(), kIdleTicks);
    }
    EXPECT_FLOAT_EQ(held().ratio(7), 0.05f);
    EXPECT_FALSE(step(100, 10));   // runs out: silent, settled, quiet
    EXPECT_EQ(held().hold[7].load(), 0);
    EXPECT_EQ(held().ratio(7), 0.0f);
    EXPECT_EQ(record().idleCountdown.load(), kIdleTicks - 1);
    for (int t = 1; t < kIdleTicks - 1; ++t) ASSERT_FALSE(step(110, 10));
    EXPECT_EQ(record().visible.load(), 1);
    EXPECT_FALSE(step(110, 10));
    EXPECT_EQ(record().visible.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SectionUpdate, ::testing::ValuesIn(kSections),
                         [](const auto& info) { return std::to_string(info.param.program); });

// A pluck of any length twangs through the whole 24-frame sequence, one frame per tick from the
// tick it starts, then the string stands still (even while a long note still sounds). A new pluck
// during the twang starts the sequence again. The sequence is written here as the rule gives it.
TEST(PizzicatoPluck, TwangsThroughTheSequenceThenStandsStill) {
    constexpr int kTicks = 24;
    constexpr int kSequence[kTicks] = {2, 1, 0, 3, 4, 3, 0, 1, 2, 1, 0, 3, 4, 3, 0, 1, 0, 3, 0, 1, 0, 3, 0, 1};
    bandHooks = BandHooks{};
    installInstrumentHooks();
    for (int32_t length : {1, 60, 100000}) {
        SCOPED_TRACE(length);
        resetBandStateForTests();
        resetSectionRows();
        ASSERT_TRUE(pizzicatoStringsInstances.prepareNext());
        pizzicatoStringsInstances.publishNext();
        SectionInstance& strings = pizzicatoStringsInstances[0];
        const PluckCounts& plucks = pizzicatoPlucks[0];
        strings.noteLength[kRowC][0].store(length);
        strings.storeCountdown(kRowC, 0, 1);
        int32_t now = 1000;
        auto tick = [&] {
            lastTickTime.store(now);
            now += 8;
            updatePizzicatoStrings(now);
        };
        tick();
        for (int t = 0; t < kTicks; ++t) {
            EXPECT_EQ(pluckFrame(plucks, kRowC), kSequence[t]) << "tick " << t;
            tick();
        }
        EXPECT_EQ(pluckFrame(plucks, kRowC), -1);
        for (int row = 0; row < kSectionRows; ++row) {
            if (row == kRowC) continue;
            EXPECT_EQ(pluckFrame(plucks, row), -1) << row;
        }
        EXPECT_EQ(sounding(pizzicatoHeld[0], kRowC), length > 8 * (kTicks + 1));
    }
    // Replucked halfway: the sequence starts over at its first frame.
    pizzicatoPlucks[0].left[kRowA].store(12);
    pizzicatoStringsInstances[0].noteLength[kRowA][3].store(50);
    pizzicatoStringsInstances[0].storeCountdown(kRowA, 3, 1);
    lastTickTime.store(0);
    updatePizzicatoStrings(8);
    EXPECT_EQ(pluckFrame(pizzicatoPlucks[0], kRowA), kSequence[0]);
    resetBandStateForTests();
    resetSectionRows();
    lastTickTime.store(0);
    bandHooks = BandHooks{};
}

// The sections and an accordion with the band on another thread: the tick (with the note tool on
// the same manual clock) runs on a worker thread while this thread reads what their draws read.
// Meant for the ThreadSanitizer run: no data race may show.
TEST_F(InstrumentRun, SectionsAndAccordionPlayOnAnotherThreadWhileTheDrawsRead) {
    std::vector<SongNote> notes;
    for (int beat = 1; beat < 12; ++beat)
        for (int channel = 0; channel < 4; ++channel) notes.push_back({uint32_t(240 * beat), 200, channel, 50 + 3 * beat + channel, 100});
    play(songOf({{0, kStringsProgram}, {1, kPizzicatoProgram}, {2, kChoirProgram}, {3, 21}}, notes));
    auto readLikeTheDraws = [] {
        float sum = 0.0f;
        for (const SectionKind& kind : kSections) {
            const int count = kind.instances->count();
            for (int i = 0; i < count; ++i) {
                if ((*kind.instances)[i].visible.load(relaxed) != 1) continue;
                for (int row = 0; row < kSectionRows; ++row)
                    sum += kind.held[i].ratio(row) + float(pluckFrame(pizzicatoPlucks[i], row));
            }
        }
        const int accordions = accordionInstances.count();
        for (int i = 0; i < accordions; ++i) {
            if (accordionInstances[i].visible.load(relaxed) != 1) continue;
            sum += accordionMotion[i].bellowsOpening.load(relaxed);
            for (int key = 0; key < kAccordionKeys; ++key) sum += accordionMotion[i].keyTurn[key].load(relaxed);
        }
        return sum;
    };
    float seen = 0.0f;
    EXPECT_GT(playBesideReads(*harness, 1500, readLikeTheDraws, seen), 0);
    EXPECT_NE(seen, 0.0f);
}

}  // namespace
