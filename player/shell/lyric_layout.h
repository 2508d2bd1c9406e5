// Laying out one line of a song's words in the lyrics' glyph cells (lyric_glyphs_format.h): rows
// no wider than the space given, broken after a space where one is near (anywhere inside a word
// too long for a row), centred, and drawn smaller until every row fits the height given, so that
// no letter is ever cut off. No GL: the view draws what this places.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "player/music/lyrics.h"

// One glyph's place: its cell's top-left corner in pixels from the block's top centre.
struct PlacedGlyph {
    float x = 0, y = 0;
    uint16_t cell = 0;
};

// A laid-out line.
struct LyricLayout {
    std::vector<PlacedGlyph> glyphs;          // in reading order
    std::vector<uint32_t> syllableGlyphEnd;   // per syllable of the line: glyphs up to its end
    float scale = 0;                          // window pixels per cell pixel
    float width = 0;                          // the widest row, pixels
    float height = 0;                         // all rows, pixels (a row is one cell high)
    int rows = 0;
    // Glyphs of the syllables begun: the sung part of the line.
    uint32_t glyphsOfSyllables(size_t sung) const {
        return sung == 0 || syllableGlyphEnd.empty() ? 0 : syllableGlyphEnd[std::min(sung, syllableGlyphEnd.size()) - 1];
    }
};

// A place on screen in pixels from the window's top left.
struct LyricsArea {
    float left = 0, top = 0, width = 0, height = 0;
};

// The spaces of a width x height window the line being sung and the next one may take: below the
// fill bar (which ends at about 6% of the height), 4% from each side; the line being sung takes up
// to a fifth of the height, the next a tenth, its top where the line being sung ends.
LyricsArea currentLineArea(int width, int height);
LyricsArea nextLineArea(int width, int height);
// The scale of the line being sung in a window this high: 15 rows a height; the next line 0.8 of it.
float lyricLineScale(int height);
constexpr float kNextLineScale = 0.8f;

// Lays out the line's syllables with the glyph advances (pixels per cell, from the picture) in a
// space maxWidth x maxHeight pixels at scale at most `scale`: smaller when the rows would not
// otherwise fit. A character without a cell gets the placeholder cell 0.
LyricLayout layOutLyricLine(const Lyrics& lyrics, const LyricLine& line, const std::vector<uint8_t>& advances,
                            float maxWidth, float maxHeight, float scale);
