#include "player/instruments/percussion/world_drums.h"

#include <GL/gl.h>

#include <type_traits>

#include "player/core/percussion_state.h"
#include "player/core/startup_tables.h"
#include "player/core/tick.h"
#include "player/instruments/common/stage_places.h"
#include "player/instruments/models.h"
#include "player/instruments/percussion/drum_kit.h"
#include "player/instruments/percussion/struck_rows.h"

WorldDrumMotion worldDrumMotion[kWorldDrumCount][kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// Every drum's records share one shape.
using DrumRecords = InstanceArray<InstrumentInstance<kWorldDrumRows, true>>;
static_assert(std::is_same_v<TimpaniInstance, TaikoInstance> && std::is_same_v<TimpaniInstance, MelodicTomInstance> &&
                  std::is_same_v<TimpaniInstance, SynthDrumInstance> && std::is_same_v<TimpaniInstance, SteelDrumInstance> &&
                  std::is_same_v<TimpaniInstance, AgogoInstance> && std::is_same_v<TimpaniInstance, WoodblockInstance>,
              "the drums' records are alike");

struct DrumTable {
    int kind;
    DrumRecords* records;
    bool rowEnergy;    // agogo and woodblock: one strike energy per row
};
const DrumTable kDrums[kWorldDrumCount] = {
    {KindTimpani, &timpaniInstances, false},       {KindTaiko, &taikoInstances, false},
    {KindMelodicTom, &melodicTomInstances, false}, {KindSynthDrum, &synthDrumInstances, false},
    {KindSteelDrum, &steelDrumInstances, false},   {KindAgogo, &agogoInstances, true},
    {KindWoodblock, &woodblockInstances, true},
};
}  // namespace

int worldDrumKind(int drum) { return kDrums[drum].kind; }

float worldDrumStrikeGain(int drum, int velocity) {
    return drum == kSteelDrumDrum ? hitStrength(velocity) * 0.5f : hitStrength(velocity);
}

std::atomic<float>& worldDrumEnergy(int drum, int instance, int row) {
    const DrumTable& d = kDrums[drum];
    return d.rowEnergy ? rowStrikeEnergy(d.kind, instance, row) : strikeEnergy(d.kind, instance);
}

bool updateWorldDrum(int drum, int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    return updateStruckInstances(*kDrums[drum].records, [&](int i, InstrumentInstance<kWorldDrumRows, true>& record) {
        WorldDrumMotion& motion = worldDrumMotion[drum][i];
        StruckStep did;
        RowScan scan(record.rowFlags);
        for (int row = 0; row < kWorldDrumRows; ++row)
            did.add(struckRowStep(record, scan, motion.held, motion.displacement, row, elapsed, [&](int, int velocity) {
                raiseEnergy(worldDrumEnergy(drum, i, row), worldDrumStrikeGain(drum, velocity));
            }));
        return did;
    });
}

void resetWorldDrums() {
    for (auto& drum : worldDrumMotion)
        for (WorldDrumMotion& motion : drum) {
            motion.held.clear();
            for (auto& displacement : motion.displacement) displacement.store(0.0f, relaxed);
        }
}

namespace {
template <int Drum>
bool updateDrum(int32_t now) {
    return updateWorldDrum(Drum, now);
}
}  // namespace

void installWorldDrumHooks() {
    bandHooks.update[kUpdateTimpani] = &updateDrum<kTimpaniDrum>;
    bandHooks.update[kUpdateTaiko] = &updateDrum<kTaikoDrum>;
    bandHooks.update[kUpdateMelodicTom] = &updateDrum<kMelodicTomDrum>;
    bandHooks.update[kUpdateSynthDrum] = &updateDrum<kSynthDrumDrum>;
    bandHooks.update[kUpdateSteelDrum] = &updateDrum<kSteelDrumDrum>;
    bandHooks.update[kUpdateAgogo] = &updateDrum<kAgogoDrum>;
    bandHooks.update[kUpdateWoodblock] = &updateDrum<kWoodblockDrum>;
    addInstrumentReset(&resetWorldDrums);
}

namespace {
// A stick rises 7 units and tips back 65 degrees at the top of its swing.
constexpr float kStickRise = 7.0f, kStickTip = 65.0f;
// The ring drums stand 24 units inside the ring (150); the toms' sticks 36.
constexpr float kDrumDepth = -126.0f, kTomStickDepth = -114.0f;
// Each row's stick stands 0.6 degrees further round the ring, the first 3.6 degrees before the drum.
constexpr float kStickFirstAngle = 3.6f, kStickRowAngle = 0.6f;

// Calls draw(index, record, motion) for each visible instance of a drum, index counting the drawn ones.
template <class Draw>
void forEachDrawn(int drum, Draw&& draw) {
    DrumRecords& records = *kDrums[drum].records;
    int drawn = 0;
    const int count = records.count();
    for (int i = 0; i < count; ++i) {
        if (records[i].visible.load(relaxed) != 1) continue;
        draw(drawn, i, records[i], worldDrumMotion[drum][i]);
        ++drawn;
    }
}

// The swing of row j's stick.
MalletSwing stickSwing(const InstrumentInstance<kWorldDrumRows, true>& record, const WorldDrumMotion& motion, int row) {
    return malletSwing(nearestPending(record.startCountdown[row]), motion.displacement[row].load(relaxed));
}

// How a ring drum stands and where its sticks come down.
struct RingDrumLayout {
    float ringAngle;      // the first instance's angle (degrees about y)
    float instanceAngle;  // each further instance's step round the ring
};

// A ring drum's sticks: for each row with a swing, turned to its own angle round the ring, raised
// to `height` + 7s at `depth(row)`, tipped 65s degrees, drawn.
template <class Depth>
void drawRingSticks(const RingDrumLayout& at, int c, const InstrumentInstance<kWorldDrumRows, true>& record,
                    const WorldDrumMotion& motion, float height, Depth&& depth, Model& stick) {
    for (int j = 0; j < kWorldDrumRows; ++j) {
        const MalletSwing swing = stickSwing(record, motion, j);
        if (!swing.drawn) continue;
        glPushMatrix();
        glRotatef(at.ringAngle + kStickFirstAngle - kStickRowAngle * j + at.instanceAngle * c, 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, height + kStickRise * swing.s, depth(j));
        glRotatef(kStickTip * swing.s, 1.0f, 0.0f, 0.0f);
        stick.draw();
        glPopMatrix();
    }
}

// Every visible instance of a ring drum: turned to its place round the ring, body(I) places and
// draws the drum dipped by its strike energy I; the sticks come down at stickHeight − 2I and
// stickDepth(row, I).
template <class Body, class Depth>
void drawRingDrums(int drum, const RingDrumLayout& at, Body&& body, float stickHeight, Depth&& stickDepth, Model& stick) {
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -14.0f);
    forEachDrawn(drum, [&](int c, int i, auto& record, const WorldDrumMotion& motion) {
        const float energy = worldDrumEnergy(drum, i, 0).load(relaxed);
        glPushMatrix();
        glRotatef(at.ringAngle + at.instanceAngle * c, 0.0f, 1.0f, 0.0f);
        body(energy);
        glPopMatrix();
        drawRingSticks(at, c, record, motion, stickHeight - 2.0f * energy, [&](int j) { return stickDepth(j, energy); },
                       stick);
    });
    glPopMatrix();
}

bool odd(int row) { return row % 2 == 1; }

// Melodic tom and synth drum: a drum tilted towards the audience at `height`, its sticks just over it.
void drawTiltedDrums(int drum, Model& body, float height, float tilt) {
    auto place = [&](float energy) {
        glTranslatef(0.0f, height, kDrumDepth);
        glRotatef(tilt, 1.0f, 0.0f, 0.0f);
        glTranslatef(0.0f, -2.0f * energy, 0.0f);
        body.draw();
    };
    drawRingDrums(drum, {drumsStageM20, drumsStageM12}, place, height + 0.5f, [](int, float) { return kTomStickDepth; },
                  models->drumKit.stick);
}
}  // namespace

void drawTimpani() {
    if (models == nullptr) return;
    WorldDrumModels& m = models->worldDrums;
    auto place = [&](float energy) {
        glTranslatef(0.0f, -30.0f - 2.0f * energy, kDrumDepth);
        m.timpaniBody.drawSphereMapped();
        m.timpaniHead.draw();
    };
    drawRingDrums(kTimpaniDrum, {drumsStageM20, drumsStageM12}, place, 1.0f,
                  [](int j, float) { return odd(j) ? -109.0f : -113.0f; }, models->mallets.mallet);
}

void drawTaiko() {
    if (models == nullptr) return;
    WorldDrumModels& m = models->worldDrums;
    auto place = [&](float energy) {
        glTranslatef(0.0f, 60.0f - 2.0f * energy, -170.0f - 2.0f * energy);
        glRotatef(55.0f, 1.0f, 0.0f, 0.0f);
        m.taiko.draw();
    };
    drawRingDrums(kTaikoDrum, {taikoStageM20, taikoStageM8_5}, place, 61.0f,
                  [](int j, float energy) { return (odd(j) ? -153.0f : -157.0f) - 2.0f * energy; }, m.taikoStick);
}

void drawMelodicToms() {
    if (models != nullptr) drawTiltedDrums(kMelodicTomDrum, models->worldDrums.melodicTom, 30.0f, 35.0f);
}

void drawSynthDrums() {
    if (models != nullptr) drawTiltedDrums(kSynthDrumDrum, models->worldDrums.synthDrum, 55.0f, 45.0f);
}

void drawSteelDrums() {
    if (models == nullptr) return;
    WorldDrumModels& m = models->worldDrums;
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -14.0f);
    forEachDrawn(kSteelDrumDrum, [&](int c, int i, auto& record, const WorldDrumMotion& motion) {
        const float energy = worldDrumEnergy(kSteelDrumDrum, i, 0).load(relaxed);
        glPushMatrix();
        glRotatef(steelDrumStageM30 + steelDrumStageM12_5 * c, 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, 15.0f, -89.0f);
        glRotatef(25.0f, 1.0f, 0.0f, 0.0f);
        glTranslatef(0.0f, -energy, 0.0f);
        m.steelDrum.drawSphereMapped();
        // The twelve mallets stand round the pan at 30 degree steps, each over its own note.
        for (int j = 0; j < kWorldDrumRows; ++j) {
            const MalletSwing swing = stickSwing(record, motion, j);
            if (!swing.drawn) continue;
            const float around = 30.0f * j + 15.0f;
            glPushMatrix();
            glRotatef(around, 0.0f, 1.0f, 0.0f);
            glTranslatef(0.0f, -energy - 4.25f + kStickRise * swing.s, 0.0f);
            glRotatef(-37.0f, 1.0f, 0.0f, 0.0f);
            glTranslatef(0.0f, 0.0f, 7.0f);
            glRotatef(-10.0f, 1.0f, 0.0f, 0.0f);
            glRotatef(-around, 0.0f, 1.0f, 0.0f);
            glTranslatef(0.0f, 0.0f, 9.0f);
            glRotatef(kStickTip * swing.s - (swing.rebounding ? 35.0f : 0.0f), 1.0f, 0.0f, 0.0f);
            m.steelDrumMallet.draw();
            glPopMatrix();
        }
        glPopMatrix();
    });
    glPopMatrix();
}

namespace {
// Agogo bells and wood blocks: twelve pieces fanned in the corner, each a little higher and
// smaller than the one before, each further instance a quarter turn round and 3 units higher.
struct CornerPieceLayout {
    float angleOffset;   // added to the row's angle
    float height;        // the first piece's height
    float distance;      // from the corner's centre
    float widthBase;     // the piece's x scale at the last row
};

void drawCornerPieces(int drum, const CornerPieceLayout& at, Model& piece) {
    if (models == nullptr) return;
    Model& stick = models->drumKit.stick;
    forEachDrawn(drum, [&](int c, int i, auto& record, const WorldDrumMotion& motion) {
        for (int j = 0; j < kWorldDrumRows; ++j) {
            const float energy = worldDrumEnergy(drum, i, j).load(relaxed);
            const float f = 1.0f - static_cast<float>(j) / kWorldDrumRows;
            glPushMatrix();
            placeInCorner();
            glRotatef(kCornerBaseAngle + 7.5f * j + at.angleOffset + 90.0f * c, 0.0f, 1.0f, 0.0f);
            glTranslatef(0.0f, 0.25f * j + 3.0f * c + at.height - energy, at.distance);
            glScalef(0.35f * f + at.widthBase, 0.35f * f + 0.75f, 0.25f * f + 0.75f);
            piece.drawSphereMapped();
            const MalletSwing swing = stickSwing(record, motion, j);
            if (swing.drawn) {
                glTranslatef(0.0f, 2.0f * energy - 1.0f + kStickRise * swing.s, 13.0f);
                glRotatef(kStickTip * swing.s, 1.0f, 0.0f, 0.0f);
                stick.draw();
            }
            glPopMatrix();
        }
    });
}
}  // namespace

void drawAgogos() {
    if (models != nullptr) drawCornerPieces(kAgogoDrum, {0.0f, -6.0f, 16.0f, 0.75f}, models->worldDrums.agogoSingle);
}

void drawWoodblocks() {
    if (models != nullptr) drawCornerPieces(kWoodblockDrum, {3.75f, -9.0f, 20.0f, 0.6f}, models->worldDrums.woodBlockSingle);
}
