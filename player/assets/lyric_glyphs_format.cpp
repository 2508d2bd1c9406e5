/*
 * Maps code points to glyph cells and back, and measures glyph advances in a decoded picture. One
 * table of ranges drives the cell count, both mappings and the grid size readAdvances accepts;
 * they agree because each walks the table in the same order, starting after cell 0.
 */
#include "player/assets/lyric_glyphs_format.h"

#include "player/assets/bmp_format.h"

namespace lyric_glyphs {

namespace {
// The characters in cell order after the placeholder: runs of consecutive code points.
struct CodeRange {
    uint32_t first, last;
};
// The order here is the picture's layout: inserting or moving a range shifts the cells after it,
// and the picture must be drawn to match. Ranges must not overlap, as the first match wins.
constexpr CodeRange kRanges[] = {
    {0x0020, 0x007E},   // ASCII
    {0x00A0, 0x017F},   // Latin-1 letters and signs, Latin Extended-A
    {0x0400, 0x04FF},   // Cyrillic
    // Windows-1252's letters and punctuation beyond Latin-1
    {0x0192, 0x0192}, {0x02C6, 0x02C6}, {0x02DC, 0x02DC}, {0x2013, 0x2014}, {0x2018, 0x201A},
    {0x201C, 0x201E}, {0x2020, 0x2022}, {0x2026, 0x2026}, {0x2030, 0x2030}, {0x2039, 0x203A},
    {0x20AC, 0x20AC}, {0x2122, 0x2122},
};
}  // namespace

int cellCount() {
    int count = 1;
    for (const CodeRange& r : kRanges) count += int(r.last - r.first + 1);
    return count;
}

int cellOf(uint32_t codePoint) {
    int cell = 1;
    for (const CodeRange& r : kRanges) {
        // For 'A' (0x41) in the first range: 1 + 0x41 - 0x20 = cell 34.
        if (codePoint >= r.first && codePoint <= r.last) return cell + int(codePoint - r.first);
        cell += int(r.last - r.first + 1);
    }
    return 0;
}

uint32_t codePointOf(int cell) {
    if (cell <= 0) return 0;
    int first = 1;
    for (const CodeRange& r : kRanges) {
        const int size = int(r.last - r.first + 1);
        // The inverse of cellOf: cell 34 gives 0x20 + 33 = 0x41.
        if (cell < first + size) return r.first + uint32_t(cell - first);
        first += size;
    }
    return 0;
}

bool readAdvances(const BmpImage& picture, std::vector<uint8_t>& advances, std::string& error) {
    if (picture.width != kColumns * kCell || picture.height != rowCount() * kCell ||
        picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3) {
        error = std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                " pixels is not the lyrics' grid of " + std::to_string(kColumns * kCell) + " x " +
                std::to_string(rowCount() * kCell);
        return false;
    }
    advances.assign(size_t(cellCount()), 0);
    for (int cell = 0; cell < cellCount(); ++cell) {
        // The cell's top row, counted from the picture's bottom row (the order BmpImage keeps).
        const int row = picture.height - 1 - (cell / kColumns) * kCell, left = (cell % kColumns) * kCell;
        // Cell 33 is in the second row and second column, so its marks start 40 rows below the
        // picture's top and 40 pixels from its left.
        const uint8_t* pixels = &picture.rgb[(size_t(row) * size_t(picture.width) + size_t(left)) * 3];
        int advance = 0;
        while (advance < kCell && pixels[advance * 3 + 2] >= 128) ++advance;
        advances[size_t(cell)] = uint8_t(advance);
    }
    return true;
}

}  // namespace lyric_glyphs
