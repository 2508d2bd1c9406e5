// The note tool's intake: kinds, instances, key rows, lengths, countdowns, drums and limits.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "player/music/band_state.h"
#include "player/music/live_input.h"
#include "player/music/note_tool.h"
#include "player/music/performance.h"

namespace {

class NoteToolTest : public ::testing::Test {
protected:
    void SetUp() override { resetBandStateForTests(); }
};

// The slot of a note queue that holds length, or -1.
int slotHolding(const std::atomic<int32_t> (&row)[kSlotsPerRow], int32_t length) {
    for (int s = 0; s < kSlotsPerRow; ++s)
        if (row[s].load() == length) return s;
    return -1;
}

TEST_F(NoteToolTest, LeadsFollowTheTempo) {
    EXPECT_EQ(lengthLead.load(), 10);
    EXPECT_EQ(startLead.load(), 100);
    EXPECT_EQ(releaseLead.load(), 120);
    handleTempo(120.0);
    EXPECT_EQ(lengthLead.load(), 60);
    EXPECT_EQ(startLead.load(), 107);    // 120 x 0.9f is just below 108
    EXPECT_EQ(releaseLead.load(), 137);
    handleTempo(1e300);                  // absurd tempo: no undefined conversion
    handleTempo(90.5);
    EXPECT_EQ(lengthLead.load(), 45);
}

TEST_F(NoteToolTest, PianoLengthsAtTempo120) {
    handleTempo(120.0);
    handlePatch(0, 0);
    ASSERT_EQ(channelKindTable[0].load(), KindPiano);
    ASSERT_EQ(pianoInstances.count(), 1);
    PianoInstance& p = pianoInstances[0];
    handleNote(0, 60, 100, 2000, 480, 0);
    EXPECT_EQ(p.noteLength[39][0].load(), 420);
    EXPECT_EQ(p.startCountdown[39][0].load(), 2000);
    EXPECT_EQ(p.slotVelocity[39][0].load(), 100);
    // A note of exactly lengthLead keeps length 0, so its slot stays free for the next note.
    handleNote(0, 62, 90, 3000, 60, 0);
    EXPECT_EQ(p.noteLength[41][0].load(), 0);
    EXPECT_EQ(p.startCountdown[41][0].load(), 3000);
    handleNote(0, 62, 80, 3100, 200, 0);
    EXPECT_EQ(p.noteLength[41][0].load(), 140);
    EXPECT_EQ(p.slotVelocity[41][0].load(), 80);
    // A length the lead would make negative becomes 10.
    handleNote(0, 64, 80, 3100, 30, 0);
    EXPECT_EQ(p.noteLength[43][0].load(), 10);
}

TEST_F(NoteToolTest, CountdownRules) {
    handleTempo(120.0);
    handlePatch(0, 0);
    PianoInstance& p = pianoInstances[0];
    // The countdown is the whole distance to the note: it runs out as the note is heard.
    struct Case { int key; MUSIC_TIME start, now; int16_t countdown; } cases[] = {
        {21, 1000, 1000, 1},      // due now: the next tick
        {22, 1001, 1000, 1},      // one unit ahead
        {23, 900, 1000, 1},       // already past
        {24, 1107, 1000, 107},    // the tempo's start lead no longer shortens it
        {25, 21000, 1000, 20000},
        {26, 1000 + 40000, 1000, 1},   // a distance beyond 16 bits wraps negative: due now
    };
    for (const Case& c : cases) {
        handleNote(0, c.key, 64, c.start, 100, c.now);
        EXPECT_EQ(p.startCountdown[c.key - 21][0].load(), c.countdown) << "key " << c.key;
    }
}

TEST_F(NoteToolTest, SixteenthNoteOnOneKeyIsDropped) {
    handlePatch(3, 0);
    PianoInstance& p = pianoInstances[0];
    for (int i = 0; i < 16; ++i) handleNote(3, 60, 64, 1000 + i, 500 + i, 0);
    for (int s = 0; s < kSlotsPerRow; ++s) EXPECT_EQ(p.noteLength[39][s].load(), 490 + s);
    EXPECT_EQ(slotHolding(p.noteLength[39], 505), -1);
    // Freeing one slot (the tick started that note) lets the next note in.
    p.noteLength[39][4].store(0);
    handleNote(3, 60, 64, 2000, 700, 0);
    EXPECT_EQ(p.noteLength[39][4].load(), 690);
}

TEST_F(NoteToolTest, EveryPatchMakesANewInstanceAndNotesGoToTheNewest) {
    handlePatch(2, 1);
    handlePatch(2, 4);
    ASSERT_EQ(pianoInstances.count(), 2);
    EXPECT_EQ(pianoInstances.channelMap[2].load(), 1);
    handleNote(2, 70, 64, 1000, 300, 0);
    EXPECT_EQ(pianoInstances[0].noteLength[49][0].load(), 0);
    EXPECT_EQ(pianoInstances[1].noteLength[49][0].load(), 290);
    // The reset keeps the array but starts it again from index 0, zero-filled.
    resetBandState();
    EXPECT_TRUE(pianoInstances.exists());
    EXPECT_EQ(pianoInstances.count(), 0);
    EXPECT_EQ(channelKindTable[2].load(), 0);
    handlePatch(5, 0);
    EXPECT_EQ(pianoInstances.count(), 1);
    EXPECT_EQ(pianoInstances[0].noteLength[49][0].load(), 0);
}

TEST_F(NoteToolTest, ExtrasFromTheProgram) {
    handlePatch(1, 43);
    handlePatch(1, 32);
    ASSERT_EQ(doubleBassInstances.count(), 2);
    EXPECT_EQ(doubleBassInstances[0].bowed.load(), 1);
    EXPECT_EQ(doubleBassInstances[1].bowed.load(), 0);
    const int mallets[][2] = {{9, 1}, {11, 2}, {12, 3}, {13, 0}};
    for (auto& m : mallets) handlePatch(4, m[0]);
    ASSERT_EQ(malletsInstances.count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(malletsInstances[i].subType.load(), mallets[i][1]);
    handlePatch(5, 82);
    handlePatch(5, 75);
    EXPECT_EQ(panFluteInstances[0].calliope.load(), 1);
    EXPECT_EQ(panFluteInstances[1].calliope.load(), 0);
    handlePatch(6, 56);
    handlePatch(7, 59);
    EXPECT_EQ(channelKindTable[7].load(), KindMutedTrumpet);
    ASSERT_EQ(trumpetInstances.count(), 2);   // trumpet and muted trumpet share one array
    EXPECT_EQ(trumpetInstances[0].muted.load(), 0);
    EXPECT_EQ(trumpetInstances[1].muted.load(), 1);
}

TEST_F(NoteToolTest, KeyRowsPerKind) {
    struct Case { int kind, note, row; } cases[] = {
        {KindPiano, 21, 0}, {KindPiano, 108, 87}, {KindPiano, 20, -1}, {KindPiano, 109, -1},
        {KindTrumpet, 54, 0}, {KindTrumpet, 107, 53}, {KindTrumpet, 108, -1}, {KindMutedTrumpet, 53, -1},
        {KindBrassSection, 60, 3}, {KindBrassSection, 57, 0}, {KindBrassSection, 68, 11},
        {KindBrassSection, 0, 3}, {KindTimpani, 127, 10},
        {KindHarp, 24, 0}, {KindHarp, 25, 0}, {KindHarp, 26, 1}, {KindHarp, 29, 3}, {KindHarp, 35, 6},
        {KindHarp, 36, 7}, {KindHarp, 103, 46}, {KindHarp, 23, -1}, {KindHarp, 104, -1},
        {KindAccordion, 0, 13}, {KindAccordion, 12, 1}, {KindAccordion, 35, 24}, {KindAccordion, 36, 1},
        {KindTuba, 16, 0}, {KindTuba, 59, 43}, {KindTuba, 60, -1}, {KindFrenchHorn, 71, 35},
        {KindAltoSax, 49, 0}, {KindSopranoSax, 76, 32}, {KindTenorSax, 88, 32}, {KindBaritoneSax, 37, 0},
        {KindRecorder, 96, 60}, {KindRecorder, 35, -1}, {KindDrumKit, 87, 87}, {KindDrumKit, 88, -1},
        {KindNone, 60, -1},
        // Folded: a note outside the range moves by octaves into it.
        {KindSitar, 48, 0}, {KindSitar, 90, 42}, {KindSitar, 47, 11}, {KindSitar, 91, 31}, {KindSitar, 0, 0},
        {KindBanjo, 50, 0}, {KindBanjo, 84, 34}, {KindBanjo, 127, 29}, {KindShamisen, 36, 0},
        {KindShamisen, 82, 22},
        // Tuned: the string at or below the folded note.
        {KindKoto, 50, 0}, {KindKoto, 54, 0}, {KindKoto, 55, 1}, {KindKoto, 81, 12}, {KindKoto, 82, 8},
        {KindKoto, 38, 0}, {KindKalimba, 60, 0}, {KindKalimba, 61, 0}, {KindKalimba, 88, 16},
        {KindKalimba, 89, 10}, {KindKalimba, 59, 6},
        // Single: every note on the one row.
        {KindReverseCymbal, 0, 0}, {KindGunshot, 127, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(keyRowOf(c.kind, c.note), c.row) << c.kind << "/" << c.note;
    // Every row lies inside its kind's queue.
    for (int kind = 0; kind < kKindCount; ++kind)
        for (int n = 0; n < 128; ++n) EXPECT_LT(keyRowOf(kind, n), int(kKindShapes[kind].rows));
}

TEST_F(NoteToolTest, NotesLandInTheirRows) {
    handlePatch(1, 56);   // trumpet
    handlePatch(2, 61);   // brass section
    handleNote(1, 108, 64, 500, 100, 0);
    handleNote(1, 107, 64, 500, 100, 0);
    handleNote(2, 60, 64, 500, 100, 0);
    for (int r = 0; r < 54; ++r)
        EXPECT_EQ(trumpetInstances[0].noteLength[r][0].load(), r == 53 ? 100 : 0) << r;   // not shortened
    EXPECT_EQ(brassSectionInstances[0].noteLength[3][0].load(), 100);
}

TEST_F(NoteToolTest, DrumKit) {
    // Without a patch on channel 10 its notes are ignored.
    handleNote(9, 36, 100, 1000, 10, 0);
    EXPECT_EQ(drumQueue.startCountdown[36][0].load(), 0);
    EXPECT_EQ(drumKitActive.load(), 0);
    handlePatch(9, 5);   // any program makes channel 10 the drum kit, without an instance
    EXPECT_EQ(channelKindTable[9].load(), KindDrumKit);
    EXPECT_EQ(pianoInstances.count(), 0);
    handleNote(9, 81, 90, 1000, 10, 0);   // queued, but not a kit note
    EXPECT_EQ(drumQueue.startCountdown[81][0].load(), 1000);
    EXPECT_EQ(drumQueue.slotVelocity[81][0].load(), 90);
    EXPECT_EQ(drumKitActive.load(), 0);
    handleNote(9, 88, 90, 1000, 10, 0);   // outside the queue
    handleNote(9, 38, 70, 1200, 10, 0);
    EXPECT_EQ(drumQueue.startCountdown[38][0].load(), 1200);
    EXPECT_EQ(drumKitActive.load(), 1);
    EXPECT_EQ(drumKitShown.load(), 1);
    // A drum slot is free when its countdown is 0; the 16th pending hit is dropped.
    for (int i = 0; i < 15; ++i) handleNote(9, 38, 70, 1300 + i, 10, 0);
    for (int s = 1; s < kSlotsPerRow; ++s) EXPECT_EQ(drumQueue.startCountdown[38][s].load(), 1300 + s - 1);
    // A program 0 patch on channel 10 still makes no piano.
    handlePatch(9, 0);
    EXPECT_EQ(pianoInstances.count(), 0);
}

TEST_F(NoteToolTest, Limits) {
    handlePatch(300, 0);
    handlePatch(0, 128);
    EXPECT_EQ(pianoInstances.count(), 0);
    EXPECT_EQ(channelKindTable[0].load(), 0);
    handlePatch(299, 0);
    EXPECT_EQ(pianoInstances.channelMap[299].load(), 0);
    handleNote(299, 60, 0, 1000, 500, 0);     // velocity 0
    handleNote(300, 60, 64, 1000, 500, 0);    // channel 300
    EXPECT_EQ(pianoInstances[0].noteLength[39][0].load(), 0);
    EXPECT_EQ(channelKindTable[1].load(), 0);  // a channel without a patch shows nothing
    handleNote(1, 60, 64, 1000, 500, 0);
    // The 301st mallets instance leaves everything as it was, the kind of its channel included.
    for (int i = 0; i < kMaxInstances; ++i) handlePatch(4, 12);
    ASSERT_EQ(malletsInstances.count(), kMaxInstances);
    handlePatch(5, 0);
    handlePatch(5, 11);
    EXPECT_EQ(malletsInstances.count(), kMaxInstances);
    EXPECT_EQ(channelKindTable[5].load(), KindPiano);
    EXPECT_EQ(malletsInstances[kMaxInstances - 1].subType.load(), 3);

    // A live show has no end: there a full kind's patch still gives the channel the kind, on the
    // channel's own last record (4) or, for a channel that had none, the newest.
    liveShow.store(1);
    handlePatch(4, 11);
    handlePatch(5, 9);
    liveShow.store(0);
    EXPECT_EQ(malletsInstances.count(), kMaxInstances);
    EXPECT_EQ(channelKindTable[4].load(), KindMallets);
    EXPECT_EQ(channelKindTable[5].load(), KindMallets);
    EXPECT_EQ(malletsInstances.channelMap[4].load(), kMaxInstances - 1);
    EXPECT_EQ(malletsInstances.channelMap[5].load(), kMaxInstances - 1);
    EXPECT_EQ(malletsInstances[kMaxInstances - 1].subType.load(), 1) << "the last patch's mallets";
}

// What a kind keeps beside its records is made as the patch makes the record, for that record's
// index; when it cannot be made (memory ran out) the patch makes no record and maps no channel.
TEST_F(NoteToolTest, WhatIsKeptBesideARecordIsMadeWithItOrNoRecordIsMade) {
    static std::vector<int> made;
    static bool memoryLeft;
    made.clear();
    memoryLeft = true;
    pianoInstances.recordMade = [](int index) {
        made.push_back(index);
        return memoryLeft;
    };
    handlePatch(0, 0);
    handlePatch(1, 0);
    memoryLeft = false;
    handlePatch(2, 0);
    pianoInstances.recordMade = nullptr;
    EXPECT_EQ(made, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(pianoInstances.count(), 2);
    EXPECT_EQ(pianoInstances.channelMap[1].load(), 1);
    EXPECT_EQ(pianoInstances.channelMap[2].load(), -1);
}

TEST_F(NoteToolTest, ProgramTable) {
    struct Case { int program, kind; } cases[] = {
        {0, 1}, {8, 22}, {9, 4}, {10, 24}, {14, 22}, {15, 1}, {21, 20}, {22, 34}, {23, 20}, {31, 8},
        {32, 38}, {33, 3}, {40, 35}, {43, 38}, {44, 6}, {45, 21}, {46, 7}, {47, 15}, {55, 1},
        {56, 11}, {57, 10}, {58, 13}, {59, 12}, {60, 14}, {63, 5}, {64, 17}, {65, 16}, {66, 18},
        {67, 19}, {68, 43}, {73, 40}, {74, 39}, {75, 30}, {76, 31}, {77, 46}, {78, 29}, {79, 28},
        {82, 30}, {85, 9}, {91, 9}, {92, 6}, {98, 22}, {104, 49}, {109, 48}, {110, 35}, {111, 47}, {112, 22},
        {113, 32}, {114, 27}, {115, 33}, {116, 23}, {117, 25}, {118, 26}, {119, 54}, {120, 55},
        {121, 56}, {122, 57}, {126, 61}, {127, 62},
    };
    for (const Case& c : cases) EXPECT_EQ(programToKind[c.program], c.kind) << c.program;
}

// Each program of the world strings, the kalimba and the sound effects makes an instance of its
// own kind, whose notes land where the kind's shape says (lengths shortened or whole, velocities
// kept or not).
TEST_F(NoteToolTest, WorldAndEffectProgramsMakeTheirKinds) {
    struct Case { int program, kind, note, row; bool shortened, velocity; } cases[] = {
        {104, KindSitar, 30, 6, true, false},        {105, KindBanjo, 100, 26, true, false},
        {106, KindShamisen, 60, 12, true, false},     {107, KindKoto, 64, 5, true, false},
        {108, KindKalimba, 100, 16, false, true},     {119, KindReverseCymbal, 60, 0, false, true},
        {120, KindFretNoise, 40, 0, false, true},     {121, KindBreathNoise, 70, 0, false, true},
        {122, KindSeashore, 50, 0, false, true},      {123, KindBirdTweet, 90, 0, false, true},
        {124, KindTelephone, 72, 0, false, true},     {125, KindHelicopter, 30, 0, false, true},
        {126, KindApplause, 64, 0, false, true},      {127, KindGunshot, 36, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        resetBandStateForTests();
        handlePatch(3, uint32_t(c.program));
        ASSERT_EQ(channelKindTable[3].load(), c.kind);
        InstanceArrayBase* array = instanceArrayOf(c.kind);
        ASSERT_NE(array, nullptr);
        ASSERT_EQ(array->count(), 1);
        handleNote(3, c.note, 77, 500, 200, 0);
        NoteQueueView q = array->queue(0);
        EXPECT_EQ(q.noteLength[c.row * kSlotsPerRow].load(), c.shortened ? 190 : 200);
        EXPECT_EQ(q.startCountdown[c.row * kSlotsPerRow].load(), 500);
        EXPECT_EQ(q.slotVelocity != nullptr, c.velocity);
        if (q.slotVelocity) EXPECT_EQ(q.slotVelocity[c.row * kSlotsPerRow].load(), 77);
    }
    // The effect kinds keep one array each.
    for (int kind = kFirstEffectKind; kind < kFirstEffectKind + kEffectKinds; ++kind)
        for (int other = kind + 1; other < kFirstEffectKind + kEffectKinds; ++other)
            EXPECT_NE(instanceArrayOf(kind), instanceArrayOf(other));
}

// The woodwinds and reeds have kinds of their own; every other program keeps the kind it had
// before they came (the whole table as it was, with these nine entries 0 there, nothing shown).
TEST_F(NoteToolTest, WoodwindProgramsMakeTheirKindsAndNoOtherEntryChanged) {
    const int16_t before[128] = {
        1, 1, 1, 1, 1, 1, 1, 1, 22, 4, 24, 4, 4, 4, 22, 1, 1, 1, 1, 1, 1, 20, 34, 20,
        8, 8, 8, 8, 8, 8, 8, 8, 38, 3, 3, 3, 3, 3, 3, 3, 35, 36, 37, 38, 6, 21, 7, 15,
        6, 6, 6, 6, 9, 9, 9, 1, 11, 10, 13, 12, 14, 5, 5, 5, 17, 16, 18, 19, 0, 0, 0, 0,
        0, 0, 39, 30, 31, 0, 29, 28, 1, 1, 30, 1, 1, 9, 1, 1, 1, 1, 1, 9, 6, 1, 1, 1,
        1, 1, 22, 1, 1, 1, 1, 1, 49, 50, 51, 52, 53, 0, 35, 0, 22, 32, 27, 33, 23, 25, 26, 54,
        55, 56, 57, 58, 59, 60, 61, 62,
    };
    const std::map<int, int> woodwinds = {
        {73, KindFlute}, {72, KindPiccolo}, {71, KindClarinet}, {68, KindOboe}, {69, KindEnglishHorn},
        {70, KindBassoon}, {77, KindShakuhachi}, {111, KindShanai}, {109, KindBagpipe},
    };
    int unchanged = 0;
    for (int program = 0; program < 128; ++program) {
        const auto w = woodwinds.find(program);
        if (w == woodwinds.end()) {
            EXPECT_EQ(programToKind[program], before[program]) << program;
            ++unchanged;
            continue;
        }
        EXPECT_EQ(before[program], 0) << program;
        // A patch change to the program makes one instance of its kind, mapped from the channel.
        const int channel = 20 + (program % 100);
        handlePatch(channel, program);
        EXPECT_EQ(channelKindTable[channel].load(), w->second) << program;
        InstanceArrayBase* instances = instanceArrayOf(w->second);
        ASSERT_NE(instances, nullptr) << program;
        EXPECT_EQ(instances->count(), 1) << program;
        EXPECT_EQ(instances->channelMap[channel].load(), 0) << program;
    }
    EXPECT_EQ(unchanged, 119);
}

// Woodwind notes outside an instrument's range take the row of the same pitch in the nearest
// octave inside it; the range ends take the first and last rows.
TEST_F(NoteToolTest, WoodwindNotesFoldIntoTheRangeByOctaves) {
    struct Case { int kind, note, row; } cases[] = {
        {KindFlute, 60, 0}, {KindFlute, 96, 36}, {KindFlute, 59, 11}, {KindFlute, 48, 0}, {KindFlute, 97, 25},
        {KindFlute, 0, 0}, {KindFlute, 127, 31}, {KindPiccolo, 74, 0}, {KindPiccolo, 108, 34},
        {KindPiccolo, 73, 11}, {KindClarinet, 50, 0}, {KindClarinet, 94, 44}, {KindClarinet, 49, 11},
        {KindOboe, 58, 0}, {KindOboe, 93, 35}, {KindEnglishHorn, 52, 0}, {KindEnglishHorn, 84, 32},
        {KindBassoon, 34, 0}, {KindBassoon, 76, 42}, {KindBassoon, 21, 11}, {KindShakuhachi, 62, 0},
        {KindShakuhachi, 86, 24}, {KindShanai, 60, 0}, {KindShanai, 84, 24}, {KindBagpipe, 67, 0},
        {KindBagpipe, 81, 14}, {KindBagpipe, 66, 11}, {KindBagpipe, 82, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(keyRowOf(c.kind, c.note), c.row) << c.kind << "/" << c.note;
    handlePatch(3, 73);
    handleNote(3, 40, 64, 500, 100, 0);   // E2, two octaves under the flute: its E4 row
    EXPECT_EQ(fluteInstances[0].noteLength[4][0].load(), 100);
}

TEST_F(NoteToolTest, ToolOperationsAndMessageRouting) {
    NoteTool* tool = new NoteTool();
    void* out = nullptr;
    EXPECT_EQ(tool->QueryInterface(IID_IDirectMusicTool, &out), S_OK);
    EXPECT_EQ(out, static_cast<IDirectMusicTool*>(tool));
    EXPECT_EQ(tool->QueryInterface(IID_IDirectMusicGraph, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(tool->Release(), 1u);
    uint32_t value = 0;
    tool->GetMsgDeliveryType(&value);
    EXPECT_EQ(value, DMUS_PMSGF_TOOL_IMMEDIATE);
    tool->GetMediaTypeArraySize(&value);
    EXPECT_EQ(value, 4u);
    uint32_t types[4] = {};
    EXPECT_EQ(tool->GetMediaTypes(types, 3), E_FAIL);
    ASSERT_EQ(tool->GetMediaTypes(types, 4), S_OK);
    EXPECT_EQ(types[0], DMUS_PMSGT_NOTE);
    EXPECT_EQ(types[1], DMUS_PMSGT_MIDI);
    EXPECT_EQ(types[2], DMUS_PMSGT_PATCH);
    EXPECT_EQ(types[3], DMUS_PMSGT_TEMPO);
    EXPECT_EQ(tool->Init(nullptr), E_NOTIMPL);
    EXPECT_EQ(tool->Flush(nullptr, nullptr, 0), E_NOTIMPL);

    Performance performance;
    performance.graph().InsertTool(tool, nullptr, 0, 0);
    DMUS_PATCH_PMSG patch;
    patch.dwType = DMUS_PMSGT_PATCH;
    patch.dwPChannel = 0;
    patch.byInstrument = 0;
    // Without a graph the message is freed and not looked at.
    EXPECT_EQ(tool->ProcessPMsg(&performance, &patch), DMUS_S_FREE);
    EXPECT_EQ(pianoInstances.count(), 0);
    // Without a performance it goes on, not looked at.
    patch.pGraph = &performance.graph();
    patch.pTool = tool;
    EXPECT_EQ(tool->ProcessPMsg(nullptr, &patch), DMUS_S_REQUEUE);
    EXPECT_EQ(pianoInstances.count(), 0);
    // Otherwise it is handled and goes on unchanged to whatever follows the tool (nothing here).
    patch.pTool = tool;
    EXPECT_EQ(tool->ProcessPMsg(&performance, &patch), DMUS_S_REQUEUE);
    EXPECT_EQ(pianoInstances.count(), 1);
    EXPECT_EQ(patch.byInstrument, 0);
    EXPECT_EQ(patch.pTool, nullptr);
    DMUS_NOTE_PMSG note;
    note.dwType = DMUS_PMSGT_NOTE;
    note.pGraph = &performance.graph();
    note.pTool = tool;
    note.mtTime = 1000;
    note.mtDuration = 300;
    note.wMusicValue = 60;
    note.bVelocity = 77;
    EXPECT_EQ(tool->ProcessPMsg(&performance, &note), DMUS_S_REQUEUE);
    EXPECT_EQ(pianoInstances[0].noteLength[39][0].load(), 290);
    EXPECT_EQ(pianoInstances[0].startCountdown[39][0].load(), 1000);   // the clock stands at 0
    DMUS_TEMPO_PMSG tempo;
    tempo.dwType = DMUS_PMSGT_TEMPO;
    tempo.pGraph = &performance.graph();
    tempo.dblTempo = 60;
    EXPECT_EQ(tool->ProcessPMsg(&performance, &tempo), DMUS_S_REQUEUE);
    EXPECT_EQ(startLead.load(), 53);
    EXPECT_EQ(tool->Release(), 1u);   // the graph's reference is the last
}

}  // namespace
