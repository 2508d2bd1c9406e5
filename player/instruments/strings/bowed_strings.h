// The violin, viola, cello and double bass: four strings each, a finger stopping a string at a
// position along it, the stopped part of the string vibrating, and a bow that saws back and forth
// while any note sounds, turns at the ends of its stroke and at the start of a new phrase, and
// lifts away when the instrument falls silent. One update and one draw serve the four; they
// differ in tuning, number of positions, placement and scale. The plucked double bass (any
// program but the contrabass) shows no bow.
#pragma once

#include <atomic>
#include <cstdint>

#include "player/music/band_state.h"

constexpr int kBowedRows = 88;      // key rows: MIDI note − 21
constexpr int kBowedStrings = 4;
// Where the strings lie on every bowed body, in violin units: each string's top at (x top, top y,
// top z), its bottom at (x bottom, bottom y, z bottom), its tilt about x and lean about z in
// degrees; the string length between; where the bow meets the strings.
constexpr float kBowedStringTopY = 8.837f, kBowedStringTopZ = 0.6f, kBowedStringBottomY = -6.162f;
constexpr float kBowedStringLength = 15.0f;
constexpr float kBowedXTop[kBowedStrings] = {-0.372f, -0.123f, 0.123f, 0.364f};
constexpr float kBowedXBottom[kBowedStrings] = {-0.8f, -0.3f, 0.3f, 0.8f};
constexpr float kBowedZBottom[kBowedStrings] = {1.662f, 1.815f, 1.815f, 1.662f};
constexpr float kBowedTilt[kBowedStrings] = {-4.04f, -4.6f, -4.6f, -4.04f};
constexpr float kBowedAngle[kBowedStrings] = {-1.64f, -0.672f, 0.672f, 1.64f};
constexpr float kBowedBowY = -3.9f, kBowedBowZ = 1.675f;
// The bow's travel: its sideways offset (and swing in degrees) runs between −7.5 and +7.5.
constexpr float kBowReach = 7.5f;
// A new phrase turns the bow unless it is already beyond this offset in its new direction.
constexpr float kBowTurnLimit = 5.625f;
constexpr float kBowTopSpeed = 0.0175f;     // offset per tick
constexpr float kBowSpeedUp = 0.0025f;      // per tick while a note sounds
constexpr float kBowSlowDown = 0.00075f;    // per tick in silence
constexpr float kBowLiftStep = 0.005f;      // per tick in silence, up to 1

// The strings and bow of one bowed instrument, beside its record (same index).
struct BowedStrings {
    // Music time the row's last note still sounds. Tick thread only (and the per-song reset).
    int32_t hold[kBowedRows];
    // String 1..4 that plays the row's note; 0 = none. Tick thread only.
    int32_t noteString[kBowedRows];
    // Per string: 0 idle, 1 open string sounding, v ≥ 2 stopped at position v − 1. Tick thread
    // writes; main thread reads (draw).
    std::atomic<int16_t> stringPosition[kBowedStrings];
    // The bow's sideways travel and swing, −7.5..7.5. Tick thread writes; main thread reads.
    std::atomic<float> bowOffset;
    // 0 moving towards +7.5, 1 towards −7.5. Tick thread only.
    int16_t bowDirection;
    // 0..0.0175 per tick. Tick thread only.
    float bowSpeed;
    // 0..1: how far the bow has moved off the strings. Tick thread writes; main thread reads.
    std::atomic<float> bowLift;
};
// Every violin's, viola's, cello's and double bass's strings, indexed like their records.
extern BowedStrings violinStrings[kMaxInstances];
extern BowedStrings violaStrings[kMaxInstances];
extern BowedStrings celloStrings[kMaxInstances];
extern BowedStrings doubleBassStrings[kMaxInstances];

// The fraction of a string above the finger at position value v (1 = open, share 0) for a kind
// 35..38; 1 for an idle string (v = 0).
float bowedUpperShare(int kind, int v);

// The tick's updates, one per kind: count the queue down, give each starting note the first free
// string and lowest position that sound it, end notes, saw and turn the bow, show or hide. True
// when any slot was pending at the start of the tick.
bool updateViolins(int32_t now);
bool updateViolas(int32_t now);
bool updateCellos(int32_t now);
bool updateDoubleBasses(int32_t now);
// Every string idle, every hold 0, every bow still on the strings (per-song reset).
void resetBowedStrings();
// Draw every visible instrument of the kind, each placing itself. Main thread.
void drawViolins();
void drawViolas();
void drawCellos();
void drawDoubleBasses();
// Puts the four updates and their reset into the tick's hooks (start-up, before the timer runs).
void installBowedStringHooks();
