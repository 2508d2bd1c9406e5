// The band's shared state: what the note tool writes for every channel and instrument as notes
// arrive, and what the 5 ms tick and the frame draw read and count down.
//
// Threads: the note tool runs on the music thread (the performance's sequencer); the tick runs on
// the timer thread; the frame draw runs on the main thread. No lock is taken. Every shared field
// is an atomic used with relaxed order, except an instance array's count, which the music thread
// publishes with release order after the new record is complete (read it with count(), acquire).
// Records never move once published: each kind's records live in fixed chunks that are allocated
// once and kept for the whole run.
//
// Instrument code keeps its own per-instance state (holds, motion, strike energy...) in arrays of
// kMaxInstances entries indexed like the records here, zeroed by its per-song reset.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "player/music/music_types.h"

constexpr int kChannelCount = 300;   // performance channels the band follows (0..299)
constexpr int kSlotsPerRow = 15;     // note slots per key row
constexpr int kMaxInstances = 300;   // records per kind; a patch that would make one more is ignored
constexpr int kKindCount = 63;       // instrument kinds 0..62
constexpr int kDrumRows = 88;        // rows of the drum kit's queue, indexed by MIDI note 0..87

// Instrument kinds: what is shown for a channel.
enum InstrumentKind : int16_t {
    KindNone = 0, KindPiano = 1, KindDrumKit = 2, KindBass = 3, KindMallets = 4,
    KindBrassSection = 5, KindStringEnsemble = 6, KindHarp = 7, KindGuitar = 8, KindChoir = 9,
    KindTrombone = 10, KindTrumpet = 11, KindMutedTrumpet = 12, KindTuba = 13, KindFrenchHorn = 14,
    KindTimpani = 15, KindAltoSax = 16, KindSopranoSax = 17, KindTenorSax = 18,
    KindBaritoneSax = 19, KindAccordion = 20, KindPizzicatoStrings = 21, KindTubularBells = 22,
    KindTaiko = 23, KindMusicBox = 24, KindMelodicTom = 25, KindSynthDrum = 26, KindSteelDrum = 27,
    KindOcarina = 28, KindWhistle = 29, KindPanFlute = 30, KindBlownBottle = 31, KindAgogo = 32,
    KindWoodblock = 33, KindHarmonica = 34, KindViolin = 35, KindViola = 36, KindCello = 37,
    KindDoubleBass = 38, KindRecorder = 39, KindFlute = 40, KindPiccolo = 41, KindClarinet = 42,
    KindOboe = 43, KindEnglishHorn = 44, KindBassoon = 45, KindShakuhachi = 46, KindShanai = 47,
    KindBagpipe = 48,
    KindSitar = 49, KindBanjo = 50, KindShamisen = 51, KindKoto = 52, KindKalimba = 53,
    // The sound effects, 54..62: one prop each.
    KindReverseCymbal = 54, KindFretNoise = 55, KindBreathNoise = 56, KindSeashore = 57, KindBirdTweet = 58,
    KindTelephone = 59, KindHelicopter = 60, KindApplause = 61, KindGunshot = 62,
};

// The sound-effect kinds: a contiguous block, one prop each.
constexpr int kFirstEffectKind = KindReverseCymbal;
constexpr int kEffectKinds = KindGunshot - KindReverseCymbal + 1;

// How a kind's key row is found from a MIDI note number.
enum class RowRule : uint8_t {
    None,        // kind 0: no queue
    Offset,      // row = n - firstNote, notes firstNote..lastNote
    PitchClass,  // row = (n + 3) mod 12 (row 0 = A, 3 = C, 11 = G sharp), every note
    Harp,        // k = n - 24: row = 7 * (k div 12) + step(k mod 12), notes 24..103
    Accordion,   // row = ((n + 12) mod 24) + 1, every note
    Drum,        // the drum kit's queue: row = n, notes 0..87
    Folded,      // n folded by octaves into firstNote..lastNote, row = n - firstNote
    Tuned,       // n folded into firstNote..lastNote, row = the highest tuning pitch at or below it
    Single,      // one row: every note lands on row 0
};

// The note-queue shape of one kind.
struct KindShape {
    int16_t rows;         // key rows
    RowRule rule;         // how a note finds its row
    int16_t firstNote;    // lowest note taken (Offset, Harp, Drum)
    int16_t lastNote;     // highest note taken
    bool shortened;       // noteLength is the note's length less lengthLead
    bool keepsVelocity;   // slotVelocity is kept
    const int8_t* tuning = nullptr;   // Tuned: the pitch of each row, rising, tuning[0] = firstNote
};

// A note moved by octaves into first..last (a range of at least an octave).
constexpr int foldIntoRange(int note, int first, int last) {
    while (note < first) note += 12;
    while (note > last) note -= 12;
    return note;
}

// The shape of every kind, indexed by kind.
extern const KindShape kKindShapes[kKindCount];

// The key row of note n for a kind, or -1 when the kind takes no such note (or has no queue).
int keyRowOf(int kind, int note);

// ---- Instance records -------------------------------------------------------------------------

// An instance's idle countdown after activity: the quiet ticks it shows for.
constexpr int16_t kActiveIdleCountdown = 1000;

// The start of every record. Zeroed by the music thread before the record is published; then
// written by the tick thread (activity), read by the main thread (draw).
struct InstanceHead {
    std::atomic<int16_t> visible;        // 1 while the instance shows
    std::atomic<int16_t> idleCountdown;  // kActiveIdleCountdown on activity, -1 per quiet tick, hides at 0
    void clearHead();
};

// Which key rows of a note queue may hold a pending slot, so that the tick scans only those rows'
// slots. Every countdown is stored through storeCountdown(), which flags its row; the tick takes
// the flagged rows into its own set when it scans the queue (RowScan) and drops a row once nothing
// on it is pending. A row outside both sets has no pending slot.
struct RowFlags {
    static constexpr int kWords = 2;   // 128 rows, more than any queue has
    // Rows given a countdown that the tick has not taken yet. Written by the music thread (a bit
    // set after the countdown, release) and the tick thread (taken, acquire); the reset clears it.
    std::atomic<uint64_t> flagged[kWords];
    // Rows the tick scans: taken from `flagged`, kept while a slot on them is pending. Tick thread
    // (and the reset).
    std::atomic<uint64_t> scanned[kWords];
    // Rows whose sounding note an event ended (a live note-off, or the sustain pedal let go) and
    // whose hold the tick has not ended yet. Written by the music thread (set, release) and the tick
    // thread (taken, acquire); the reset clears it.
    std::atomic<uint64_t> released[kWords];

    // Music thread: marks the row as given a countdown (after the countdown is stored).
    void flag(int row) {
        flagged[row >> 6].fetch_or(uint64_t(1) << (row & 63), std::memory_order_release);
    }
    // Tick thread: the rows of one word to scan now, the flagged ones taken into them.
    uint64_t take(int word) {
        uint64_t rows = scanned[word].load(std::memory_order_relaxed);
        if (flagged[word].load(std::memory_order_relaxed) != 0)
            rows |= flagged[word].exchange(0, std::memory_order_acquire);
        return rows;
    }
    // Tick thread: the rows of one word to scan again on the next tick.
    void keep(int word, uint64_t rows) { scanned[word].store(rows, std::memory_order_relaxed); }
    // Music thread: the note sounding on the row is to end (see `released`).
    void release(int row) {
        released[row >> 6].fetch_or(uint64_t(1) << (row & 63), std::memory_order_release);
    }
    // Tick thread: the rows of one word whose sounding note is to end, taken.
    uint64_t takeReleased(int word) {
        if (released[word].load(std::memory_order_relaxed) == 0) return 0;
        return released[word].exchange(0, std::memory_order_acquire);
    }
    void clear() {
        for (int w = 0; w < kWords; ++w) {
            flagged[w].store(0, std::memory_order_relaxed);
            scanned[w].store(0, std::memory_order_relaxed);
            released[w].store(0, std::memory_order_relaxed);
        }
    }
};

// Hands a note over to the tick: stores the slot's countdown (last, with release order, after its
// length and velocity) and flags its row. Every countdown is started through here.
inline void storeCountdown(std::atomic<int16_t>& countdown, RowFlags& rows, int row, int16_t value) {
    countdown.store(value, std::memory_order_release);
    rows.flag(row);
}

// A note queue with lengths: [rows][15] parallel arrays.
template <int Rows>
struct LengthQueue {
    // Note length in music time, 0 = free slot. Written by the music thread (note tool fills a free
    // slot) and the tick thread (moves it into the row's hold and frees the slot); read by both.
    std::atomic<int32_t> noteLength[Rows][kSlotsPerRow];
    // Music time until the note starts, > 0 while pending. Written by the music thread (fill, last
    // and with release order, after noteLength and slotVelocity) and the tick thread (count down);
    // read by the tick and main threads.
    std::atomic<int16_t> startCountdown[Rows][kSlotsPerRow];
    // The rows that may hold a pending slot (see RowFlags).
    RowFlags rowFlags;
    static_assert(Rows <= 64 * RowFlags::kWords, "one flag per row");
    // Starts the slot's countdown and flags its row (music thread; tests queueing notes).
    void storeCountdown(int row, int slot, int16_t value) {
        ::storeCountdown(startCountdown[row][slot], rowFlags, row, value);
    }
    void clearQueue() {
        for (int r = 0; r < Rows; ++r)
            for (int s = 0; s < kSlotsPerRow; ++s) {
                noteLength[r][s].store(0, std::memory_order_relaxed);
                startCountdown[r][s].store(0, std::memory_order_relaxed);
            }
        rowFlags.clear();
    }
};

// Velocities for the kinds that keep them; empty for the others.
template <int Rows, bool Keeps>
struct VelocityQueue {
    void clearVelocity() {}
};
template <int Rows>
struct VelocityQueue<Rows, true> {
    // MIDI velocity 1..127 of the note in the slot. Written by the music thread; read by the tick.
    std::atomic<uint8_t> slotVelocity[Rows][kSlotsPerRow];
    void clearVelocity() {
        for (int r = 0; r < Rows; ++r)
            for (int s = 0; s < kSlotsPerRow; ++s) slotVelocity[r][s].store(0, std::memory_order_relaxed);
    }
};

// One on-stage instrument: head, then the note queue of the kind's shape.
template <int Rows, bool KeepsVelocity>
struct InstrumentInstance : InstanceHead, LengthQueue<Rows>, VelocityQueue<Rows, KeepsVelocity> {
    static constexpr int rows = Rows;
    static constexpr bool keepsVelocity = KeepsVelocity;
    void clear() { this->clearHead(); this->clearQueue(); this->clearVelocity(); }
};

// Records with per-instance extras, set by the music thread before the record is published.
struct MalletsInstance : InstrumentInstance<88, true> {
    std::atomic<int16_t> subType;   // 1 glockenspiel, 2 vibraphone, 3 marimba, 0 xylophone
    void clear() { InstrumentInstance::clear(); subType.store(0, std::memory_order_relaxed); }
};
struct DoubleBassInstance : InstrumentInstance<88, false> {
    std::atomic<int16_t> bowed;     // 1 for contrabass (program 43), 0 for acoustic bass (32)
    void clear() { InstrumentInstance::clear(); bowed.store(0, std::memory_order_relaxed); }
};
struct PanFluteInstance : InstrumentInstance<12, false> {
    std::atomic<int16_t> calliope;  // 1 for program 82 (calliope lead), 0 for pan flute
    void clear() { InstrumentInstance::clear(); calliope.store(0, std::memory_order_relaxed); }
};
struct TrumpetInstance : InstrumentInstance<54, false> {
    std::atomic<int16_t> muted;     // 1 when made by a muted-trumpet patch (kind 12)
    void clear() { InstrumentInstance::clear(); muted.store(0, std::memory_order_relaxed); }
};

using PianoInstance = InstrumentInstance<88, true>;
using BassInstance = InstrumentInstance<88, false>;
using BrassSectionInstance = InstrumentInstance<12, false>;
using StringEnsembleInstance = InstrumentInstance<12, false>;
using HarpInstance = InstrumentInstance<47, false>;
using GuitarInstance = InstrumentInstance<88, false>;
using ChoirInstance = InstrumentInstance<12, false>;
using TromboneInstance = InstrumentInstance<12, false>;
using TubaInstance = InstrumentInstance<44, false>;
using FrenchHornInstance = InstrumentInstance<36, false>;
using TimpaniInstance = InstrumentInstance<12, true>;
using SaxInstance = InstrumentInstance<33, false>;
using AccordionInstance = InstrumentInstance<26, false>;
using PizzicatoStringsInstance = InstrumentInstance<12, false>;
using TubularBellsInstance = InstrumentInstance<12, true>;
using TaikoInstance = InstrumentInstance<12, true>;
using MusicBoxInstance = InstrumentInstance<12, true>;
using MelodicTomInstance = InstrumentInstance<12, true>;
using SynthDrumInstance = InstrumentInstance<12, true>;
using SteelDrumInstance = InstrumentInstance<12, true>;
using OcarinaInstance = InstrumentInstance<12, false>;
using WhistleInstance = InstrumentInstance<12, false>;
using BlownBottleInstance = InstrumentInstance<12, false>;
using AgogoInstance = InstrumentInstance<12, true>;
using WoodblockInstance = InstrumentInstance<12, true>;
using HarmonicaInstance = InstrumentInstance<12, false>;
using BowedStringInstance = InstrumentInstance<88, false>;   // violin, viola, cello
using RecorderInstance = InstrumentInstance<61, false>;
using SitarInstance = InstrumentInstance<43, false>;      // notes 48..90
using BanjoInstance = InstrumentInstance<35, false>;      // notes 50..84
using ShamisenInstance = InstrumentInstance<34, false>;   // notes 48..81
using KotoInstance = InstrumentInstance<13, false>;       // one row per string
using KalimbaInstance = InstrumentInstance<17, true>;     // one row per tine
using EffectInstance = InstrumentInstance<1, true>;       // one row for every note
using FluteInstance = InstrumentInstance<37, false>;
using PiccoloInstance = InstrumentInstance<35, false>;
using ClarinetInstance = InstrumentInstance<45, false>;
using OboeInstance = InstrumentInstance<36, false>;
using EnglishHornInstance = InstrumentInstance<33, false>;
using BassoonInstance = InstrumentInstance<43, false>;
using ShakuhachiInstance = InstrumentInstance<25, false>;
using ShanaiInstance = InstrumentInstance<25, false>;
using BagpipeInstance = InstrumentInstance<15, false>;

// A view of one record's note queue, for code that handles every kind alike (the note tool).
struct NoteQueueView {
    InstanceHead* head = nullptr;
    std::atomic<int32_t>* noteLength = nullptr;     // [rows * 15], row-major
    std::atomic<int16_t>* startCountdown = nullptr; // [rows * 15]
    std::atomic<uint8_t>* slotVelocity = nullptr;   // [rows * 15], or null when not kept
    RowFlags* rowFlags = nullptr;                    // the rows that may hold a pending slot
    int rows = 0;

    // Starts the countdown of slot `slot` of row `row` and flags the row (see storeCountdown).
    void storeCountdown(int row, int slot, int16_t value) const {
        ::storeCountdown(startCountdown[row * kSlotsPerRow + slot], *rowFlags, row, value);
    }
    // Ends the row's note held until released (music thread): a note of that kind still waiting in
    // a slot gets the shortest length instead, so that it ends as it starts; otherwise the note
    // sounding on the row is ended by the tick (RowFlags::release).
    void releaseRow(int row) const;
};

// ---- Instance arrays --------------------------------------------------------------------------

// The kind-independent part of an instance array: count, channel map, and the operations the note
// tool needs. Records are reached through the typed InstanceArray below.
class InstanceArrayBase {
public:
    static constexpr int kChunk = 8;                                   // records per chunk
    static constexpr int kChunks = (kMaxInstances + kChunk - 1) / kChunk;

    // Channel to its newest instance of this kind. Written by the music thread (patch) and the
    // per-song reset (-1); read by the music thread (notes) and by whoever maps channels to records.
    std::atomic<int16_t> channelMap[kChannelCount];

    // Published records. Written by the music thread (release, after the record is complete) and
    // the per-song reset (0); read by every thread with acquire.
    int16_t count() const { return count_.load(std::memory_order_acquire); }
    // True once the first record was ever made ("the array exists"); a reset keeps it.
    bool exists() const { return chunks_[0].load(std::memory_order_acquire) != nullptr; }

    // Music thread: makes the record at index count() zero-filled and ready, allocating its chunk
    // when needed, and what is kept beside it (recordMade). False when the array is full or memory
    // ran out (the count is unchanged then: the record is not to be published).
    virtual bool prepareNext() = 0;
    // Music thread: publishes the prepared record (count + 1, release).
    void publishNext() { count_.store(int16_t(count_.load(std::memory_order_relaxed) + 1), std::memory_order_release); }
    // The note queue of record i (i below count(), or the prepared one).
    virtual NoteQueueView queue(int i) = 0;
    // Per-song reset: count 0 and every channel mapped to -1. Records and chunks are kept.
    void reset();

    // Makes what the layers above keep beside record i (a blowing instrument's puff rings) as
    // prepareNext makes the record, on the music thread, so that the tick never allocates; false
    // when memory ran out (prepareNext then fails). Set on the main thread at start-up, before any
    // song plays; null for the kinds that keep nothing beside their records.
    using RecordMade = bool (*)(int index);
    RecordMade recordMade = nullptr;

protected:
    InstanceArrayBase();
    ~InstanceArrayBase() = default;
    std::atomic<int16_t> count_{0};
    std::atomic<void*> chunks_[kChunks] = {};
};

// The records of one kind.
template <class Record>
class InstanceArray final : public InstanceArrayBase {
public:
    ~InstanceArray() {
        for (auto& c : chunks_) delete[] static_cast<Record*>(c.load(std::memory_order_relaxed));
    }
    // Record i; i must be below count() (or the one prepareNext made).
    Record& operator[](int i) const {
        return static_cast<Record*>(chunks_[i / kChunk].load(std::memory_order_acquire))[i % kChunk];
    }
    bool prepareNext() override {
        int i = count_.load(std::memory_order_relaxed);
        if (i >= kMaxInstances) return false;
        if (!chunks_[i / kChunk].load(std::memory_order_relaxed)) {
            Record* chunk = new (std::nothrow) Record[kChunk]();
            if (!chunk) return false;
            chunks_[i / kChunk].store(chunk, std::memory_order_release);
        }
        (*this)[i].clear();
        return recordMade == nullptr || recordMade(i);
    }
    NoteQueueView queue(int i) override {
        Record& r = (*this)[i];
        NoteQueueView v;
        v.head = &r;
        v.noteLength = &r.noteLength[0][0];
        v.startCountdown = &r.startCountdown[0][0];
        v.rowFlags = &r.rowFlags;
        if constexpr (Record::keepsVelocity) v.slotVelocity = &r.slotVelocity[0][0];
        v.rows = Record::rows;
        return v;
    }
};

// ---- The band's process-wide state ------------------------------------------------------------

// One instance array per kind 1 and 3..62; trumpet and muted trumpet share one.
extern InstanceArray<PianoInstance> pianoInstances;
extern InstanceArray<BassInstance> bassInstances;
extern InstanceArray<MalletsInstance> malletsInstances;
extern InstanceArray<BrassSectionInstance> brassSectionInstances;
extern InstanceArray<StringEnsembleInstance> stringEnsembleInstances;
extern InstanceArray<HarpInstance> harpInstances;
extern InstanceArray<GuitarInstance> guitarInstances;
extern InstanceArray<ChoirInstance> choirInstances;
extern InstanceArray<TromboneInstance> tromboneInstances;
extern InstanceArray<TrumpetInstance> trumpetInstances;       // kinds 11 and 12
extern InstanceArray<TubaInstance> tubaInstances;
extern InstanceArray<FrenchHornInstance> frenchHornInstances;
extern InstanceArray<TimpaniInstance> timpaniInstances;
extern InstanceArray<SaxInstance> altoSaxInstances;
extern InstanceArray<SaxInstance> sopranoSaxInstances;
extern InstanceArray<SaxInstance> tenorSaxInstances;
extern InstanceArray<SaxInstance> baritoneSaxInstances;
extern InstanceArray<AccordionInstance> accordionInstances;
extern InstanceArray<PizzicatoStringsInstance> pizzicatoStringsInstances;
extern InstanceArray<TubularBellsInstance> tubularBellsInstances;
extern InstanceArray<TaikoInstance> taikoInstances;
extern InstanceArray<MusicBoxInstance> musicBoxInstances;
extern InstanceArray<MelodicTomInstance> melodicTomInstances;
extern InstanceArray<SynthDrumInstance> synthDrumInstances;
extern InstanceArray<SteelDrumInstance> steelDrumInstances;
extern InstanceArray<OcarinaInstance> ocarinaInstances;
extern InstanceArray<WhistleInstance> whistleInstances;
extern InstanceArray<PanFluteInstance> panFluteInstances;
extern InstanceArray<BlownBottleInstance> blownBottleInstances;
extern InstanceArray<AgogoInstance> agogoInstances;
extern InstanceArray<WoodblockInstance> woodblockInstances;
extern InstanceArray<HarmonicaInstance> harmonicaInstances;
extern InstanceArray<BowedStringInstance> violinInstances;
extern InstanceArray<BowedStringInstance> violaInstances;
extern InstanceArray<BowedStringInstance> celloInstances;
extern InstanceArray<DoubleBassInstance> doubleBassInstances;
extern InstanceArray<RecorderInstance> recorderInstances;
extern InstanceArray<SitarInstance> sitarInstances;
extern InstanceArray<BanjoInstance> banjoInstances;
extern InstanceArray<ShamisenInstance> shamisenInstances;
extern InstanceArray<KotoInstance> kotoInstances;
extern InstanceArray<KalimbaInstance> kalimbaInstances;
// One array per sound-effect kind, by kind - kFirstEffectKind.
extern InstanceArray<EffectInstance> effectInstances[kEffectKinds];
extern InstanceArray<FluteInstance> fluteInstances;
extern InstanceArray<PiccoloInstance> piccoloInstances;
extern InstanceArray<ClarinetInstance> clarinetInstances;
extern InstanceArray<OboeInstance> oboeInstances;
extern InstanceArray<EnglishHornInstance> englishHornInstances;
extern InstanceArray<BassoonInstance> bassoonInstances;
extern InstanceArray<ShakuhachiInstance> shakuhachiInstances;
extern InstanceArray<ShanaiInstance> shanaiInstances;
extern InstanceArray<BagpipeInstance> bagpipeInstances;

// The instance array of a kind (kind 12 gives the trumpets'), or null for kinds 0, 2 and others.
InstanceArrayBase* instanceArrayOf(int kind);

// The instrument kind of each performance channel, 0 = nothing shown. Written by the music thread
// (patch) and the per-song reset; read by the music thread (notes) and the main thread.
extern std::atomic<int16_t> channelKindTable[kChannelCount];

// The drum kit's one note queue: 88 rows by MIDI note number, a slot is free at startCountdown 0.
struct DrumQueue {
    // Written by the music thread (fill) and the tick thread (count down); read by both and main.
    std::atomic<int16_t> startCountdown[kDrumRows][kSlotsPerRow];
    // Written by the music thread; read by the tick thread.
    std::atomic<uint8_t> slotVelocity[kDrumRows][kSlotsPerRow];
    // The rows that may hold a pending slot (see RowFlags).
    RowFlags rowFlags;
    // Starts the slot's countdown and flags its row (music thread; tests queueing drum notes).
    void storeCountdown(int row, int slot, int16_t value) {
        ::storeCountdown(startCountdown[row][slot], rowFlags, row, value);
    }
    void clear();
};
extern DrumQueue drumQueue;

// Drum-kit flags, 1 = on. Set by the music thread on the first kit note; cleared by the tick thread
// (after 1000 quiet ticks) and the per-song reset; read by the tick and main threads.
extern std::atomic<int16_t> drumKitActive;
extern std::atomic<int16_t> drumKitShown;

// Timing leads in music time, replaced on every tempo message. Written by the music thread; read
// by the music thread (note intake) and the tick thread (recorder, song end). Not cleared by the reset.
extern std::atomic<int16_t> lengthLead;   // tempo x 0.5, initially 10
extern std::atomic<int16_t> startLead;    // tempo x 0.9, initially 100; the band's time past a song's end
extern std::atomic<int16_t> releaseLead;  // tempo x 1.15, initially 120

// Per-song reset of what the note tool writes: kinds, counts, channel maps (-1), drum queue and
// flags. Instance arrays are kept. Run while no song plays (no note tool call is under way).
void resetBandState();
// For tests: resetBandState() plus the leads back to their initial values.
void resetBandStateForTests();
