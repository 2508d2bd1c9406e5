// The player's window, GL context and fixed render state (main thread only).
#pragma once

#include "platform/window.h"
#include "player/assets/archive_format.h"

#include <cstdio>
#include <vector>

// Caption of the display and teardown messages.
constexpr const char* kShutdownErrorCaption = "SHUTDOWN ERROR";
// Shown when the window or its display mode cannot be made, or no settings can be had.
constexpr const char* kVideoModeMessage = "Video mode not supported, try running CONFIG.EXE first";

// Opens the window titled title at width x height (client size; in full screen also the display
// mode with colourBits and refreshRate, 0 = the display's default), makes its GL context current,
// sets the projection, loads the HUD font from the archive and sets the fixed GL state. False when
// the display mode, the window or the context cannot be made; nothing is left open then.
bool createGLWindow(const char* title, int width, int height, int colourBits, int refreshRate, bool fullScreen,
                    FILE* archiveStream, const std::vector<ArchiveEntry>& archiveEntries);
// The vertical field of view of the perspective, in degrees.
constexpr double kFieldOfViewDegrees = 45.0;
// Viewport and a 45-degree perspective (near 0.1, far 4000) for width x height; height 0 counts as 1.
void resizeGLScene(int width, int height);
// The fixed GL state every frame relies on (depth, texturing, smooth shading, sphere-map texture
// generation mode, normalising, lights 0 and 1 on, lighting, back-face culling). Returns 1.
int initGLState();
// Clears the colour, depth and stencil buffers and finishes, twice (before the first frame).
void clearGLBuffersTwice();
// Hands everything given to GL since the last call to the renderer as one batch and waits until
// it is drawn. Every frame, read-back into a buffer and upload ends with it before more is drawn.
void finishRendering();
// The start view (eye 0,50,50 looking at the origin) and the three lights placed through it.
void setStartViewAndLights();
// Restores the display mode, releases the context and the window; each failed release shows its
// message with the caption "SHUTDOWN ERROR" and teardown goes on. Safe after a partial create.
void killGLWindow();
