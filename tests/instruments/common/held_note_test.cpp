// The held-note update: pending slots count down and start their note as the row's hold and
// length, a later start replaces a sounding note, holds run down, the last row is kept, and the
// instance shows while busy and hides after 1000 quiet ticks.
#include <gtest/gtest.h>

#include <memory>

#include "player/core/tick_state.h"
#include "player/instruments/common/held_note.h"
#include "player/music/band_state.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
using Record = TubaInstance;
using Held = HeldNotes<Record::rows>;

struct Band {
    std::unique_ptr<Record> record = std::make_unique<Record>();
    std::unique_ptr<Held> held = std::make_unique<Held>();
    Band() {
        record->clear();
        held->clear();
    }
    void queue(int row, int slot, int16_t countdown, int32_t length) {
        record->noteLength[row][slot].store(length, relaxed);
        record->storeCountdown(row, slot, countdown);
    }
    bool step(int32_t elapsed, bool keepLastRow = true) { return heldNotesStep(*record, *held, elapsed, keepLastRow); }
    int32_t hold(int row) const { return held->hold[row].load(relaxed); }
    int32_t length(int row) const { return held->length[row].load(relaxed); }
};

// A note starts on the tick its countdown runs out and loses that tick's time at once; the slot
// is freed for the note tool; r falls from near 1 towards 0; the row ends below 1.
TEST(HeldNote, StartsHoldsAndEnds) {
    Band band;
    band.queue(5, 0, 100, 300);
    EXPECT_TRUE(band.step(60));          // pending
    EXPECT_EQ(band.hold(5), 0);
    EXPECT_EQ(band.record->startCountdown[5][0].load(), 40);
    EXPECT_TRUE(band.step(60));          // starts: hold 300 − 60
    EXPECT_EQ(band.hold(5), 240);
    EXPECT_EQ(band.length(5), 300);
    EXPECT_EQ(band.record->noteLength[5][0].load(), 0);
    EXPECT_EQ(band.record->startCountdown[5][0].load(), 0);
    EXPECT_FLOAT_EQ(band.held->ratio(5), 0.8f);
    EXPECT_EQ(band.held->lastRow.load(), 5);
    EXPECT_TRUE(band.step(239));         // 1 left: still sounding
    EXPECT_TRUE(band.held->sounding(5));
    EXPECT_FALSE(band.step(1));          // ran out
    EXPECT_EQ(band.hold(5), 0);
    EXPECT_FLOAT_EQ(band.held->ratio(5), 0.0f);
    EXPECT_EQ(band.held->lastRow.load(), 5);   // kept for the resting copy
}

// Overlapping notes: a second note on the same row replaces the sounding one (new hold and
// length); notes on other rows sound side by side; the last row is the highest that sounded on
// the latest tick (rows are stepped from low to high).
TEST(HeldNote, OverlappingNotes) {
    Band band;
    band.queue(3, 0, 10, 1000);
    band.queue(3, 1, 210, 500);
    band.queue(9, 0, 110, 400);
    band.step(10);
    EXPECT_EQ(band.hold(3), 990);
    band.step(100);
    EXPECT_EQ(band.hold(3), 890);
    EXPECT_EQ(band.hold(9), 300);
    EXPECT_EQ(band.held->lastRow.load(), 9);
    band.step(100);                      // the second note on row 3 takes over
    EXPECT_EQ(band.hold(3), 400);
    EXPECT_EQ(band.length(3), 500);
    EXPECT_EQ(band.hold(9), 200);
}

// Without keepLastRow the last row stays as it was.
TEST(HeldNote, LastRowOnlyWhenKept) {
    Band band;
    band.queue(7, 0, 5, 100);
    band.step(5, false);
    EXPECT_EQ(band.hold(7), 95);
    EXPECT_EQ(band.held->lastRow.load(), 0);
}

// The whole update over an instance array: shown from the first pending slot, hidden exactly
// 1000 quiet ticks after the note ended.
TEST(HeldNote, ShowsWhileBusyAndHidesAfterQuiet) {
    auto instances = std::make_unique<InstanceArray<Record>>();
    auto heldOf = std::make_unique<Held[]>(kMaxInstances);
    clearHeldNotes(heldOf.get());
    ASSERT_TRUE(instances->prepareNext());
    instances->publishNext();
    Record& record = (*instances)[0];
    record.noteLength[0][0].store(50, relaxed);
    record.storeCountdown(0, 0, 20);

    lastTickTime.store(1000, relaxed);
    EXPECT_TRUE(updateHeldNotes(*instances, heldOf.get(), 1010, true));
    EXPECT_EQ(record.visible.load(), 1);
    EXPECT_EQ(record.idleCountdown.load(), kIdleTicks);
    lastTickTime.store(1010, relaxed);
    EXPECT_TRUE(updateHeldNotes(*instances, heldOf.get(), 1020, true));   // starts, 40 left
    lastTickTime.store(1020, relaxed);
    EXPECT_FALSE(updateHeldNotes(*instances, heldOf.get(), 1060, true));  // ends
    int quiet = 1;
    while (record.visible.load() == 1 && quiet < 2000) {
        updateHeldNotes(*instances, heldOf.get(), 1060, true);
        ++quiet;
    }
    EXPECT_EQ(quiet, kIdleTicks);
    lastTickTime.store(0, relaxed);
}
}  // namespace
