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
};

constexpr int kFamilyCount = 38;
// The families in drawing order. Each instrument unit puts its draw function in its row.
extern FamilyDrawHook familyDrawHooks[kFamilyCount];

// Draws one frame when the tick is enabled; returns 1 (the main loop ends on 0).
int drawFrame();
// Darkens the whole picture by fadeLevel (1 = black, 0 = unchanged).
void drawFadeOverlay();
// The HUD line: the song name and the frame rate.
void formatHudText(char* out, int size, const char* songName, double framesPerSecond);
