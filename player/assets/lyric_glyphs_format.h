// The lyrics' glyph picture "LyricGlyphs.bmp" in the asset archive, shared by the player and the
// asset generator: one cell per character of Latin-1, Latin Extended-A, Cyrillic and the
// punctuation of Windows-1252, in a grid of kColumns cells a row, cell 0 the placeholder drawn
// for every other character.
//
// Each cell is kCell pixels square, the pen at kOriginX from its left edge and the baseline
// kBaseline pixels from its top. Channels:
//   red    the glyph's coverage (0 none, 255 full ink)
//   green  the coverage of the glyph grown by kOutline pixels: the dark outline drawn under it
//   blue   in the cell's top row only: the glyph's advance, as that many pixels at 255 from the
//          cell's left edge (0 elsewhere)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BmpImage;

namespace lyric_glyphs {
constexpr const char* kPictureName = "LyricGlyphs.bmp";
constexpr int kCell = 40;        // pixels per cell side
constexpr int kColumns = 32;     // cells per row of the picture
constexpr int kOriginX = 5;      // the pen's place in a cell, pixels from its left edge
constexpr int kBaseline = 30;    // the baseline, pixels from the cell's top
constexpr int kPixelSize = 26;   // the font's pixel size the glyphs are drawn at
constexpr int kOutline = 3;      // pixels the outline reaches beyond the ink

// Cells in the picture (the placeholder and every character that has one).
int cellCount();
// Rows of cells in the picture.
inline int rowCount() { return (cellCount() + kColumns - 1) / kColumns; }
// The cell of a Unicode code point: 0, the placeholder, for a character the picture lacks.
int cellOf(uint32_t codePoint);
// The code point of a cell; 0 for the placeholder and for cells past the last.
uint32_t codePointOf(int cell);
// Each cell's advance in pixels, read from the picture's blue marks; false with the reason in
// error when the picture is not kColumns x rowCount() cells of kCell pixels.
bool readAdvances(const BmpImage& picture, std::vector<uint8_t>& advances, std::string& error);
}  // namespace lyric_glyphs
