// The HUD's bitmap font: two 16 x 16 glyph pictures from the asset archive ("Font0.bmp", a mask of
// dark glyphs on white, and "Font1.bmp", colour glyphs on black), drawn through display lists in a
// fixed 640 x 480 text space over the 3D picture. Glyph advances are measured from the ink of the
// mask picture. Everything here runs on the main thread with the GL context current.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "player/assets/archive_format.h"

// GL texture of each font: 0 the mask font, 1 the colour font; 0 when its picture is missing or
// unreadable (the text then draws untextured).
extern GLuint fontTexture[2];
// The first of each font's 256 consecutive display lists; 0 before buildFont.
extern GLuint fontListBase[2];
// Ink width of each glyph of set 0 (and of the matching glyph of set 1), in pixels of font 0.
extern int8_t glyphWidth[128];
// Cell width of font 0 in pixels (picture width / 16); 0 when font 0 was not measured.
extern int16_t fontCellWidth;

// Loads both font pictures from the open archive into textures and measures font 0's glyphs.
// A missing picture, one that does not start with "BM", or one that cannot be decoded, leaves
// its texture at 0. Always reports success.
bool loadFonts(FILE* stream, const std::vector<ArchiveEntry>& entries);
// The advance after glyph list j (0..255) in text units: the ink width scaled to a 35-unit cell;
// half a cell (17) for every glyph when font 0 was not measured.
int glyphAdvance(int j);
// Builds the 2 x 256 glyph display lists (a 32 x 32 textured quad, then the glyph's advance).
void buildFont();
// Deletes both fonts' display lists (the window teardown calls this while the context lives).
void deleteFonts();
// Writes text at (x, y) of the 640 x 480 text space (y from the top): a shadow pass of the mask's
// second glyph set at the shadow offset when it is not (0, 0), the mask pass, and, when colourFont
// is not 0, the colour pass with that font, each glyph scaled by (scaleX, scaleY).
void drawText(int x, int y, int16_t shadowDx, int16_t shadowDy, const char* text, int colourFont,
              float scaleX, float scaleY);
