// The words' glyph picture (its characters, cells and advances) and the laying out of a line:
// rows within the width, broken after spaces, shrunk to the height, never cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/assets/bmp_format.h"
#include "player/assets/lyric_glyphs_format.h"
#include "player/shell/lyric_layout.h"

namespace {

using lyric_glyphs::kCell;

TEST(LyricGlyphPicture, HoldsLatinCyrillicAndWindows1252PunctuationAndAPlaceholderForTheRest) {
    for (uint32_t code : {0x41u, 0xE9u, 0x141u, 0x17Eu, 0x416u, 0x451u, 0x4FFu, 0x20ACu, 0x201Cu, 0x2122u}) {
        const int cell = lyric_glyphs::cellOf(code);
        EXPECT_GT(cell, 0) << std::hex << code;
        EXPECT_EQ(lyric_glyphs::codePointOf(cell), code) << std::hex << code;
    }
    for (uint32_t code : {0x0u, 0x1Fu, 0x7Fu, 0x9Fu, 0x3B1u, 0x4E00u, 0x1F600u}) EXPECT_EQ(lyric_glyphs::cellOf(code), 0) << std::hex << code;
    EXPECT_EQ(lyric_glyphs::codePointOf(0), 0u);
    EXPECT_EQ(lyric_glyphs::codePointOf(lyric_glyphs::cellCount()), 0u);
}

TEST(LyricGlyphPicture, AdvancesAreReadFromTheTopRowsBlueAndAWrongSizeIsRefused) {
    BmpImage picture;
    picture.width = lyric_glyphs::kColumns * kCell;
    picture.height = lyric_glyphs::rowCount() * kCell;
    picture.rgb.assign(size_t(picture.width) * size_t(picture.height) * 3, 0);
    // Cell 33 (second row of cells, second column) advances 17 pixels: its top row is picture row
    // height - 1 - kCell counted from the bottom.
    const int row = picture.height - 1 - kCell, left = kCell;
    for (int x = 0; x < 17; ++x) picture.rgb[(size_t(row) * size_t(picture.width) + size_t(left + x)) * 3 + 2] = 255;
    std::vector<uint8_t> advances;
    std::string error;
    ASSERT_TRUE(lyric_glyphs::readAdvances(picture, advances, error)) << error;
    ASSERT_EQ(advances.size(), size_t(lyric_glyphs::cellCount()));
    EXPECT_EQ(advances[33], 17);
    EXPECT_EQ(advances[32], 0);

    picture.height -= kCell;
    EXPECT_FALSE(lyric_glyphs::readAdvances(picture, advances, error));
    EXPECT_NE(error.find("not the lyrics' grid"), std::string::npos) << error;
}

// Advances of 10 pixels for every cell.
std::vector<uint8_t> evenAdvances() { return std::vector<uint8_t>(size_t(lyric_glyphs::cellCount()), 10); }

Lyrics oneLine(const std::vector<std::string>& syllables) {
    Lyrics lyrics;
    for (const std::string& s : syllables) lyrics.syllables.push_back({0, s});
    lyrics.lines.push_back({0, syllables.size(), 0});
    return lyrics;
}

// Every glyph's cell lies inside the space, horizontally by its advance (the pen's place to the
// next), vertically by its whole cell; a space at a row's end may reach past it (nothing is drawn).
void expectInside(const LyricLayout& layout, float width, float height) {
    for (const PlacedGlyph& g : layout.glyphs) {
        if (g.cell == lyric_glyphs::cellOf(' ')) continue;
        const float pen = g.x + float(lyric_glyphs::kOriginX) * layout.scale;
        EXPECT_GE(pen, -width / 2 - 0.01f);
        EXPECT_LE(pen + 10 * layout.scale, width / 2 + 0.01f);
        EXPECT_GE(g.y, 0);
        EXPECT_LE(g.y + float(kCell) * layout.scale, height + 0.01f);
    }
}

TEST(LyricLayout, ALineThatFitsIsOneCentredRowAtTheScaleAsked) {
    const Lyrics lyrics = oneLine({"Лёг", "кий ", "ве", "тер"});
    const LyricLayout layout = layOutLyricLine(lyrics, lyrics.lines[0], evenAdvances(), 400, 100, 1.0f);
    EXPECT_EQ(layout.rows, 1);
    EXPECT_FLOAT_EQ(layout.scale, 1.0f);
    ASSERT_EQ(layout.glyphs.size(), 12u) << "one glyph a letter, not a byte";
    EXPECT_EQ(layout.syllableGlyphEnd, (std::vector<uint32_t>{3, 7, 9, 12}));
    EXPECT_EQ(layout.glyphsOfSyllables(0), 0u);
    EXPECT_EQ(layout.glyphsOfSyllables(2), 7u);
    EXPECT_EQ(layout.glyphsOfSyllables(9), 12u);
    EXPECT_FLOAT_EQ(layout.width, 120);
    EXPECT_FLOAT_EQ(layout.glyphs[0].x + lyric_glyphs::kOriginX, -60) << "centred";
    EXPECT_EQ(layout.glyphs[0].cell, lyric_glyphs::cellOf(0x41B));
}

TEST(LyricLayout, TooWideLinesWrapAfterSpacesOrInsideAWordAndShrinkToTheHeight) {
    const struct {
        const char* name;
        std::vector<std::string> syllables;
        float width, height;
        int rows;          // expected rows (0: any)
        bool shrunk;       // drawn smaller than asked
    } cases[] = {
        {"two words, two rows", {"aaaa ", "bbbb"}, 60, 100, 2, false},
        {"a word longer than a row breaks inside", {"abcdefghij"}, 45, 200, 3, false},
        {"three rows in a space of two: smaller", {"aaaa ", "bbbb ", "cccc"}, 50, 80, 0, true},
        {"one glyph wider than the space: smaller", {"a"}, 5, 100, 1, true},
        {"10,000 syllables shrink into the space", std::vector<std::string>(10000, "la "), 600, 90, 0, true},
    };
    for (const auto& c : cases) {
        Lyrics lyrics = oneLine(c.syllables);
        const LyricLayout layout = layOutLyricLine(lyrics, lyrics.lines[0], evenAdvances(), c.width, c.height, 1.0f);
        size_t letters = 0;
        for (const std::string& s : c.syllables) letters += s.size();
        EXPECT_EQ(layout.glyphs.size(), letters) << c.name << ": no letter left out";
        if (c.rows > 0) {
            EXPECT_EQ(layout.rows, c.rows) << c.name;
        }
        EXPECT_EQ(layout.scale < 1.0f, c.shrunk) << c.name << " at " << layout.scale;
        EXPECT_GT(layout.scale, 0) << c.name;
        expectInside(layout, c.width, c.height);
        EXPECT_LE(layout.height, c.height + 0.01f) << c.name;
    }
    // Rows break after the space: "bbbb" starts the second row at its left end.
    Lyrics two = oneLine({"aaaa ", "bbbb"});
    const LyricLayout wrapped = layOutLyricLine(two, two.lines[0], evenAdvances(), 60, 100, 1.0f);
    EXPECT_FLOAT_EQ(wrapped.glyphs[5].y, float(kCell));
    EXPECT_FLOAT_EQ(wrapped.glyphs[4].y, 0);
}

TEST(LyricLayout, BrokenTextAndEmptySpacesLayNothingOutOfBounds) {
    // Bytes that are not UTF-8 (the words are decoded before, but the layout does not rely on
    // it) give placeholders; a space of no size or no advances gives nothing.
    Lyrics broken = oneLine({std::string("\xC3", 1), std::string("\xE2\x82", 2), "\xF0\x9F\x98\x80"});
    LyricLayout layout = layOutLyricLine(broken, broken.lines[0], evenAdvances(), 300, 100, 1.0f);
    ASSERT_EQ(layout.glyphs.size(), 4u);
    for (const PlacedGlyph& g : layout.glyphs) EXPECT_EQ(g.cell, 0);
    EXPECT_TRUE(layOutLyricLine(broken, broken.lines[0], evenAdvances(), 0, 100, 1.0f).glyphs.empty());
    EXPECT_TRUE(layOutLyricLine(broken, broken.lines[0], {}, 300, 100, 1.0f).glyphs.empty());
    // A line whose syllables run past the words' end reads only those there are.
    Lyrics cut = oneLine({"ab"});
    cut.lines[0].syllableCount = 5;
    EXPECT_EQ(layOutLyricLine(cut, cut.lines[0], evenAdvances(), 300, 100, 1.0f).glyphs.size(), 2u);
}

}  // namespace
