// The HUD's two font pictures, drawn from a TrueType font with FreeType: 512 x 512, a 16 x 16
// grid of 32-pixel cells; cells 0..127 hold glyph set 0 and cells 128..255 glyph set 1, each
// set mapping character code c to cell c - 32 of the set.
//   Font0.bmp (mask): set 0 dark glyphs on white; set 1 the soft shadow of the same glyphs.
//   Font1.bmp (colour): warm gold glyphs on black in both sets.
// Beside them, the lyrics' larger glyph picture of many more characters.
#pragma once

#include <string>

#include "tools/assetgen/texture_maker.h"

namespace assetgen {

constexpr int kFontCell = 32;                  // pixels per cell side
constexpr int kFontPictureSize = 16 * kFontCell;

// Draws both pictures; false with the reason in error when FreeType cannot load the font.
bool makeFontPictures(const std::string& fontPath, Image& mask, Image& colour, std::string& error);

// Draws the lyrics' glyph picture (see player/assets/lyric_glyphs_format.h) from the same font:
// coverage in red, the outline in green, the advance in the top row's blue. A character the font
// lacks keeps the font's own missing-glyph shape; cell 0 is an empty box. False with the reason in
// error when FreeType cannot load the font.
bool makeLyricGlyphPicture(const std::string& fontPath, Image& picture, std::string& error);

}  // namespace assetgen
