#include "tools/assetgen/font_pictures.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace assetgen {

namespace {
struct LibraryCloser {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceCloser {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using FaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// Coverage (0..1) of one character in a 32 x 32 cell: ink starts one pixel from the left edge,
// the baseline sits 7 pixels above the cell's bottom.
std::vector<float> glyphCoverage(FT_Face face, unsigned code) {
    std::vector<float> cover(kFontCell * kFontCell, 0.0f);
    if (code < 33 || code > 126) return cover;  // space, delete and the upper codes stay empty
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return cover;
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int baseline = kFontCell - 7;
    int left = 1;
    int top = baseline - face->glyph->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
        for (unsigned col = 0; col < bm.width; ++col) {
            int x = left + int(col), y = top + int(row);
            if (x < 0 || y < 0 || x >= kFontCell || y >= kFontCell) continue;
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
                    weight += w;
                    if (xx < 0 || yy < 0 || xx >= kFontCell || yy >= kFontCell) continue;
                    sum += c[size_t(yy * kFontCell + xx)] * w;
                }
            out[size_t(y * kFontCell + x)] = std::min(1.0f, sum / weight * 2.2f);
        }
    return out;
}
}  // namespace

bool makeFontPictures(const std::string& fontPath, Image& mask, Image& colour, std::string& error) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        error = "FreeType could not start";
        return false;
    }
    LibraryHandle library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), fontPath.c_str(), 0, &rawFace) != 0) {
        error = fontPath + ": not a font FreeType can read";
        return false;
    }
    FaceHandle face(rawFace);
    FT_Set_Pixel_Sizes(face.get(), 0, 24);

    mask = Image(kFontPictureSize, kFontPictureSize);
    colour = Image(kFontPictureSize, kFontPictureSize);
    for (int cell = 0; cell < 256; ++cell) {
        int set = cell / 128;
        unsigned code = unsigned(cell % 128) + 32;
        std::vector<float> cover = glyphCoverage(face.get(), code);
        std::vector<float> shade = set == 1 ? softened(cover) : cover;
        int cx = (cell % 16) * kFontCell, cy = (cell / 16) * kFontCell;
        for (int y = 0; y < kFontCell; ++y) {
            float v = float(y) / float(kFontCell - 1);
            Rgb gold{1.0f, 0.93f - 0.35f * v, 0.55f - 0.45f * v};
            for (int x = 0; x < kFontCell; ++x) {
                float a = cover[size_t(y * kFontCell + x)];
                float m = set == 1 ? 1 - 0.75f * shade[size_t(y * kFontCell + x)] : 1 - a;
                mask.set(cx + x, cy + y, {m, m, m});
                colour.set(cx + x, cy + y, {gold.r * a, gold.g * a, gold.b * a});
            }
        }
    }
    return true;
}

}  // namespace assetgen
