#include "player/instruments/woodwinds/woodwinds.h"

#include <GL/gl.h>

#include "player/core/tick.h"
#include "player/instruments/common/sounding_copies.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/common/visible_instances.h"
#include "player/instruments/models.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// Fingering charts, lowest note first, by the note the player fingers (the clarinet's and the
// English horn's written notes: they sound a tone and a fifth lower).
const char* const kFluteChart[37] = {
    "11110 1110 11",  // C4
    "11110 1110 10",  // C#4
    "11110 1110 00",  // D4
    "11110 1111 00",  // D#4
    "11110 1101 00",  // E4
    "11110 1001 00",  // F4
    "11110 0011 00",  // F#4
    "11110 0001 00",  // G4
    "11111 0001 00",  // G#4
    "11100 0001 00",  // A4
    "11000 1001 00",  // A#4
    "11000 0001 00",  // B4
    "01000 0001 00",  // C5
    "00000 0001 00",  // C#5
    "10110 1110 00",  // D5
    "10110 1111 00",  // D#5
    "11110 1101 00",  // E5
    "11110 1001 00",  // F5
    "11110 0011 00",  // F#5
    "11110 0001 00",  // G5
    "11111 0001 00",  // G#5
    "11100 0001 00",  // A5
    "11000 1001 00",  // A#5
    "11000 0001 00",  // B5
    "01000 0001 00",  // C6
    "00000 0001 00",  // C#6
    "11100 0001 00",  // D6
    "11111 1111 00",  // D#6
    "11100 0101 00",  // E6
    "11010 1001 00",  // F6
    "11010 0011 00",  // F#6
    "01110 0001 00",  // G6
    "00111 0001 00",  // G#6
    "11000 1001 00",  // A6
    "11001 1001 00",  // A#6
    "11010 0100 01",  // B6
    "01011 1000 00",  // C7
};

const char* const kClarinetChart[45] = {
    "10 111 111 00100",  // E3
    "10 111 111 00010",  // F3
    "10 111 111 00110",  // F#3
    "10 111 111 00000",  // G3
    "10 111 111 00001",  // G#3
    "10 111 110 00000",  // A3
    "10 111 100 00000",  // A#3
    "10 111 010 00000",  // B3
    "10 111 000 00000",  // C4
    "10 111 000 00001",  // C#4
    "10 110 000 00000",  // D4
    "10 100 000 00001",  // D#4
    "10 100 000 00000",  // E4
    "10 000 000 00000",  // F4
    "00 100 000 00000",  // F#4
    "00 000 000 00000",  // G4
    "00 000 000 01000",  // G#4
    "00 000 000 10000",  // A4
    "01 000 000 10000",  // A#4
    "11 111 111 00100",  // B4
    "11 111 111 00010",  // C5
    "11 111 111 00110",  // C#5
    "11 111 111 00000",  // D5
    "11 111 111 00001",  // D#5
    "11 111 110 00000",  // E5
    "11 111 100 00000",  // F5
    "11 111 010 00000",  // F#5
    "11 111 000 00000",  // G5
    "11 111 000 00001",  // G#5
    "11 110 000 00000",  // A5
    "11 100 000 00001",  // A#5
    "11 100 000 00000",  // B5
    "11 000 000 00000",  // C6
    "11 011 111 00001",  // C#6
    "11 011 110 00001",  // D6
    "11 011 101 00001",  // D#6
    "11 011 100 00000",  // E6
    "11 011 000 00000",  // F6
    "11 010 100 00000",  // F#6
    "11 100 110 00010",  // G6
    "11 100 100 00010",  // G#6
    "11 100 101 00000",  // A6
    "11 110 101 00100",  // A#6
    "11 110 100 00100",  // B6
    "11 010 110 00010",  // C7
};

const char* const kOboeChart[36] = {
    "0 111 0 111 1100",  // A#3
    "0 111 0 111 1000",  // B3
    "0 111 0 111 0100",  // C4
    "0 111 0 111 0110",  // C#4
    "0 111 0 111 0000",  // D4
    "0 111 0 111 0010",  // D#4
    "0 111 0 110 0010",  // E4
    "0 111 0 101 0010",  // F4
    "0 111 0 001 0010",  // F#4
    "0 111 0 000 0010",  // G4
    "0 111 0 000 0011",  // G#4
    "0 110 0 000 0010",  // A4
    "0 100 0 100 0010",  // A#4
    "0 100 0 000 0010",  // B4
    "0 010 0 000 0010",  // C5
    "0 000 0 000 0000",  // C#5
    "1 111 0 111 0000",  // D5
    "1 111 0 111 0010",  // D#5
    "1 111 0 110 0010",  // E5
    "1 111 0 101 0010",  // F5
    "1 111 0 001 0010",  // F#5
    "1 111 0 000 0010",  // G5
    "1 111 0 000 0011",  // G#5
    "0 110 1 000 0010",  // A5
    "0 100 1 100 0010",  // A#5
    "0 100 1 000 0010",  // B5
    "0 010 1 000 0010",  // C6
    "0 000 1 000 0000",  // C#6
    "0 101 0 111 0010",  // D6
    "0 101 0 110 0010",  // D#6
    "0 101 0 100 0010",  // E6
    "0 110 1 011 0010",  // F6
    "0 101 1 001 0010",  // F#6
    "0 100 1 001 0010",  // G6
    "0 011 1 010 0011",  // G#6
    "0 010 1 110 0010",  // A6
};

const char* const kBassoonChart[43] = {
    "1001 1110 10 1111 00",  // A#1
    "1011 1110 10 1111 00",  // B1
    "1010 1110 10 1111 00",  // C2
    "1010 1111 10 1111 00",  // C#2
    "1100 1110 10 1111 00",  // D2
    "1100 1111 10 1111 00",  // D#2
    "1000 1110 10 1111 00",  // E2
    "1000 1110 00 1111 00",  // F2
    "1000 1110 01 1110 00",  // F#2
    "1000 1110 00 1110 00",  // G2
    "1000 1110 00 1101 00",  // G#2
    "1000 1110 00 1100 00",  // A2
    "1000 1110 01 1000 00",  // A#2
    "1000 1110 00 1000 00",  // B2
    "1000 1110 00 0000 00",  // C3
    "1000 1111 00 0000 00",  // C#3
    "1000 1100 00 0000 00",  // D3
    "1000 1001 00 0000 00",  // D#3
    "1000 1000 00 0000 00",  // E3
    "1000 0000 00 0000 00",  // F3
    "1000 0100 01 0000 00",  // F#3
    "1000 0110 00 0000 00",  // G3
    "0000 1110 00 110110",  // G#3
    "0000 1110 00 110010",  // A3
    "0000 1110 01 100010",  // A#3
    "0000 1110 00 100010",  // B3
    "0000 1110 00 000001",  // C4
    "0000 1111 00 000001",  // C#4
    "0000 1100 00 000001",  // D4
    "0000 1001 00 000000",  // D#4
    "0000 1000 00 000000",  // E4
    "0000 1110 00 1000 10",  // F4
    "0000 1110 01 1000 10",  // F#4
    "0000 1110 00 0110 01",  // G4
    "0000 1110 00 1101 00",  // G#4
    "0000 1100 00 1110 00",  // A4
    "0000 1100 01 1100 00",  // A#4
    "0000 1011 00 1100 00",  // B4
    "0000 1011 00 1000 00",  // C5
    "0000 1010 01 1010 00",  // C#5
    "0000 1010 00 0110 00",  // D5
    "0000 1001 00 0111 00",  // D#5
    "0000 1001 00 0101 01",  // E5
};

const char* const kShakuhachiChart[25] = {
    "1 1111",  // D4
    "1 1110",  // D#4
    "1 1110",  // E4
    "1 1110",  // F4
    "1 1100",  // F#4
    "1 1100",  // G4
    "1 1000",  // G#4
    "1 1000",  // A4
    "1 0000",  // A#4
    "1 0000",  // B4
    "1 0000",  // C5
    "0 1000",  // C#5
    "1 1111",  // D5
    "1 1110",  // D#5
    "1 1110",  // E5
    "1 1110",  // F5
    "1 1100",  // F#5
    "1 1100",  // G5
    "1 1000",  // G#5
    "1 1000",  // A5
    "1 0000",  // A#5
    "1 0000",  // B5
    "1 0000",  // C6
    "0 1000",  // C#6
    "1 1111",  // D6
};

const char* const kShanaiChart[25] = {
    "1111111",  // C4
    "1111101",  // C#4
    "1111110",  // D4
    "1111010",  // D#4
    "1111100",  // E4
    "1111000",  // F4
    "1110100",  // F#4
    "1110000",  // G4
    "1101000",  // G#4
    "1100000",  // A4
    "1010000",  // A#4
    "1000000",  // B4
    "1111111",  // C5
    "1111101",  // C#5
    "1111110",  // D5
    "1111010",  // D#5
    "1111100",  // E5
    "1111000",  // F5
    "1110100",  // F#5
    "1110000",  // G5
    "1101000",  // G#5
    "1100000",  // A5
    "1010000",  // A#5
    "1000000",  // B5
    "1111111",  // C6
};
}  // namespace

const WoodwindShape woodwindShapes[kWoodwindVoices] = {
    // keys, keys drawn, chart, shift, shiny body, shiny bell, puffs,
    // turn, turnStep, height, liftStep, riseStep, out, tilt, attackTilt,
    // bell offset, stretch, mouth
    {KeysFlute, 11, kFluteChart, 0, true, false, true,
     -8.0f, 6.0f, 9.0f, 8.0f, 2.5f, 4.0f, 0.0f, 0.0f,
     {0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.7f, 0.4f}},
    {KeysFlute, 9, kFluteChart, 2, true, false, true,
     -8.0f, 6.0f, 20.0f, 14.0f, 4.5f, 7.0f, 0.0f, 0.0f,
     {0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.7f, 0.4f}},
    {KeysClarinet, 13, kClarinetChart, 0, false, false, false,
     -12.0f, 12.0f, 19.0f, 10.0f, 0.0f, 6.0f, -30.0f, 3.0f,
     {0.0f, -24.0f, 0.0f}, 0.3f, {0.0f, 0.0f, 0.0f}},
    {KeysOboe, 12, kOboeChart, 0, false, false, false,
     -12.0f, 12.0f, 19.0f, 10.0f, 0.0f, 6.0f, -30.0f, 3.0f,
     {0.0f, -24.0f, 0.0f}, 0.3f, {0.0f, 0.0f, 0.0f}},
    {KeysOboe, 12, kOboeChart, 1, false, false, false,
     -12.0f, 12.0f, 16.0f, 8.0f, 0.0f, 5.0f, -30.0f, 3.0f,
     {0.0f, -24.0f, 0.0f}, 0.3f, {0.0f, 0.0f, 0.0f}},
    {KeysBassoon, 16, kBassoonChart, 0, false, false, false,
     -12.0f, 12.0f, 24.0f, 10.0f, 0.0f, 5.0f, -10.0f, 2.0f,
     {1.5f, 12.0f, 4.6f}, 0.15f, {0.0f, 0.0f, 0.0f}},
    {KeysShakuhachi, 5, kShakuhachiChart, 0, false, false, true,
     -12.0f, 12.0f, 16.0f, 10.0f, 0.0f, 6.0f, -40.0f, 2.0f,
     {0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.3f, 0.6f}},
    {KeysShanai, 7, kShanaiChart, 0, false, true, true,
     -12.0f, 12.0f, 16.0f, 10.0f, 0.0f, 6.0f, -40.0f, 3.0f,
     {0.0f, -14.0f, 0.0f}, 0.4f, {0.0f, -20.0f, 0.0f}},
};

bool woodwindKeyDown(WoodwindVoice voice, int row, int key) {
    if (voice < 0 || voice >= kWoodwindVoices) return false;
    const WoodwindShape& shape = woodwindShapes[voice];
    if (row < 0 || row >= kWoodwindRows[voice] || key < 0 || key >= kWoodwindKeyCount[shape.keySet]) return false;
    const char* keys = shape.chart[row + shape.chartShift];
    // Digits are grouped for reading: skip the spaces up to key k.
    for (int k = 0; *keys != '\0'; ++keys) {
        if (*keys == ' ') continue;
        if (k == key) return *keys == '1';
        ++k;
    }
    return false;
}

template <> InstanceArray<FluteInstance>& woodwindInstances<WoodFlute>() { return fluteInstances; }
template <> InstanceArray<PiccoloInstance>& woodwindInstances<WoodPiccolo>() { return piccoloInstances; }
template <> InstanceArray<ClarinetInstance>& woodwindInstances<WoodClarinet>() { return clarinetInstances; }
template <> InstanceArray<OboeInstance>& woodwindInstances<WoodOboe>() { return oboeInstances; }
template <> InstanceArray<EnglishHornInstance>& woodwindInstances<WoodEnglishHorn>() { return englishHornInstances; }
template <> InstanceArray<BassoonInstance>& woodwindInstances<WoodBassoon>() { return bassoonInstances; }
template <> InstanceArray<ShakuhachiInstance>& woodwindInstances<WoodShakuhachi>() { return shakuhachiInstances; }
template <> InstanceArray<ShanaiInstance>& woodwindInstances<WoodShanai>() { return shanaiInstances; }

namespace {
// Puffs of an attack start this far up from the mouth point and drift as the small winds' do.
constexpr float kPuffLift = 0.0f;
constexpr float kPuffRise = 0.02f;

// One tick of one instance: the held notes; a puff leaves at every attack; puffs move on.
template <WoodwindVoice Voice, class Record>
bool woodwindStep(Record& record, HeldNotes<kWoodwindRows[Voice]>& held, PuffRing* rings, int32_t elapsed) {
    constexpr int kRows = kWoodwindRows[Voice];
    bool busy = false;
    RowScan scan(record.rowFlags);
    for (int row = 0; row < kRows; ++row) {
        const HeldSlotStep slots = heldSlotStep(record, scan, held, row, elapsed, [&](int) {
            if (rings != nullptr) startPuff(rings[row], kPuffLift, kPuffRise);
        });
        if (slots.pending) busy = true;
        const HoldStep hold = heldHoldStep(held, row, elapsed, true);
        if (hold.running && !hold.ended) busy = true;
        if (rings != nullptr) advancePuffs(rings[row]);
    }
    return busy;
}
}  // namespace

template <WoodwindVoice Voice>
bool updateWoodwinds(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    const bool puffs = woodwindShapes[Voice].puffs;
    return updateEachInstance(woodwindInstances<Voice>(), [&](int i, auto& record) {
        PuffRing* rings = puffs ? woodwindPuffs<Voice>.ringsFor(i) : nullptr;
        return woodwindStep<Voice>(record, woodwindHeld<Voice>[i], rings, elapsed);
    });
}

namespace {
template <WoodwindVoice Voice>
void resetVoice() {
    clearHeldNotes(woodwindHeld<Voice>);
    woodwindPuffs<Voice>.clear();
    for (auto& copies : woodwindCopyOfRow<Voice>)
        for (int& copy : copies) copy = 0;
}

// Puffs of an attack leave the mouth and rise, slowly growing.
constexpr PuffPath kMouthPuffs{1.0f, 1.0f, 0.6f, 0.6f, 0.0f, 1.1f, 1.2f};

// Turns and tilts the model-view to copy d of an instance (the group's transform already applied).
void placeCopy(const WoodwindShape& shape, int instance, int copy, float r) {
    const float angle = shape.turn + shape.turnStep * static_cast<float>(copy);
    placeFannedCopy(angle, shape.height + shape.liftStep * static_cast<float>(instance) + shape.riseStep * static_cast<float>(copy),
                    shape.out, shape.tilt - shape.attackTilt * r);
}

void drawPart(Ms3dModel& model, bool shiny) {
    if (shiny)
        model.drawSphereMapped();
    else
        model.draw();
}
}  // namespace

void resetWoodwinds() {
    resetVoice<WoodFlute>();
    resetVoice<WoodPiccolo>();
    resetVoice<WoodClarinet>();
    resetVoice<WoodOboe>();
    resetVoice<WoodEnglishHorn>();
    resetVoice<WoodBassoon>();
    resetVoice<WoodShakuhachi>();
    resetVoice<WoodShanai>();
}

template <WoodwindVoice Voice>
void drawWoodwinds() {
    if (models == nullptr) return;
    const WoodwindShape& shape = woodwindShapes[Voice];
    WoodwindModels& m = models->woodwinds;
    WoodwindKeyModels& keys = m.keys[shape.keySet];
    const bool shinyKeys = shape.keySet != KeysShakuhachi && shape.keySet != KeysShanai;
    auto& instances = woodwindInstances<Voice>();
    glPushMatrix();
    placeAt(kWoodwindPlaces[Voice]);
    glScalef(kWoodwindScales[Voice], kWoodwindScales[Voice], kWoodwindScales[Voice]);
    forEachSoundingCopy(instances, woodwindHeld<Voice>, [&](const SoundingCopy& c) {
        if (!c.resting) woodwindCopyOfRow<Voice>[c.record][c.row] = c.copy;
        glPushMatrix();
        placeCopy(shape, c.instance, c.copy, c.r);
        drawPart(m.body[Voice], shape.shinyBody);
        if (kWoodwindHasHands[Voice]) m.hands[Voice].draw();
        for (int k = 0; k < shape.keysDrawn; ++k)
            drawPart(woodwindKeyDown(Voice, c.row, k) ? keys.down[k] : keys.up[k], shinyKeys);
        if (kWoodwindHasBell[Voice]) {
            glTranslatef(shape.bellOffset[0], shape.bellOffset[1], shape.bellOffset[2]);
            glScalef(1.0f, 1.0f + shape.stretch * c.r, 1.0f);
            drawPart(m.bell[Voice], shape.shinyBell);
        }
        glPopMatrix();
    });
    if (shape.puffs) {
        // Each row's puffs stay with the copy that blew them.
        Model& cloud = models->smallWinds.steamCloud[PuffPlain];
        forEachVisible(instances, [&](int i, auto&, int place) {
            const PuffRing* rings = woodwindPuffs<Voice>.ringsOf(i);
            if (rings == nullptr) return;
            for (int row = 0; row < kWoodwindRows[Voice]; ++row) {
                glPushMatrix();
                placeCopy(shape, place, woodwindCopyOfRow<Voice>[i][row], 0.0f);
                glTranslatef(shape.mouth[0], shape.mouth[1], shape.mouth[2]);
                drawPuffs(rings[row], cloud, kMouthPuffs);
                glPopMatrix();
            }
        });
    }
    glPopMatrix();
}

template bool updateWoodwinds<WoodFlute>(int32_t);
template bool updateWoodwinds<WoodPiccolo>(int32_t);
template bool updateWoodwinds<WoodClarinet>(int32_t);
template bool updateWoodwinds<WoodOboe>(int32_t);
template bool updateWoodwinds<WoodEnglishHorn>(int32_t);
template bool updateWoodwinds<WoodBassoon>(int32_t);
template bool updateWoodwinds<WoodShakuhachi>(int32_t);
template bool updateWoodwinds<WoodShanai>(int32_t);
template void drawWoodwinds<WoodFlute>();
template void drawWoodwinds<WoodPiccolo>();
template void drawWoodwinds<WoodClarinet>();
template void drawWoodwinds<WoodOboe>();
template void drawWoodwinds<WoodEnglishHorn>();
template void drawWoodwinds<WoodBassoon>();
template void drawWoodwinds<WoodShakuhachi>();
template void drawWoodwinds<WoodShanai>();

namespace {
// The voices that blow puffs get their rings as each record is made (music thread), so that the
// tick never allocates.
template <WoodwindVoice Voice>
void makePuffRingsWithRecords() {
    if (woodwindShapes[Voice].puffs) woodwindInstances<Voice>().recordMade = [](int i) { return woodwindPuffs<Voice>.make(i); };
}
}  // namespace

void installWoodwindHooks() {
    makePuffRingsWithRecords<WoodFlute>();
    makePuffRingsWithRecords<WoodPiccolo>();
    makePuffRingsWithRecords<WoodShakuhachi>();
    makePuffRingsWithRecords<WoodShanai>();
    bandHooks.update[kUpdateFlute] = &updateWoodwinds<WoodFlute>;
    bandHooks.update[kUpdatePiccolo] = &updateWoodwinds<WoodPiccolo>;
    bandHooks.update[kUpdateClarinet] = &updateWoodwinds<WoodClarinet>;
    bandHooks.update[kUpdateOboe] = &updateWoodwinds<WoodOboe>;
    bandHooks.update[kUpdateEnglishHorn] = &updateWoodwinds<WoodEnglishHorn>;
    bandHooks.update[kUpdateBassoon] = &updateWoodwinds<WoodBassoon>;
    bandHooks.update[kUpdateShakuhachi] = &updateWoodwinds<WoodShakuhachi>;
    bandHooks.update[kUpdateShanai] = &updateWoodwinds<WoodShanai>;
    addInstrumentReset(&resetWoodwinds);
}
