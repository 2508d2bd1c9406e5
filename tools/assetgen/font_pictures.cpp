/*
 * Rasterises characters of one font with FreeType and lays them out in fixed grids of cells. Each
 * of the two public functions opens its own library and face through openFace, then walks the
 * cells: a coverage function copies one glyph into a cell-sized array of 0..1 values, a second
 * pass spreads that array into a shadow or an outline, and the results are written as colours at
 * the cell's place in the picture. Nothing is kept between calls. The HUD pair and the lyric
 * picture share only the opening step, as their cell sizes and glyph placement differ.
 */
#include "tools/assetgen/font_pictures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "player/assets/lyric_glyphs_format.h"

namespace assetgen {

namespace {
// unique_ptr runs its deleter only on a non-null pointer, so a handle that was never filled
// releases nothing.
struct LibraryCloser {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceCloser {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using FaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// Opens the font at fontPath at a pixel size; false with the reason in error.
bool openFace(const std::string& fontPath, int pixelSize, LibraryHandle& library, FaceHandle& face, std::string& error) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        error = "FreeType could not start";
        return false;
    }
    // Owned by the caller's handle from here on, so the library is still released when opening the
    // face fails below.
    library.reset(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), fontPath.c_str(), 0, &rawFace) != 0) {
        error = fontPath + ": not a font FreeType can read";
        return false;
    }
    face.reset(rawFace);
    // A width of 0 tells FreeType to use the height for both directions.
    FT_Set_Pixel_Sizes(face.get(), 0, FT_UInt(pixelSize));
    return true;
}

// Coverage (0..1) of one character in a 32 x 32 cell: ink starts one pixel from the left edge,
// the baseline sits 7 pixels above the cell's bottom.
std::vector<float> glyphCoverage(FT_Face face, unsigned code) {
    std::vector<float> cover(kFontCell * kFontCell, 0.0f);
    if (code < 33 || code > 126) return cover;  // space, delete and the upper codes stay empty
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return cover;
    // The face has a single glyph slot that the next load overwrites, so the pixels are copied out
    // into cover.
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int baseline = kFontCell - 7;
    int left = 1;
    // bitmap_top is the height of the ink's top row above the baseline: with 17, row 0 lands at y
    // = 25 - 17 = 8.
    int top = baseline - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
        for (unsigned col = 0; col < bm.width; ++col) {
            int x = left + int(col), y = top + int(row);
            // Ink beyond the cell is dropped, which keeps it out of the neighbouring cells and the
            // index inside the array.
            if (x < 0 || y < 0 || x >= kFontCell || y >= kFontCell) continue;
            // Rows lie pitch bytes apart, which can be more than the width because of padding.
            cover[size_t(y * kFontCell + x)] = bm.buffer[row * unsigned(bm.pitch) + col] / 255.0f;
        }
    }
    return cover;
}

// A blurred, slightly grown copy for the drop shadow.
std::vector<float> softened(const std::vector<float>& c) {
    std::vector<float> out(c.size(), 0.0f);
    for (int y = 0; y < kFontCell; ++y)
        for (int x = 0; x < kFontCell; ++x) {
            float sum = 0, weight = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    float w = 1.0f / float(1 + dx * dx + dy * dy);
                    // Neighbours outside the cell still count in the weight, so the shadow fades
                    // towards the cell's edges.
                    weight += w;
                    if (xx < 0 || yy < 0 || xx >= kFontCell || yy >= kFontCell) continue;
                    sum += c[size_t(yy * kFontCell + xx)] * w;
                }
            // The weights add up to about 6.91, so a lone full pixel leaves about 0.32 at its own
            // place, while solid ink is capped at 1.
            out[size_t(y * kFontCell + x)] = std::min(1.0f, sum / weight * 2.2f);
        }
    return out;
}
}  // namespace

bool makeFontPictures(const std::string& fontPath, Image& mask, Image& colour, std::string& error) {
    // The library must be declared before the face: locals are destroyed in reverse order, and
    // FT_Done_FreeType also frees the library's faces, so closing the face afterwards would free
    // it twice.
    LibraryHandle library;
    FaceHandle face;
    if (!openFace(fontPath, 24, library, face, error)) return false;

    mask = Image(kFontPictureSize, kFontPictureSize);
    colour = Image(kFontPictureSize, kFontPictureSize);
    for (int cell = 0; cell < 256; ++cell) {
        int set = cell / 128;
        // Cell 200, for example, is set 1 with code 72 + 32 = 104, drawn at column 8, row 12.
        unsigned code = unsigned(cell % 128) + 32;
        std::vector<float> cover = glyphCoverage(face.get(), code);
        std::vector<float> shade = set == 1 ? softened(cover) : cover;
        int cx = (cell % 16) * kFontCell, cy = (cell / 16) * kFontCell;
        for (int y = 0; y < kFontCell; ++y) {
            float v = float(y) / float(kFontCell - 1);
            // The gradient follows the cell's height, not the glyph's, so all characters have the
            // same shade at the same height.
            Rgb gold{1.0f, 0.93f - 0.35f * v, 0.55f - 0.45f * v};
            for (int x = 0; x < kFontCell; ++x) {
                float a = cover[size_t(y * kFontCell + x)];
                // The shadow darkens the white only down to 0.25, while glyphs of set 0 reach
                // black.
                float m = set == 1 ? 1 - 0.75f * shade[size_t(y * kFontCell + x)] : 1 - a;
                mask.set(cx + x, cy + y, {m, m, m});
                colour.set(cx + x, cy + y, {gold.r * a, gold.g * a, gold.b * a});
            }
        }
    }
    return true;
}

namespace {
using namespace lyric_glyphs;

// One lyric cell's coverage (kCell x kCell, rows from the top) and its advance in pixels: the
// glyph's ink with its pen at kOriginX and its baseline at kBaseline, clipped to the cell.
std::vector<float> lyricCoverage(FT_Face face, uint32_t code, int& advance) {
    std::vector<float> cover(size_t(kCell * kCell), 0.0f);
    // This width stands when the glyph fails to load and the cell stays empty.
    advance = kCell / 3;
    if (code == 0) {   // the placeholder: an empty box the height of a capital
        const int left = kOriginX + 2, right = kOriginX + kPixelSize / 2, top = kBaseline - kPixelSize * 3 / 4;
        // There is no clipping here, so the format's constants must keep the box inside the cell.
        for (int y = top; y <= kBaseline; ++y)
            for (int x = left; x <= right; ++x)
                if (y <= top + 1 || y >= kBaseline - 1 || x <= left + 1 || x >= right - 1)
                    cover[size_t(y * kCell + x)] = 1.0f;
        advance = right - kOriginX + 4;
        return cover;
    }
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return cover;
    const FT_GlyphSlot slot = face->glyph;
    // The advance comes in 64ths of a pixel and is rounded to the nearest: 800 (12.5 pixels) gives
    // 832 >> 6 = 13. The clamp keeps it countable in one row of the cell.
    advance = std::clamp(int((slot->advance.x + 32) >> 6), 1, kCell);
    const FT_Bitmap& bm = slot->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col) {
            const int x = kOriginX + slot->bitmap_left + int(col), y = kBaseline - slot->bitmap_top + int(row);
            if (x < 0 || y < 0 || x >= kCell || y >= kCell) continue;
            cover[size_t(y * kCell + x)] = bm.buffer[row * unsigned(bm.pitch) + col] / 255.0f;
        }
    return cover;
}

// The coverage grown by kOutline pixels (a disc), with a soft edge.
std::vector<float> grown(const std::vector<float>& c) {
    std::vector<float> out(c.size(), 0.0f);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            float most = 0;
            for (int dy = -kOutline - 1; dy <= kOutline + 1; ++dy)
                for (int dx = -kOutline - 1; dx <= kOutline + 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= kCell || yy >= kCell) continue;
                    // Full strength up to kOutline pixels away, then a linear fall to 0 one pixel
                    // further: half a pixel past kOutline gives 0.5.
                    const float reach = std::clamp(float(kOutline) + 1.0f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                    // Taking the maximum instead of a sum keeps the result within 0..1 and never
                    // below the glyph's own coverage.
                    most = std::max(most, c[size_t(yy * kCell + xx)] * reach);
                }
            out[size_t(y * kCell + x)] = most;
        }
    return out;
}
}  // namespace

bool makeLyricGlyphPicture(const std::string& fontPath, Image& picture, std::string& error) {
    LibraryHandle library;
    FaceHandle face;
    if (!openFace(fontPath, kPixelSize, library, face, error)) return false;
    picture = Image(kColumns * kCell, rowCount() * kCell);
    for (int cell = 0; cell < cellCount(); ++cell) {
        int advance = 0;
        const std::vector<float> cover = lyricCoverage(face.get(), codePointOf(cell), advance);
        const std::vector<float> outline = grown(cover);
        const int cx = (cell % kColumns) * kCell, cy = (cell / kColumns) * kCell;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                const size_t i = size_t(y * kCell + x);
                // The advance is stored as a run of full blue pixels from the cell's left edge, so
                // 13 lit pixels mean an advance of 13.
                picture.set(cx + x, cy + y, {cover[i], outline[i], y == 0 && x < advance ? 1.0f : 0.0f});
            }
    }
    return true;
}

}  // namespace assetgen
