// The stage corner right of the band where the whistles, pan flute, blown bottles and harmonica
// stand, and the agogo and woodblock with them: one place and one base turn for the group.
#pragma once

#include <GL/gl.h>

constexpr float kCornerPosition[3] = {72.0f, -6.0f, -50.0f};
// The group's base turn about y, degrees; each piece adds its own angle to it.
constexpr float kCornerBaseAngle = -90.0f;

// Moves the model-view to the corner (the caller pushes and pops around it).
inline void placeInCorner() { glTranslatef(kCornerPosition[0], kCornerPosition[1], kCornerPosition[2]); }
