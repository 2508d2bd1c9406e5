// Lookup tables filled once at start-up, before anything else runs, and read (never written) by the
// instruments afterwards; plus the stage constants made from stageScale before start-up. Rows and
// columns count from 0; a "key row" is a MIDI note number minus 21.
#pragma once

#include <cstdint>

// Guitar: the strings tried, in turn, when the search starts at string r: (r + c) mod 6.
extern int16_t guitarStringOrder[6][6];
// Guitar: key row sounding at fret f of string s (tuning E2 A2 D3 G3 B3 E4).
extern int16_t guitarFretKeyRow[23][6];
// Bass guitar: key row at fret f of string s (tuning E1 A1 D2 G2).
extern int16_t bassFretKeyRow[23][4];
// Guitar: finger position of fret f along the string, as a fraction of the 34.7-unit string.
extern float guitarFretPosition[23];
// Bass guitar: finger position of fret f, as a fraction of the 46.081-unit string.
extern float bassFretPosition[23];
// Violin: key row at position p of string s (tuning G3 D4 A4 E5).
extern int16_t violinPositionKeyRow[18][4];
// Viola: key row at position p of string s (tuning C3 G3 D4 A4).
extern int16_t violaPositionKeyRow[18][4];
// Cello: key row at position p of string s (tuning C2 G2 D3 A3).
extern int16_t celloPositionKeyRow[28][4];
// Double bass: key row at position p of string s (tuning E1 A1 D2 G2).
extern int16_t doubleBassPositionKeyRow[49][4];
// Double bass: finger offset along the string at each position (0 to about 0.768).
extern float doubleBassFingerOffset[49];
// Drum kit: yaw of each of the 7 cymbals toward the drummer, in degrees.
extern float cymbalYaw[7];
// Drum kit: base tilt of each cymbal, in degrees (20 each).
extern float cymbalBaseTilt[7];

// Keyboard tables shared by the piano, the mallets and the accordion.
// Key class of each of the 88 keys: white C..B = 1..7, top C8 = 8, black C#, D#, F#, G#, A# = 9..13.
extern const int16_t keyClassOfKey[88];
// Advance of each key class (index 1..13; index 0 unused): one unit per white key in total.
extern const float keyClassAdvance[14];
// Half the sum of the 88 keys' advances (26).
extern float keyboardHalfWidth;
// Key offset (x) and back-part scale (y) of key classes 1..13, at index class - 1.
extern float keyOffsetAndBackScale[13][2];

// Fills every table above and sets the vibration sequence (tick_state.h) to its start; the first
// step of start-up.
void fillStartupTables();

// The stage ring unit: 202.5 / 150 degrees per unit (1.35).
constexpr float stageScale = -202.5f / -150.0f;
// Products of stageScale with the factors the ring-placed instruments use (degrees), named by
// instrument and factor ("M" for a minus sign, "_" for the decimal point).
extern const float choirStage4_2;
extern const float choirStage8;
extern const float steelDrumStageM12_5;
extern const float steelDrumStageM30;
extern const float brassStage12;
extern const float brassStageM1_125;
extern const float stringsStage0_6;
extern const float stringsStage7_8;
extern const float stringsStage33;
extern const float tromboneStage23_75;
extern const float tromboneStage3;
extern const float taikoStageM20;
extern const float taikoStageM8_5;
extern const float drumsStageM20;
extern const float drumsStageM12;
