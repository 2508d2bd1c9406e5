// The HUD font: glyph widths measured from the mask picture, the fixed advance without it, bad
// pictures refused without harm, and text drawn where and how the HUD asks.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "player/assets/archive.h"
#include "player/assets/bmp_format.h"
#include "player/shell/hud_font.h"
#include "tests/shell/gl_test_context.h"
#include "tests/shell/test_archive.h"

namespace {

constexpr int kCell = 16;          // pixels per glyph cell of the test pictures
constexpr int kSize = kCell * 16;  // picture side
constexpr int kGlyphA = 'A' - 32;  // the cell of 'A' in set 0

// A font picture: background colour, and for each inked cell of both sets a block of ink from the
// cell's left edge to column inkWidth - 1 (rows counted from the top of the picture).
std::vector<uint8_t> fontPicture(uint8_t background[3], uint8_t ink[3], std::function<int(int cell)> inkWidth) {
    std::vector<uint8_t> rgb(size_t(kSize) * kSize * 3);
    for (int yTop = 0; yTop < kSize; ++yTop) {
        for (int x = 0; x < kSize; ++x) {
            int cell = (yTop / kCell) * 16 + x / kCell;
            bool inked = (x % kCell) < inkWidth(cell % 128) && (yTop % kCell) >= 2 && (yTop % kCell) < 14;
            uint8_t* p = &rgb[(size_t(kSize - 1 - yTop) * kSize + x) * 3];
            for (int c = 0; c < 3; ++c) p[c] = inked ? ink[c] : background[c];
        }
    }
    return writeBmp24(kSize, kSize, rgb);
}

// Ink: 'A' ten columns wide, 'B' five, the space and everything else empty.
int testInk(int cell) { return cell == kGlyphA ? 10 : cell == kGlyphA + 1 ? 5 : 0; }

uint8_t kWhite[3] = {255, 255, 255}, kBlack[3] = {0, 0, 0}, kYellow[3] = {255, 220, 0};

std::vector<ArchiveFile> bothFonts() {
    return {{"Font0.bmp", fontPicture(kWhite, kBlack, testInk)}, {"Font1.bmp", fontPicture(kBlack, kYellow, testInk)}};
}

class HudFontTest : public ::testing::Test {
protected:
    GlTestContext gl{640, 480};
    void SetUp() override { ASSERT_TRUE(gl.ok()) << gl.error(); }
    void TearDown() override { deleteFonts(); }
};

TEST_F(HudFontTest, GlyphWidthsComeFromTheMaskPictureAndServeBothSets) {
    TestArchiveFile archive(bothFonts());
    ASSERT_TRUE(loadFonts(archive.stream, archive.entries));
    EXPECT_NE(fontTexture[0], 0u);
    EXPECT_NE(fontTexture[1], 0u);
    EXPECT_EQ(fontCellWidth, kCell);
    EXPECT_EQ(glyphWidth[kGlyphA], 9);          // last inked column
    EXPECT_EQ(glyphWidth[kGlyphA + 1], 4);
    EXPECT_EQ(glyphWidth[0], kCell / 2);        // an empty cell gets half the cell
    EXPECT_EQ(glyphAdvance(kGlyphA), 9 * 35 / 16);
    EXPECT_EQ(glyphAdvance(0), 17);
    EXPECT_EQ(glyphAdvance(128 + kGlyphA), glyphAdvance(kGlyphA));
}

TEST_F(HudFontTest, WithoutTheMaskPictureEveryGlyphAdvancesHalfACell) {
    TestArchiveFile archive({{"Font1.bmp", fontPicture(kBlack, kYellow, testInk)}});
    ASSERT_TRUE(loadFonts(archive.stream, archive.entries));
    EXPECT_EQ(fontTexture[0], 0u);
    EXPECT_NE(fontTexture[1], 0u);
    for (int j : {0, kGlyphA, 128 + kGlyphA, 255}) EXPECT_EQ(glyphAdvance(j), 17);
    buildFont();
    drawText(75, 460, 3, 3, "AB", 1, 0.5f, 0.5f);   // draws untextured, without harm
}

TEST_F(HudFontTest, BadPicturesLeaveTheirTextureAtZero) {
    std::vector<uint8_t> good = fontPicture(kWhite, kBlack, testInk);
    std::vector<uint8_t> notBmp = good;
    notBmp[0] = 'X';
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> tooWide = writeBmp24(16 * 128, 16, std::vector<uint8_t>(16 * 128 * 16 * 3, 255));
    std::vector<uint8_t> tiny = writeBmp24(8, 8, std::vector<uint8_t>(8 * 8 * 3, 255));
    for (const auto& bytes : {notBmp, truncated, tooWide, tiny, std::vector<uint8_t>{'B', 'M'}}) {
        TestArchiveFile archive({{"Font0.bmp", bytes}});
        ASSERT_TRUE(loadFonts(archive.stream, archive.entries));
        EXPECT_EQ(fontTexture[0], 0u);
        EXPECT_EQ(glyphAdvance(kGlyphA), 17);
    }
}

TEST_F(HudFontTest, HudTextIsMaskedColouredAndShadowedNearTheLowerLeft) {
    TestArchiveFile archive(bothFonts());
    ASSERT_TRUE(loadFonts(archive.stream, archive.entries));
    buildFont();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Bytes outside 32..159 draw as '?' (an empty cell here) instead of calling foreign lists.
    drawText(75, 460, 3, 3, "AA\xC3\xA9", 1, 0.5f, 0.5f);
    Picture picture = readPicture(gl);
    // 'A' at text x 75: a 16 x 16 quad whose bottom is at 480 - 460 = 20; ink from row 2 to 13 of
    // the cell, ten columns wide, halved by the scale.
    const uint8_t* inside = picture.at(77, 20 + 4);
    EXPECT_GT(inside[0], 200);
    EXPECT_GT(inside[1], 170);
    EXPECT_LT(inside[2], 60);                   // yellow: masked to black, then coloured
    // The shadow (3 right, 3 down) shows black just right of the first glyph's ink.
    const uint8_t* shadow = picture.at(75 + 6, 20 - 3 + 3);
    EXPECT_LT(shadow[0] + shadow[1] + shadow[2], 100);
    // The second 'A' starts one advance (19 units, 9.5 pixels at half scale) further right.
    EXPECT_GT(picture.at(75 + 10, 24)[0], 200);
    EXPECT_LT(picture.at(75 + 10, 24)[2], 60);
    // Nothing outside the text's corner of the screen.
    EXPECT_EQ(picture.countDiffering(0, 60, 640, 480, 765), 0);
    EXPECT_EQ(picture.countDiffering(140, 0, 640, 480, 765), 0);
}

}  // namespace
