// Composing one picture of the stage: backdrop, camera, stage floor, floor shadows, every
// instrument family the song uses, HUD text, song fill bar and fade overlay. Main thread only.
#pragma once

#include <cstdint>

// One instrument family's draw: draws every visible instance of the family.
using FamilyDraw = void (*)();
// Sets up the transform a family is drawn in (null: the family places itself).
using FamilyPlacement = void (*)();

// One row of the frame's family table.
struct FamilyDrawHook {
    const char* family;            // name, for tests and messages
    int16_t kind;                  // the instrument kind whose instance array must exist
    bool drumKit;                  // drawn while drumKitActive is 1 instead
    FamilyPlacement placement;     // wrapped in a push and pop with the draw when not null
    FamilyDraw draw;               // null until the family's unit exists
    // Draws nothing blended without the depth test (no steam puffs), so that it may be drawn before
    // the stage floor: the floor then fills only the pixels the family leaves uncovered.
    bool opaque = false;
};

constexpr int kFamilyCount = 61;
// The families in drawing order. Each instrument unit puts its draw function in its row.
extern FamilyDrawHook familyDrawHooks[kFamilyCount];

// Draws one frame when the tick is enabled; returns 1 (the main loop ends on 0). The backdrop is
// cleared as runs of rows of one colour when its picture allows, and then not drawn. The stage floor,
// backdrop and floor shadows are drawn before the first shown family that is not opaque, and the
// opaque families before it (and between two that are not) nearest first, by the frame before.
int drawFrame();
// Forgets how near each family was: the next frame draws the families in the table's order.
void resetFamilyOrder();
// Forgets the backdrop's rows read back (see backdrop_bands.h): the next frame reads them again,
// for a catalogue loaded since. Warming up does this too.
void forgetBackdropRows();
// Draws once into a 1 x 1 viewport, changing no show state, with every state a frame draws with:
// the backdrop, every model of the catalogue (plain and sphere-mapped), the song's families, the
// fill bar, text and fade overlay. The software renderer builds its code for a state at its first
// draw (tens of milliseconds each), so a show does this before its frames are timed or while it
// fades in, instead of in the middle of the song. Needs a frame's clear afterwards.
void warmUpFrameDrawing();
// Darkens the whole picture by fadeLevel (1 = black, 0 = unchanged).
void drawFadeOverlay();
// The part of the song (0..1) under the window point (x, y) (pixels from the top left of a
// width x height window) when it lies on the song's fill bar; -1 elsewhere.
float fillBarPartAt(int x, int y, int width, int height);
// The HUD line: the song name, "paused" while the show is paused, and the frame rate.
void formatHudText(char* out, int size, const char* songName, double framesPerSecond, bool paused = false);
