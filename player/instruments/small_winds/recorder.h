// The recorder: one copy for every sounding note, fanned out, each with both hands posed for its
// note, blowing steam puffs from its foot; a single resting copy with the hands of the last note
// when nothing sounds. A new note ends any note that has less than the release lead left (legato
// playing shows only the new copy). Key row = MIDI note − 36 (C2 to C7).
#pragma once

#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/instruments/common/steam_puffs.h"
#include "player/music/band_state.h"

constexpr int kRecorderRows = 61;
constexpr int kRecorderLeftPoses = 13, kRecorderRightPoses = 11;

// The hand poses of one note: left 1..13 and right 1..11, drawn as the hand model numbered
// pose − 1; 0 draws no hand.
struct RecorderPose {
    int8_t left, right;
};
// The poses of key row 0..60 (rows outside give no hands).
RecorderPose recorderPose(int row);

// The sounding notes and puffs of each recorder, indexed like recorderInstances.
extern HeldNotes<kRecorderRows> recorderHeld[kMaxInstances];   // tick writes; main reads
extern PuffRingTable<kRecorderRows> recorderPuffs;              // tick writes; main reads
// Degrees about y of the copy that last drew each row; its puffs follow that copy. Main only.
extern float recorderCopyAngle[kMaxInstances][kRecorderRows];

// The tick's recorder update: held notes keeping the last row, the legato cut, puffs from every
// sounding row and every puff moved on. True when busy.
bool updateRecorders(int32_t now);
// Every note, puff and copy angle gone (per-song reset, main thread while the tick does not run).
void resetRecorders();
// Draws every visible recorder, each further one 15 higher. Main thread, model-view at the
// recorders' place (placeRecorders).
void drawRecorders();
// Puts the update and its reset into the tick's hooks, and makes each new record's puff rings
// with it (start-up).
void installRecorderHooks();
