// The band's shared state: the kind shapes, the process-wide arrays and their reset.
#include "player/music/band_state.h"

#include "player/music/note_release.h"

namespace {
// RowRule::None makes keyRowOf return −1 for every note, so kind 0 offers no row to queue on.
constexpr KindShape kNoQueue{0, RowRule::None, 0, 0, false, false};
// The row count is given apart from the range and nothing here compares them, so rows must equal
// last − first + 1, as 54 to 107 makes 54. A larger range would give rows past the end.
constexpr KindShape offset(int rows, int first, int last, bool shortened, bool velocity) {
    return KindShape{int16_t(rows), RowRule::Offset, int16_t(first), int16_t(last), shortened, velocity};
}
// Twelve rows serve the whole MIDI range: notes an octave apart share a row, and none is refused
// for its pitch.
constexpr KindShape pitchClass(bool velocity) {
    return KindShape{12, RowRule::PitchClass, 0, 127, false, velocity};
}
// The row count follows from the range, 48 to 90 giving 43 rows. A range must span at least twelve
// semitones, or some pitch classes would have no octave inside it to fold into.
constexpr KindShape folded(int first, int last) {
    return KindShape{int16_t(last - first + 1), RowRule::Folded, int16_t(first), int16_t(last), true, false};
}
// Folded into its range like the above, its lengths kept whole (the woodwinds).
constexpr KindShape foldedWhole(int first, int last) {
    return KindShape{int16_t(last - first + 1), RowRule::Folded, int16_t(first), int16_t(last), false, false};
}
// The first note is taken from tuning[0], so the tuning must rise from its lowest string; keyRowOf
// stops its search at the first string above the note. The shape keeps the pointer, so the table
// must outlive it, as the static ones above do.
constexpr KindShape tuned(int rows, const int8_t* tuning, int last, bool shortened, bool velocity) {
    return KindShape{int16_t(rows), RowRule::Tuned, tuning[0], int16_t(last), shortened, velocity, tuning};
}
// Every valid note lands on row 0, so the pitch of an effect's note has no influence on where it
// is queued.
constexpr KindShape kSingleRow{1, RowRule::Single, 0, 127, false, true};
// The koto's thirteen strings: a pentatonic tuning on D (D G A B-flat E-flat).
constexpr int8_t kKotoTuning[13] = {50, 55, 57, 58, 62, 63, 67, 69, 70, 74, 75, 79, 81};
// The kalimba's seventeen tines: C major from C4 to E6.
constexpr int8_t kKalimbaTuning[17] = {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 86, 88};
// The harp's string within an octave for each semitone from C; sharps share the string below.
constexpr int kHarpStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
}  // namespace

// The position in this table is the kind's number, and keyRowOf indexes it directly, so an entry
// put in the middle shifts every kind after it. An entry left out at the end would be zero-filled
// without a compile error. The ranges also have to agree with the row counts the instruments use:
// the bagpipe's 67 to 81 gives the 15 of kBagpipeRows, and the koto's 13 rows match kKotoStrings.
const KindShape kKindShapes[kKindCount] = {
    kNoQueue,                                              // 0 none
    offset(88, 21, 108, true, true),                       // 1 piano
    KindShape{88, RowRule::Drum, 0, 87, false, true},      // 2 drum kit
    offset(88, 21, 108, true, false),                      // 3 bass
    offset(88, 21, 108, true, true),                       // 4 mallets
    pitchClass(false),                                     // 5 brass section
    pitchClass(false),                                     // 6 string ensemble
    KindShape{47, RowRule::Harp, 24, 103, true, false},    // 7 harp
    offset(88, 21, 108, true, false),                      // 8 guitar
    pitchClass(false),                                     // 9 choir
    pitchClass(false),                                     // 10 trombone
    offset(54, 54, 107, false, false),                     // 11 trumpet
    offset(54, 54, 107, false, false),                     // 12 muted trumpet
    offset(44, 16, 59, false, false),                      // 13 tuba
    offset(36, 36, 71, false, false),                      // 14 french horn
    pitchClass(true),                                      // 15 timpani
    offset(33, 49, 81, false, false),                      // 16 alto sax
    offset(33, 44, 76, false, false),                      // 17 soprano sax
    offset(33, 56, 88, false, false),                      // 18 tenor sax
    offset(33, 37, 69, false, false),                      // 19 baritone sax
    KindShape{26, RowRule::Accordion, 0, 127, true, false},// 20 accordion
    pitchClass(false),                                     // 21 pizzicato strings
    pitchClass(true),                                      // 22 tubular bells
    pitchClass(true),                                      // 23 taiko
    pitchClass(true),                                      // 24 music box
    pitchClass(true),                                      // 25 melodic tom
    pitchClass(true),                                      // 26 synth drum
    pitchClass(true),                                      // 27 steel drum
    pitchClass(false),                                     // 28 ocarina
    pitchClass(false),                                     // 29 whistle
    pitchClass(false),                                     // 30 pan flute
    pitchClass(false),                                     // 31 blown bottle
    pitchClass(true),                                      // 32 agogo
    pitchClass(true),                                      // 33 woodblock
    pitchClass(false),                                     // 34 harmonica
    offset(88, 21, 108, true, false),                      // 35 violin
    offset(88, 21, 108, true, false),                      // 36 viola
    offset(88, 21, 108, true, false),                      // 37 cello
    offset(88, 21, 108, true, false),                      // 38 double bass
    offset(61, 36, 96, false, false),                      // 39 recorder
    foldedWhole(60, 96),                                   // 40 flute
    foldedWhole(74, 108),                                  // 41 piccolo
    foldedWhole(50, 94),                                   // 42 clarinet
    foldedWhole(58, 93),                                   // 43 oboe
    foldedWhole(52, 84),                                   // 44 english horn
    foldedWhole(34, 76),                                   // 45 bassoon
    foldedWhole(62, 86),                                   // 46 shakuhachi
    foldedWhole(60, 84),                                   // 47 shanai
    foldedWhole(67, 81),                                   // 48 bagpipe
    folded(48, 90),                                        // 49 sitar
    folded(50, 84),                                        // 50 banjo
    folded(48, 81),                                        // 51 shamisen
    tuned(13, kKotoTuning, 81, true, false),               // 52 koto
    tuned(17, kKalimbaTuning, 88, false, true),            // 53 kalimba
    kSingleRow, kSingleRow, kSingleRow,                    // 54 reverse cymbal, 55 fret noise, 56 breath
    kSingleRow, kSingleRow, kSingleRow,                    // 57 seashore, 58 bird tweet, 59 telephone
    kSingleRow, kSingleRow, kSingleRow,                    // 60 helicopter, 61 applause, 62 gunshot
};

// Gives the row a note is queued on, or −1 when the kind or note is out of bounds or the kind's
// rule has no place for it. Callers must test for −1 before using the row as an index.
int keyRowOf(int kind, int note) {
    if (kind < 0 || kind >= kKindCount || note < 0 || note > 127) return -1;
    const KindShape& k = kKindShapes[kind];
    switch (k.rule) {
    case RowRule::None: return -1;
    case RowRule::Offset:
    case RowRule::Drum:
        // A note outside the range is refused, not folded. On the piano, note 60 gives row 39 and
        // note 20 gives −1.
        return (note < k.firstNote || note > k.lastNote) ? -1 : note - k.firstNote;
    // Adding 3 puts A on row 0: note 57 gives 60 % 12 = 0, and middle C, 60, gives 3.
    case RowRule::PitchClass: return (note + 3) % 12;
    case RowRule::Harp: {
        if (note < k.firstNote || note > k.lastNote) return -1;
        // Seven strings to the octave, counted from note 24, which must stay equal to the harp's
        // first note in the table or the key could turn negative. Note 61 gives key 37, so 7 × 3 +
        // 0 = 21, the same string as 60. The top note 103 gives key 79, so 7 × 6 + 4 = 46, the
        // last of the 47 rows.
        int key = note - 24;
        return 7 * (key / 12) + kHarpStep[key % 12];
    }
    // Two octaves repeat over rows 1 to 24: note 60 gives 1 and note 59 gives 24. Rows 0 and 25 of
    // the accordion's 26 are not reached from here.
    case RowRule::Accordion: return ((note + 12) % 24) + 1;
    // Out-of-range notes move by octaves instead of being refused: on the bagpipe, 60 becomes 72
    // and takes row 5.
    case RowRule::Folded: return foldIntoRange(note, k.firstNote, k.lastNote) - k.firstNote;
    case RowRule::Tuned: {
        const int n = foldIntoRange(note, k.firstNote, k.lastNote);
        // Climbs to the highest string not above the folded note. On the koto, note 60 passes 55,
        // 57 and 58 and stops before 62, so it takes row 3. Folding first guarantees the note is
        // not below string 0, and the bound on row + 1 ends the climb at the top string.
        int row = 0;
        while (row + 1 < k.rows && k.tuning[row + 1] <= n) ++row;
        return row;
    }
    case RowRule::Single: return 0;
    }
    return -1;
}

void InstanceHead::clearHead() {
    visible.store(0, std::memory_order_relaxed);
    idleCountdown.store(0, std::memory_order_relaxed);
}

InstanceArrayBase::InstanceArrayBase() {
    // An unmapped channel holds −1, because 0 is a usable index.
    for (auto& c : channelMap) c.store(-1, std::memory_order_relaxed);
}

// Only the count and the channel map are reset; this function leaves the contents of the instance
// records as they are.
void InstanceArrayBase::reset() {
    count_.store(0, std::memory_order_release);
    for (auto& c : channelMap) c.store(-1, std::memory_order_relaxed);
}

// Each kind with its own instances gets an array typed by its record. The four saxophones share
// one record type but not their arrays, and so do violin, viola and cello.
InstanceArray<PianoInstance> pianoInstances;
InstanceArray<BassInstance> bassInstances;
InstanceArray<MalletsInstance> malletsInstances;
InstanceArray<BrassSectionInstance> brassSectionInstances;
InstanceArray<StringEnsembleInstance> stringEnsembleInstances;
InstanceArray<HarpInstance> harpInstances;
InstanceArray<GuitarInstance> guitarInstances;
InstanceArray<ChoirInstance> choirInstances;
InstanceArray<TromboneInstance> tromboneInstances;
InstanceArray<TrumpetInstance> trumpetInstances;
InstanceArray<TubaInstance> tubaInstances;
InstanceArray<FrenchHornInstance> frenchHornInstances;
InstanceArray<TimpaniInstance> timpaniInstances;
InstanceArray<SaxInstance> altoSaxInstances;
InstanceArray<SaxInstance> sopranoSaxInstances;
InstanceArray<SaxInstance> tenorSaxInstances;
InstanceArray<SaxInstance> baritoneSaxInstances;
InstanceArray<AccordionInstance> accordionInstances;
InstanceArray<PizzicatoStringsInstance> pizzicatoStringsInstances;
InstanceArray<TubularBellsInstance> tubularBellsInstances;
InstanceArray<TaikoInstance> taikoInstances;
InstanceArray<MusicBoxInstance> musicBoxInstances;
InstanceArray<MelodicTomInstance> melodicTomInstances;
InstanceArray<SynthDrumInstance> synthDrumInstances;
InstanceArray<SteelDrumInstance> steelDrumInstances;
InstanceArray<OcarinaInstance> ocarinaInstances;
InstanceArray<WhistleInstance> whistleInstances;
InstanceArray<PanFluteInstance> panFluteInstances;
InstanceArray<BlownBottleInstance> blownBottleInstances;
InstanceArray<AgogoInstance> agogoInstances;
InstanceArray<WoodblockInstance> woodblockInstances;
InstanceArray<HarmonicaInstance> harmonicaInstances;
InstanceArray<BowedStringInstance> violinInstances;
InstanceArray<BowedStringInstance> violaInstances;
InstanceArray<BowedStringInstance> celloInstances;
InstanceArray<DoubleBassInstance> doubleBassInstances;
InstanceArray<RecorderInstance> recorderInstances;
InstanceArray<SitarInstance> sitarInstances;
InstanceArray<BanjoInstance> banjoInstances;
InstanceArray<ShamisenInstance> shamisenInstances;
InstanceArray<KotoInstance> kotoInstances;
InstanceArray<KalimbaInstance> kalimbaInstances;
// One array per effect kind, indexed by the kind's distance from kFirstEffectKind.
InstanceArray<EffectInstance> effectInstances[kEffectKinds];
InstanceArray<FluteInstance> fluteInstances;
InstanceArray<PiccoloInstance> piccoloInstances;
InstanceArray<ClarinetInstance> clarinetInstances;
InstanceArray<OboeInstance> oboeInstances;
InstanceArray<EnglishHornInstance> englishHornInstances;
InstanceArray<BassoonInstance> bassoonInstances;
InstanceArray<ShakuhachiInstance> shakuhachiInstances;
InstanceArray<ShanaiInstance> shanaiInstances;
InstanceArray<BagpipeInstance> bagpipeInstances;

// Maps a kind's number to its array through the common base, so that code such as resetBandState
// can loop over kinds without knowing the record types. Null for kind 0, for the drum kit, whose
// single queue is drumQueue, and for numbers outside the table. A new kind needs a case here, or
// the reset loop passes over it silently.
InstanceArrayBase* instanceArrayOf(int kind) {
    switch (kind) {
    case KindPiano: return &pianoInstances;
    case KindBass: return &bassInstances;
    case KindMallets: return &malletsInstances;
    case KindBrassSection: return &brassSectionInstances;
    case KindStringEnsemble: return &stringEnsembleInstances;
    case KindHarp: return &harpInstances;
    case KindGuitar: return &guitarInstances;
    case KindChoir: return &choirInstances;
    case KindTrombone: return &tromboneInstances;
    // Both trumpets play from the same instances, so resetBandState resets this array twice, with
    // the same result.
    case KindTrumpet:
    case KindMutedTrumpet: return &trumpetInstances;
    case KindTuba: return &tubaInstances;
    case KindFrenchHorn: return &frenchHornInstances;
    case KindTimpani: return &timpaniInstances;
    case KindAltoSax: return &altoSaxInstances;
    case KindSopranoSax: return &sopranoSaxInstances;
    case KindTenorSax: return &tenorSaxInstances;
    case KindBaritoneSax: return &baritoneSaxInstances;
    case KindAccordion: return &accordionInstances;
    case KindPizzicatoStrings: return &pizzicatoStringsInstances;
    case KindTubularBells: return &tubularBellsInstances;
    case KindTaiko: return &taikoInstances;
    case KindMusicBox: return &musicBoxInstances;
    case KindMelodicTom: return &melodicTomInstances;
    case KindSynthDrum: return &synthDrumInstances;
    case KindSteelDrum: return &steelDrumInstances;
    case KindOcarina: return &ocarinaInstances;
    case KindWhistle: return &whistleInstances;
    case KindPanFlute: return &panFluteInstances;
    case KindBlownBottle: return &blownBottleInstances;
    case KindAgogo: return &agogoInstances;
    case KindWoodblock: return &woodblockInstances;
    case KindHarmonica: return &harmonicaInstances;
    case KindViolin: return &violinInstances;
    case KindViola: return &violaInstances;
    case KindCello: return &celloInstances;
    case KindDoubleBass: return &doubleBassInstances;
    case KindRecorder: return &recorderInstances;
    case KindSitar: return &sitarInstances;
    case KindBanjo: return &banjoInstances;
    case KindShamisen: return &shamisenInstances;
    case KindKoto: return &kotoInstances;
    case KindKalimba: return &kalimbaInstances;
    case KindFlute: return &fluteInstances;
    case KindPiccolo: return &piccoloInstances;
    case KindClarinet: return &clarinetInstances;
    case KindOboe: return &oboeInstances;
    case KindEnglishHorn: return &englishHornInstances;
    case KindBassoon: return &bassoonInstances;
    case KindShakuhachi: return &shakuhachiInstances;
    case KindShanai: return &shanaiInstances;
    case KindBagpipe: return &bagpipeInstances;
    default:
        // The effect kinds form one unbroken run of numbers; the check on both ends keeps the
        // subtraction inside effectInstances.
        if (kind >= kFirstEffectKind && kind < kFirstEffectKind + kEffectKinds)
            return &effectInstances[kind - kFirstEffectKind];
        return nullptr;
    }
}

std::atomic<int16_t> channelKindTable[kChannelCount];
DrumQueue drumQueue;
std::atomic<int16_t> drumKitActive{0};
std::atomic<int16_t> drumKitShown{0};
// These three leads are not song state: resetBandState leaves them as they are. Their starting
// values are repeated in resetBandStateForTests, so a change here has to be made there too.
std::atomic<int16_t> lengthLead{10};
std::atomic<int16_t> startLead{100};
std::atomic<int16_t> releaseLead{120};

// Countdowns, velocities and row flags are cleared together; leaving the flags behind would let
// them disagree with the now empty slots.
void DrumQueue::clear() {
    for (int r = 0; r < kDrumRows; ++r)
        for (int s = 0; s < kSlotsPerRow; ++s) {
            startCountdown[r][s].store(0, std::memory_order_relaxed);
            slotVelocity[r][s].store(0, std::memory_order_relaxed);
        }
    rowFlags.clear();
}

// Returns the shared state to no kinds on any channel and no instances. Instrument state such as
// kotoHeld is not cleared by name here; its owner registers a reset with addInstrumentReset.
void resetBandState() {
    for (auto& k : channelKindTable) k.store(0, std::memory_order_relaxed);
    // Kind 0 has no array, so the loop starts at 1. The drum kit's null is skipped by the test,
    // which is why its queue and two counters are cleared separately below.
    for (int kind = 1; kind < kKindCount; ++kind)
        if (InstanceArrayBase* a = instanceArrayOf(kind)) a->reset();
    drumQueue.clear();
    drumKitActive.store(0, std::memory_order_relaxed);
    drumKitShown.store(0, std::memory_order_relaxed);
    resetNoteRelease();
}

// Also puts the leads back to their starting values, so that one test's settings do not reach the
// next.
void resetBandStateForTests() {
    resetBandState();
    lengthLead.store(10, std::memory_order_relaxed);
    startLead.store(100, std::memory_order_relaxed);
    releaseLead.store(120, std::memory_order_relaxed);
}

// Ends one note of a row. A note still waiting in a slot is preferred: the first slot found open
// takes the release and the function returns, so a note already sounding in the same row is not
// cut by it. Only when no slot is open does the release go to the row itself. One call therefore
// ends at most one waiting note, and two open notes in a row need two calls.
void NoteQueueView::releaseRow(int row) const {
    for (int s = 0; s < kSlotsPerRow; ++s) {
        // Must be set afresh for each slot: a failed exchange overwrites open with the length it
        // found, and the next slot would then be compared with that. The exchange has to be the
        // strong form, since a weak one may fail for no reason and pass over the slot that should
        // have taken the release.
        int32_t open = kHeldUntilReleased;
        // Still waiting (or being started by the tick this moment): it ends on the tick it starts.
        if (noteLength[row * kSlotsPerRow + s].compare_exchange_strong(open, 1, std::memory_order_relaxed)) return;
    }
    // Reached when no slot of the row was still open, so the release concerns a note that has
    // already left its slot.
    rowFlags->release(row);
}
