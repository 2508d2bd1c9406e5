#include "player/shell/hud_font.h"

#include <cstring>
#include <string>
#include <vector>

#include "player/assets/archive.h"
#include "player/assets/bmp_format.h"

GLuint fontTexture[2] = {0, 0};
GLuint fontListBase[2] = {0, 0};
int8_t glyphWidth[128] = {};
int16_t fontCellWidth = 0;

namespace {

constexpr int kCells = 16;             // cells per row and per column of a font picture
constexpr int kMaxCellWidth = 127;     // widths are kept in 8 bits
constexpr int kCellUnits = 35;         // text units of a whole cell's advance
constexpr int kQuadUnits = 32;         // text units of a glyph quad's side
constexpr double kTextWidth = 640, kTextHeight = 480;

// Ink width of each glyph of the top half of a mask picture (pixels bottom row first): the last
// column of the cell holding a pixel whose red is not 255, or half the cell for an empty cell.
void measureGlyphs(const BmpImage& image) {
    const int w = image.width / kCells, h = image.height / kCells;
    fontCellWidth = int16_t(w);
    for (int g = 0; g < 128; ++g) {
        const int cellTop = (g / kCells) * h, cellLeft = (g % kCells) * w;
        int widest = -1;
        for (int y = 0; y < h; ++y) {
            const int row = image.height - 1 - (cellTop + y);   // picture rows counted from the top
            const uint8_t* pixels = &image.rgb[(size_t(row) * image.width + cellLeft) * 3];
            for (int x = w - 1; x > widest; --x) {
                if (pixels[x * 3] != 255) {
                    widest = x;
                    break;
                }
            }
        }
        glyphWidth[g] = int8_t(widest >= 0 ? widest : w / 2);
    }
}

// Reads Font<i>.bmp; false when it is missing, not a "BM" file, or not a picture of 16 x 16 cells
// whose width can be measured.
bool readFontPicture(FILE* stream, const std::vector<ArchiveEntry>& entries, int i, BmpImage& image) {
    std::vector<uint8_t> bytes;
    const std::string name = "Font" + std::to_string(i) + ".bmp";
    if (!findArchiveFile(stream, entries, name, bytes)) return false;
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    std::string error;
    if (!decodeBmp(bytes.data(), bytes.size(), image, error)) {
        std::fprintf(stderr, "korvane: %s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    const int cellWidth = image.width / kCells;
    if (cellWidth < 1 || cellWidth > kMaxCellWidth || image.height < kCells) {
        std::fprintf(stderr, "korvane: %s: %d x %d pixels is no grid of 16 x 16 glyph cells\n",
                     name.c_str(), image.width, image.height);
        return false;
    }
    return true;
}

// One pass of glyphs of font through the text space's projection.
void drawTextPass(int x, int y, const char* text, int font, int set, float scaleX, float scaleY) {
    glBindTexture(GL_TEXTURE_2D, fontTexture[font]);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kTextWidth, 0, kTextHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(x, kTextHeight - y, 0);
    glScalef(scaleX, scaleY, 0);
    // The whole line in one draw: each glyph's quad where its list would draw it (the lists move
    // the pen by the glyph's advance), with the list's texture corners. Codes 32..159 select the
    // set's 128 glyphs; any other byte is drawn as '?'.
    struct GlyphCorner {
        GLfloat s, t, x, y;
    };
    thread_local std::vector<GlyphCorner> corners;
    corners.clear();
    const int first = (set > 1 ? 1 : set) * 128 - 32;
    int pen = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        unsigned char code = static_cast<unsigned char>(*c);
        if (code < 32 || code > 159) code = '?';
        const int j = first + code;
        const GLfloat u = GLfloat((j % kCells) / 16.0), v = GLfloat((j / kCells) / 16.0);
        const GLfloat left = GLfloat(pen), right = GLfloat(pen + kQuadUnits), bottom = GLfloat(1 - v - 0.0625), top = GLfloat(1 - v);
        corners.push_back({u, bottom, left, 0});
        corners.push_back({GLfloat(u + 0.0625), bottom, right, 0});
        corners.push_back({GLfloat(u + 0.0625), top, right, GLfloat(kQuadUnits)});
        corners.push_back({u, top, left, GLfloat(kQuadUnits)});
        pen += glyphAdvance(j);
    }
    if (!corners.empty()) {
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(GlyphCorner), &corners[0].s);
        glVertexPointer(2, GL_FLOAT, sizeof(GlyphCorner), &corners[0].x);
        glDrawArrays(GL_QUADS, 0, GLsizei(corners.size()));
        glPopClientAttrib();
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

// The mask pass: white material, the frame multiplied by the glyph texels.
void drawMaskPass(int x, int y, const char* text, int set, float scaleX, float scaleY) {
    static const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, white);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
    glMaterialfv(GL_FRONT, GL_EMISSION, white);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    drawTextPass(x, y, text, 0, set, scaleX, scaleY);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

// The colour pass: the colour glyphs added onto the masked text, with the material and blend
// function the mask pass left.
void drawColourPass(int x, int y, const char* text, int font, int set, float scaleX, float scaleY) {
    glEnable(GL_BLEND);
    drawTextPass(x, y, text, font, set, scaleX, scaleY);
}

}  // namespace

bool loadFonts(FILE* stream, const std::vector<ArchiveEntry>& entries) {
    for (int i = 0; i < 2; ++i) {
        fontTexture[i] = 0;
        BmpImage image;
        if (!readFontPicture(stream, entries, i, image)) {
            if (i == 0) fontCellWidth = 0;
            continue;
        }
        if (i == 0) measureGlyphs(image);
        glGenTextures(1, &fontTexture[i]);
        glBindTexture(GL_TEXTURE_2D, fontTexture[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);   // rows are packed without padding
        glTexImage2D(GL_TEXTURE_2D, 0, 3, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
    return true;
}

int glyphAdvance(int j) {
    if (fontCellWidth <= 0) return kCellUnits / 2;
    return int(double(glyphWidth[j % 128]) / fontCellWidth * kCellUnits);
}

void buildFont() {
    for (int i = 0; i < 2; ++i) {
        fontListBase[i] = glGenLists(256);
        glBindTexture(GL_TEXTURE_2D, fontTexture[i]);
        for (int j = 0; j < 256; ++j) {
            const double u = (j % kCells) / 16.0, v = (j / kCells) / 16.0;
            glNewList(fontListBase[i] + j, GL_COMPILE);
            glBegin(GL_QUADS);
            glTexCoord2d(u, 1 - v - 0.0625);
            glVertex2i(0, 0);
            glTexCoord2d(u + 0.0625, 1 - v - 0.0625);
            glVertex2i(kQuadUnits, 0);
            glTexCoord2d(u + 0.0625, 1 - v);
            glVertex2i(kQuadUnits, kQuadUnits);
            glTexCoord2d(u, 1 - v);
            glVertex2i(0, kQuadUnits);
            glEnd();
            glTranslated(glyphAdvance(j), 0, 0);
            glEndList();
        }
    }
}

void deleteFonts() {
    for (int i = 0; i < 2; ++i) {
        if (fontListBase[i] != 0) glDeleteLists(fontListBase[i], 256);
        fontListBase[i] = 0;
    }
}

void drawText(int x, int y, int16_t shadowDx, int16_t shadowDy, const char* text, int colourFont,
              float scaleX, float scaleY) {
    if (text == nullptr) return;
    if (shadowDx != 0 || shadowDy != 0) drawMaskPass(x + shadowDx, y + shadowDy, text, 1, scaleX, scaleY);
    drawMaskPass(x, y, text, 0, scaleX, scaleY);
    if (colourFont != 0) drawColourPass(x, y, text, colourFont > 1 ? 1 : colourFont, 0, scaleX, scaleY);
}
