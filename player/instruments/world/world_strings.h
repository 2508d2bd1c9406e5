// The sitar, the banjo and the shamisen, on the guitar's rules: the notes that start on one tick
// are fingered together on the instrument's own strings (the guitar's chord search), a finger
// stops each string at its fret, the part of the string below the finger vibrates with the
// shared vibration phase. A note outside an instrument's range was folded into it by octaves
// when it was queued.
//   sitar: 7 played strings over 19 curved raised frets, 11 sympathetic strings under them that
//     shimmer while any played string sounds, a gourd body;
//   banjo: 4 long strings and the short fifth string, whose nut is at the 5th fret; a drum head;
//   shamisen: 3 strings, no frets, a square skin body, a large plectrum that strikes at each note.
#pragma once

#include <cstdint>

#include "player/instruments/common/stage_places.h"
#include "player/instruments/strings/guitar_bass.h"

constexpr int kSitarStrings = 7;
constexpr int kBanjoStrings = 5;
constexpr int kShamisenStrings = 3;
constexpr int kSitarSympatheticStrings = 11;
// Frets on the banjo's neck, the last ones on the fingerboard's run over the drum head: its long
// strings stop at each (fret indexes 0..kBanjoFrets), and the model has each.
constexpr int kBanjoFrets = 22;

// The strings of every instance of each kind, indexed like its instance array.
extern FrettedStrings sitarStrings[kMaxInstances];
extern FrettedStrings banjoStrings[kMaxInstances];
extern FrettedStrings shamisenStrings[kMaxInstances];

// The boards: key rows (note − the kind's first note) of the open strings and their stops.
extern const FretBoard sitarBoard;
extern const FretBoard banjoBoard;
extern const FretBoard shamisenBoard;

// The tick's updates. True when any slot was pending at the start of the tick.
bool updateSitars(int32_t now);
bool updateBanjos(int32_t now);
bool updateShamisens(int32_t now);
// Every string idle (per-song reset).
void resetWorldStrings();

// The shamisen plectrum's turn about x (degrees) for a pluck value: lifted off the strings at 0,
// through them at 1.
float plectrumAngle(float pluck);

// The draws (main thread, model-view at each instrument's place: placeSitar and the others of
// stage_places.h).
void drawSitars();
void drawBanjos();
void drawShamisens();

// Puts the updates and their reset into the tick's hooks (start-up).
void installWorldStringHooks();
