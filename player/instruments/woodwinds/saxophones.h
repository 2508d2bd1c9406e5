// The four saxophones (alto, soprano, tenor, baritone): one copy per sounding note, fanned out
// from the others, its twenty keys in the fingering of that note, the body tilting back at the
// attack and the bell stretching and relaxing over the note's length. A single resting copy keeps
// the fingering of the last note. The four share the key models and the fingering table; they
// differ in body and bell, placement, size, tilt and bell stretch.
#pragma once

#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/music/band_state.h"

constexpr int kSaxRows = 33;

// The four voices, also the index of their shapes and held notes.
enum SaxVoice : int { SaxAlto = 0, SaxSoprano = 1, SaxTenor = 2, SaxBaritone = 3 };
constexpr int kSaxVoices = 4;

// Keys down by key row (lowest note first): twenty digits in key order, grouped by five with a
// space, '1' = the key's down model is drawn.
extern const char* const saxFingering[kSaxRows];
// True when key k (0..19) is down for a row.
inline bool saxKeyDown(int row, int key) { return saxFingering[row][key + key / 5] == '1'; }

// How one saxophone stands and moves (d = copy within the instance, a = instance among the drawn
// ones, r = hold / length of the copy's note).
struct SaxShape {
    float place[3];        // group translation
    float scale;           // uniform group scale
    float turn, turnStep;  // copy rotation about y: turn + turnStep d (degrees)
    float liftStep;        // copy lift: 50 + liftStep a, depth 18
    float tilt;            // body tilt about x: tilt - 3 r (degrees)
    float bellDrop;        // the bell hangs this far below the body's origin (y)
    float stretch;         // bell stretch in y: 1 + stretch r
};
extern const SaxShape saxShapes[kSaxVoices];

// The instance array of a voice.
InstanceArray<SaxInstance>& saxInstancesOf(SaxVoice voice);
// The sounding notes of every instance of each voice (indexed like its instance array), keeping
// the row that sounded last for the resting copy.
extern HeldNotes<kSaxRows> saxHeld[kSaxVoices][kMaxInstances];

// The tick's update of one voice (held notes, keeping the last row); true when a note was pending
// or sounding.
template <SaxVoice Voice>
bool updateSaxes(int32_t now);
// Every saxophone silent, fingering the lowest note (per-song reset).
void resetSaxes();
// Draws every visible instance of one voice. Main thread, at the stage's base matrix (kept).
template <SaxVoice Voice>
void drawSaxes();
// Puts the four updates and the reset into the tick's hooks (start-up, before the timer runs).
void installSaxophoneHooks();
