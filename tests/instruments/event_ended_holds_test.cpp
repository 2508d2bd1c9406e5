// Notes held until an event ends them (a live keyboard's notes), across the kinds: keys, strings,
// winds, struck instruments and sections. The band runs on the manual clock; messages are played
// into the performance as a live input plays them, and the tick's row watcher tells when each row
// started and when an event ended it.
#include <gtest/gtest.h>

#include <vector>

#include "player/core/countdown.h"
#include "player/instruments/instrument_hooks.h"
#include "player/music/band_state.h"
#include "player/music/live_input.h"
#include "player/music/music_engine.h"
#include "tests/core/band_harness.h"

namespace {
struct RowEvent {
    int64_t tick;
    const RowFlags* queue;
    int row;
    bool start;
};
std::vector<RowEvent> seen;
int64_t currentTick = 0;
void watch(const RowFlags* queue, int row, bool start) { seen.push_back({currentTick, queue, row, start}); }

struct Kind {
    const char* name;
    int program;
    int note;       // a note the kind takes
    int octave;     // another note on the same key row (the twelve-row kinds), or -1
};
std::ostream& operator<<(std::ostream& out, const Kind& k) { return out << k.name; }

const Kind kKinds[] = {
    {"piano", 0, 60, -1},         {"accordion", 21, 60, 84},    {"mallets", 12, 60, -1},
    {"guitar", 24, 52, -1},       {"bass", 33, 40, -1},         {"violin", 40, 67, -1},
    {"cello", 42, 48, -1},        {"harp", 46, 60, -1},         {"brass section", 61, 60, 72},
    {"trumpet", 56, 62, -1},      {"trombone", 57, 50, 62},     {"alto sax", 65, 60, -1},
    {"recorder", 74, 72, -1},     {"pan flute", 75, 72, 84},    {"whistle", 78, 79, 91},
    {"tubular bells", 14, 60, 72}, {"timpani", 47, 48, 60},      {"music box", 10, 72, 84},
    {"taiko", 116, 50, 62},       {"string ensemble", 48, 60, 72}, {"choir", 52, 60, 72},
    {"pizzicato strings", 45, 60, 72},
    // Woodwinds fold a note outside the range onto the row of its octave inside it.
    {"flute", 73, 60, 48},        {"clarinet", 71, 60, -1},     {"bassoon", 70, 76, 88},
    {"shakuhachi", 77, 62, 50},   {"bagpipe", 109, 69, 57},
};

class EventEndedHolds : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        installInstrumentHooks();
        harness = std::make_unique<BandHarness>();
        liveShow.store(1);
        liveShowStarted.store(0);
        // The opening fade starts the show.
        harness->ticks(100);
        ASSERT_EQ(liveShowStarted.load(), 1);
        seen.clear();
        rowWatcher = &watch;
        performance = musicPerformance;
    }
    void TearDown() override {
        rowWatcher = nullptr;
        liveShow.store(0);
        liveShowStarted.store(0);
        liveInputTaken.store(0);
        harness.reset();
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++currentTick;
            harness->tick();
        }
    }
    void play(uint8_t status, uint8_t data1, uint8_t data2 = 0) { ASSERT_EQ(performance->playNow(status, data1, data2), S_OK); }
    // The queue and row of note n on channel 0's instrument.
    std::pair<const RowFlags*, int> where(int n) {
        const int kind = channelKindTable[0].load();
        InstanceArrayBase* array = instanceArrayOf(kind);
        EXPECT_NE(array, nullptr);
        const int index = array->channelMap[0].load();
        return {array->queue(index).rowFlags, keyRowOf(kind, n)};
    }
    // Ticks at which the row had a start (or an event-ended end).
    std::vector<int64_t> events(std::pair<const RowFlags*, int> at, bool start) {
        std::vector<int64_t> ticks;
        for (const RowEvent& e : seen)
            if (e.queue == at.first && e.row == at.second && e.start == start) ticks.push_back(e.tick);
        return ticks;
    }
    bool visible() {
        InstanceArrayBase* array = instanceArrayOf(channelKindTable[0].load());
        return array->queue(array->channelMap[0].load()).head->visible.load() == 1;
    }
    std::unique_ptr<BandHarness> harness;
    Performance* performance = nullptr;
};

// A note starts on the next tick, holds for as long as its key is down (seconds, far past any
// length a song would give it), and ends on the tick after its note-off; the instance stays shown.
TEST_P(EventEndedHolds, ANoteHoldsUntilItsNoteOff) {
    const Kind& k = GetParam();
    play(0xC0, uint8_t(k.program));
    play(0x90, uint8_t(k.note), 100);
    const auto at = where(k.note);
    ASSERT_GE(at.second, 0);
    tick();
    EXPECT_EQ(events(at, true), std::vector<int64_t>{currentTick});
    tick(1200);   // six seconds
    EXPECT_TRUE(events(at, false).empty());
    EXPECT_TRUE(visible());
    play(0x80, uint8_t(k.note));
    tick();
    EXPECT_EQ(events(at, false), std::vector<int64_t>{currentTick});
}

// With the sustain pedal down the note outlives its note-off until the pedal is let go; a note-on
// of velocity 0 is a note-off.
TEST_P(EventEndedHolds, TheSustainPedalHoldsTheNoteUntilItIsLetGo) {
    const Kind& k = GetParam();
    play(0xC0, uint8_t(k.program));
    play(0xB0, 64, 127);
    play(0x90, uint8_t(k.note), 90);
    const auto at = where(k.note);
    tick(20);
    play(0x90, uint8_t(k.note), 0);
    tick(200);
    EXPECT_TRUE(events(at, false).empty());
    play(0xB0, 64, 0);
    tick();
    EXPECT_EQ(events(at, false), std::vector<int64_t>{currentTick});
}

// On the kinds whose twelve rows are the pitch classes, and for a note folded into a woodwind's
// range, two octaves of a note share a row: the row ends only when both keys are up.
TEST_P(EventEndedHolds, ARowSharedByTwoHeldNotesEndsWithTheLastOfThem) {
    const Kind& k = GetParam();
    if (k.octave < 0) GTEST_SKIP() << "no two notes share a row";
    play(0xC0, uint8_t(k.program));
    play(0x90, uint8_t(k.note), 90);
    play(0x90, uint8_t(k.octave), 90);
    const auto at = where(k.note);
    ASSERT_EQ(where(k.octave), at);
    tick(20);
    play(0x80, uint8_t(k.note));
    tick(20);
    EXPECT_TRUE(events(at, false).empty());
    play(0x80, uint8_t(k.octave));
    tick();
    EXPECT_EQ(events(at, false), std::vector<int64_t>{currentTick});
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventEndedHolds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// The band without a program: a live channel plays program 0, channel 10 the drum kit; a note-off
// that comes before the note has started still lets it start, and it ends as it starts; a program
// change ends the notes held on the channel's old instrument.
TEST(LiveChannels, ProgramZeroBeforeAnyDrumKitOnTenAndAPatchEndsTheHeldNotes) {
    installInstrumentHooks();
    BandHarness harness;
    liveShow.store(1);
    harness.ticks(100);
    seen.clear();
    rowWatcher = &watch;
    Performance* performance = musicPerformance;
    performance->playNow(0x90, 60, 100);
    performance->playNow(0x99, 38, 100);
    EXPECT_EQ(channelKindTable[0].load(), KindPiano);
    EXPECT_EQ(channelKindTable[9].load(), KindDrumKit);
    ++currentTick;
    harness.tick();
    const RowFlags* piano = pianoInstances.queue(0).rowFlags;
    int pianoStarts = 0, drumStarts = 0;
    for (const RowEvent& e : seen) {
        pianoStarts += e.queue == piano && e.row == 60 - 21 && e.start;
        drumStarts += e.queue == &drumQueue.rowFlags && e.row == 38 && e.start;
    }
    EXPECT_EQ(pianoStarts, 1);
    EXPECT_EQ(drumStarts, 1);

    // A program change: the held note ends on the old piano, the new instrument takes the channel.
    seen.clear();
    performance->playNow(0xC0, 40, 0);
    ++currentTick;
    harness.tick();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].queue, piano);
    EXPECT_FALSE(seen[0].start);
    EXPECT_EQ(channelKindTable[0].load(), KindViolin);

    // A note-off before the tick: the note still starts, and is over at once.
    seen.clear();
    performance->playNow(0x90, 67, 100);
    performance->playNow(0x80, 67, 0);
    ++currentTick;
    harness.tick();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].start);
    harness.ticks(2);
    rowWatcher = nullptr;
    liveShow.store(0);
    liveShowStarted.store(0);
}
}  // namespace
