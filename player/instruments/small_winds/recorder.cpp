#include "player/instruments/small_winds/recorder.h"

#include <GL/gl.h>

#include "player/core/tick.h"
#include "player/instruments/common/sounding_copies.h"
#include "player/instruments/common/visible_instances.h"
#include "player/instruments/models.h"

HeldNotes<kRecorderRows> recorderHeld[kMaxInstances];
PuffRingTable<kRecorderRows> recorderPuffs;
float recorderCopyAngle[kMaxInstances][kRecorderRows];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// Poses of C to B: the two lower octaves share one table and repeat it an octave higher
// (rows 0..23 and 24..47); the top octave has its own, and the top C (row 60) one pose.
constexpr RecorderPose kLowOctave[12] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6},
                                         {1, 7}, {1, 8}, {2, 4}, {2, 8}, {3, 9}, {4, 8}};
constexpr RecorderPose kSecondOctave[12] = {{5, 8}, {6, 8}, {7, 8}, {8, 3}, {9, 5}, {9, 10},
                                            {9, 11}, {9, 8}, {10, 9}, {10, 8}, {10, 7}, {10, 5}};
constexpr RecorderPose kTopOctave[12] = {{11, 5}, {12, 10}, {12, 10}, {13, 7}, {13, 7}, {10, 5},
                                         {10, 5}, {11, 9}, {13, 7}, {13, 7}, {10, 5}, {10, 5}};
constexpr RecorderPose kTopC = {11, 9};

// Puffs start this high along the recorder (the draw sends them down, out of the foot).
constexpr float kPuffBaseHeight = 10.5f;
constexpr float kRecorderPuffRise = 0.0f;

// One tick of one recorder.
bool recorderStep(RecorderInstance& record, HeldNotes<kRecorderRows>& held, PuffRing* rings, int32_t elapsed) {
    bool busy = false;
    int started = 0, sounding = 0;
    RowScan scan(record.rowFlags);
    for (int row = 0; row < kRecorderRows; ++row) {
        const HeldSlotStep slots = heldSlotStep(record, scan, held, row, elapsed);
        if (slots.pending) busy = true;
        started += slots.started;
        const HoldStep hold = heldHoldStep(held, row, elapsed, true);
        if (hold.running && !hold.ended) {
            busy = true;
            ++sounding;
        }
    }
    // Legato: a new note beside others ends every note about to end, the notes that started on
    // this tick among them (a chord of notes shorter than the lead is cut at once).
    if (started > 0 && sounding > 1) {
        const int32_t lead = releaseLead.load(relaxed);
        for (int row = 0; row < kRecorderRows; ++row) {
            const int32_t hold = held.hold[row].load(relaxed);
            if (hold > 0 && hold < lead) held.hold[row].store(0, relaxed);
        }
    }
    if (rings != nullptr) {
        for (int row = 0; row < kRecorderRows; ++row) {
            if (held.hold[row].load(relaxed) > 0) blowPuffs(rings[row], kPuffBaseHeight, kRecorderPuffRise);
            advancePuffs(rings[row]);
        }
    }
    return busy;
}
}  // namespace

RecorderPose recorderPose(int row) {
    if (row < 0 || row >= kRecorderRows) return {0, 0};
    if (row == 60) return kTopC;
    if (row >= 48) return kTopOctave[row - 48];
    return (row % 24) < 12 ? kLowOctave[row % 12] : kSecondOctave[row % 12];
}

bool updateRecorders(int32_t now) {
    const int32_t elapsed = elapsedSince(now);
    return updateEachInstance(recorderInstances, [&](int i, RecorderInstance& record) {
        return recorderStep(record, recorderHeld[i], recorderPuffs.ringsFor(i), elapsed);
    });
}

void resetRecorders() {
    clearHeldNotes(recorderHeld);
    recorderPuffs.clear();
    for (auto& angles : recorderCopyAngle)
        for (float& angle : angles) angle = 0.0f;
}

void installRecorderHooks() {
    bandHooks.update[kUpdateRecorder] = &updateRecorders;
    recorderInstances.recordMade = [](int i) { return recorderPuffs.make(i); };
    addInstrumentReset(&resetRecorders);
}

namespace {
// The first copy's turn about y; each further copy turns this much more.
constexpr float kFirstCopyAngle = 20.0f, kCopyStep = 12.5f;
// Each copy stands out from the group's centre, raised to the player's mouth, tilted down.
constexpr float kCopyOut = 18.0f, kCopyHeight = 50.0f, kInstanceRise = 15.0f, kTilt = -50.0f;
// Puffs go down from the foot, rising with the distance as the others do, but downwards.
constexpr PuffPath kFootPuffs{-1.0f, 1.0f, 1.5f, 0.0f, 0.0f, 1.1f, 2.0f};

// Turns to a copy's place and tilts it as the player holds it.
void placeCopy(float angle, int place) {
    placeFannedCopy(angle, kCopyHeight + kInstanceRise * place, kCopyOut, kTilt);
}

// One copy with the hands posed for row `row`.
void drawCopy(RecorderModels& m, float angle, int place, int row) {
    glPushMatrix();
    placeCopy(angle, place);
    m.recorder.draw();
    const RecorderPose pose = recorderPose(row);
    if (pose.left >= 1 && pose.left <= kRecorderLeftPoses) m.handLeft[pose.left - 1].draw();
    if (pose.right >= 1 && pose.right <= kRecorderRightPoses) m.handRight[pose.right - 1].draw();
    glPopMatrix();
}
}  // namespace


void drawRecorders() {
    if (models == nullptr) return;
    RecorderModels& m = models->recorder;
    forEachSoundingCopy(recorderInstances, recorderHeld, [&](const SoundingCopy& copy) {
        const float angle = kFirstCopyAngle + kCopyStep * copy.copy;
        if (!copy.resting) recorderCopyAngle[copy.record][copy.row] = angle;
        drawCopy(m, angle, copy.instance, copy.row);
    });
    // Each row's puffs stay with the copy that blew them.
    Model& cloud = models->smallWinds.steamCloud[PuffPop];
    forEachVisible(recorderInstances, [&](int i, RecorderInstance&, int place) {
        const PuffRing* rings = recorderPuffs.ringsOf(i);
        if (rings == nullptr) return;
        for (int row = 0; row < kRecorderRows; ++row) {
            glPushMatrix();
            placeCopy(recorderCopyAngle[i][row], place);
            drawPuffs(rings[row], cloud, kFootPuffs);
            glPopMatrix();
        }
    });
}
