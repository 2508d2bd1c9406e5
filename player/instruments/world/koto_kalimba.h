// The koto and the kalimba: one row per string or tine, in a fixed tuning (a note takes the string
// at or below it, folded into the range by octaves when it was queued).
//
// Koto: thirteen strings lying flat along the body, each over its own bridge. A string sounds
// from its note's start until its hold runs out (drawn with the harp's vibrating string models);
// a hand with picks moves over the string of the nearest note pending within 300 units and comes
// down onto it as the countdown runs out, then lifts over the string that sounded last.
//
// Kalimba: seventeen graded tines on a box, the longest in the middle. The thumb of a tine's half
// presses it down as its note comes (over the last 150 units); at the start the tine is let go and
// springs back with a damped swing that overshoots past rest, and settles 480 units later. A
// pending note keeps the kalimba shown; the swing does not (it follows the music time).
#pragma once

#include <atomic>
#include <cstdint>

#include "player/instruments/common/held_note.h"
#include "player/instruments/common/stage_places.h"
#include "player/music/band_state.h"

constexpr int kKotoStrings = 13;
constexpr int kKalimbaTines = 17;
// Music time over which the koto's hand comes down onto a string, and the kalimba's thumb presses.
constexpr int kKotoReach = 300;
constexpr int kKalimbaPress = 150;
// Music time a let-go tine swings before it rests.
constexpr int32_t kKalimbaRing = 480;

// Every koto's sounding strings (hold, length, the string that sounded last). Tick writes; main reads.
extern HeldNotes<kKotoStrings> kotoHeld[kMaxInstances];

// The tines of one kalimba. Tick writes; main reads.
struct KalimbaTines {
    std::atomic<int32_t> since[kKalimbaTines];   // music time since the tine was let go (kKalimbaRing: at rest)
    std::atomic<float> full[kKalimbaTines];      // the bend of its last press, degrees
    std::atomic<int16_t> lastTine[2];            // the tine each thumb played last (left, right half)
    void clear();
};
extern KalimbaTines kalimbaTines[kMaxInstances];

// The full bend of a press at velocity v: 6° + 8° × v / 127.
float kalimbaFullBend(int velocity);
// A tine's bend in degrees towards the box (negative: the overshoot away from it): pressed in
// proportion as a pending note comes within kKalimbaPress (pending = its countdown, 0 = none),
// else swinging back for kKalimbaRing after it was let go, else 0.
float kalimbaTineBend(int pending, int32_t since, float full);
// The press coming on tine r: the countdown of its nearest pending note (0: none) and that
// note's velocity, which sets how far the thumb bends the tine before it is let go.
struct KalimbaPress {
    int pending;
    int velocity;
};
KalimbaPress kalimbaPressOf(const KalimbaInstance& record, int tine);
// Tine r's bend as drawn: pressed towards the full bend of the coming note's own velocity, else
// swinging from its last press.
float kalimbaTineBendOf(const KalimbaInstance& record, const KalimbaTines& tines, int tine);
// The thumb (0 left, 1 right) that plays a tine: the middle one and those right of it are the right's.
int kalimbaThumbOf(int tine);
// Where tine r stands across the box, in tine widths from the middle (the lowest in the middle,
// the rising ones alternating right and left).
int kalimbaColumnOf(int tine);

// The koto's hand for one instance: over which string and how high above it (0 = on it).
struct KotoHand {
    int string;
    float lift;   // 0..1 of its full lift
};
// From the nearest pending note within kKotoReach, else the string that sounded last.
KotoHand kotoHandOf(const KotoInstance& record, const HeldNotes<kKotoStrings>& held);

// The tick's updates; true when any instance was busy.
bool updateKotos(int32_t now);
bool updateKalimbas(int32_t now);
void resetKotosAndKalimbas();

// The draws (main thread, model-view at the family's place: placeKoto and placeKalimba of
// stage_places.h).
void drawKotos();
void drawKalimbas();

// Puts both updates and their reset into the tick's hooks (start-up).
void installKotoKalimbaHooks();
