#include "player/shell/lyrics_view.h"

#define GL_GLEXT_PROTOTYPES 1   // framebuffer objects and separate blending
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "player/assets/lyric_glyphs_format.h"
#include "player/core/player_flags.h"
#include "player/core/song_jump.h"
#include "player/music/music_engine.h"
#include "player/shell/frame_costs.h"
#include "player/shell/lyric_glyphs.h"
#include "player/shell/lyric_layout.h"

namespace {

using lyric_glyphs::kCell;

// The band's darkness, the outline's, and the band's margin around the words in rows.
constexpr float kBandAlpha = 0.45f, kOutlineAlpha = 0.9f, kBandMargin = 0.2f;

// One corner of a glyph's quad: texture coordinates, then pixels from the block's top centre.
struct GlyphCorner {
    GLfloat s, t, x, y;
};

// A line laid out for the window, with its quads.
struct LaidOutLine {
    size_t index = SIZE_MAX;   // the line's index in the words; SIZE_MAX for none
    int width = 0, height = 0; // the window it was laid out for
    LyricLayout layout;
    std::vector<GlyphCorner> corners;   // 4 a glyph
};

Lyrics words;
LaidOutLine current, next;   // main thread: the lines drawn in the last frame
// The HUD line when it needs letters the HUD's font lacks, and the text it was laid out from.
LaidOutLine hudLine;
std::string hudLineText;

// The quads of a layout's glyphs, each its cell of the picture.
std::vector<GlyphCorner> quadsOf(const LyricLayout& layout) {
    std::vector<GlyphCorner> corners;
    corners.reserve(layout.glyphs.size() * 4);
    const float columnStep = 1.0f / float(lyric_glyphs::kColumns), rowStep = 1.0f / float(lyric_glyphs::rowCount());
    const float side = float(kCell) * layout.scale;
    for (const PlacedGlyph& g : layout.glyphs) {
        const float s0 = float(g.cell % lyric_glyphs::kColumns) * columnStep, s1 = s0 + columnStep;
        // Texture rows count from the picture's bottom.
        const float t1 = 1.0f - float(g.cell / lyric_glyphs::kColumns) * rowStep, t0 = t1 - rowStep;
        corners.push_back({s0, t1, g.x, g.y});
        corners.push_back({s1, t1, g.x + side, g.y});
        corners.push_back({s1, t0, g.x + side, g.y + side});
        corners.push_back({s0, t0, g.x, g.y + side});
    }
    return corners;
}

// Lays out line `index` (SIZE_MAX: none) for a width x height window into out, unless it is already.
void layOut(LaidOutLine& out, size_t index, const LyricsArea& area, float scale, int width, int height) {
    if (out.index == index && out.width == width && out.height == height) return;
    out.index = index;
    out.width = width;
    out.height = height;
    out.layout = index < words.lines.size()
                     ? layOutLyricLine(words, words.lines[index], lyricGlyphAdvances, area.width, area.height, scale)
                     : LyricLayout{};
    out.corners = quadsOf(out.layout);
}

void drawGlyphs(const LaidOutLine& line, uint32_t first, uint32_t end, const float (&rgb)[3], float alpha) {
    if (end <= first) return;
    glColor4f(rgb[0], rgb[1], rgb[2], alpha);
    glTexCoordPointer(2, GL_FLOAT, sizeof(GlyphCorner), &line.corners[0].s);
    glVertexPointer(2, GL_FLOAT, sizeof(GlyphCorner), &line.corners[0].x);
    glDrawArrays(GL_QUADS, GLint(first * 4), GLsizei((end - first) * 4));
}

// The state glyphs are drawn in: pixels of a width x height target from its top left, moved to
// (x, y); blended glyphs coloured by the current colour, over everything. Undone by
// endGlyphDrawing.
void beginGlyphDrawing(int width, int height, float x, float y) {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(x, y, 0);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void endGlyphDrawing() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

// A line's outline, then its glyphs up to `split` in one colour and the rest in another.
void drawOutlinedGlyphs(const LaidOutLine& line, uint32_t split, const float (&before)[3], const float (&after)[3]) {
    static const float black[3] = {0, 0, 0};
    const uint32_t glyphs = uint32_t(line.layout.glyphs.size());
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glBindTexture(GL_TEXTURE_2D, lyricGlyphTexture[1]);
    drawGlyphs(line, 0, glyphs, black, kOutlineAlpha);
    glBindTexture(GL_TEXTURE_2D, lyricGlyphTexture[0]);
    drawGlyphs(line, 0, std::min(split, glyphs), before, 1);
    drawGlyphs(line, std::min(split, glyphs), glyphs, after, 1);
    glPopClientAttrib();
}

void drawOutlinedGlyphs(const LaidOutLine& line, const float (&rgb)[3]) {
    drawOutlinedGlyphs(line, uint32_t(line.layout.glyphs.size()), rgb, rgb);
}

// The dark band under both lines: pixels from the current line's top centre.
struct Band {
    float left, top, right, bottom;
};

Band bandOf(float nextTop, float margin) {
    const float halfWidth = std::max(current.layout.width, next.layout.width) / 2 + margin;
    return {-halfWidth, -margin / 2, halfWidth, nextTop + next.layout.height + margin / 2};
}

void drawBand(const Band& band) {
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, kBandAlpha);
    glBegin(GL_QUADS);
    glVertex2f(band.left, band.top);
    glVertex2f(band.right, band.top);
    glVertex2f(band.right, band.bottom);
    glVertex2f(band.left, band.bottom);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

// Both lines drawn once into a texture on their band, white letters with black outlines (colour
// premultiplied by alpha), so that a frame draws a few quads tinted by the sung and unsung colours
// however many letters the lines hold: the software renderer spends some milliseconds on a
// picture's painting, once a line, against a microsecond a glyph and more a frame.
struct LinesPicture {
    int generation = -1;         // lyricGlyphsGeneration the GL objects belong to
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;   // texels: one a window pixel
    size_t current = SIZE_MAX, next = SIZE_MAX;   // the lines drawn in it
    float margin = 0;            // pixels of band around the words
};
LinesPicture picture;

// The picture's size for a window: the space of both lines and the band's margin, an even width.
void sizePicture(int width, int height, float margin) {
    const LyricsArea area = currentLineArea(width, height);
    const int textureWidth = 2 * int(std::ceil(area.width / 2 + margin));
    const int textureHeight = int(std::ceil(area.height + nextLineArea(width, height).height + 2 * margin));
    if (picture.generation != lyricGlyphsGeneration) {
        // The objects of an earlier context went with it.
        picture = LinesPicture{};
        picture.generation = lyricGlyphsGeneration;
    }
    if (picture.texture != 0 && picture.width == textureWidth && picture.height == textureHeight &&
        picture.margin == margin)
        return;
    if (picture.texture == 0) glGenTextures(1, &picture.texture);
    if (picture.framebuffer == 0) glGenFramebuffers(1, &picture.framebuffer);
    picture.width = textureWidth;
    picture.height = textureHeight;
    picture.current = picture.next = SIZE_MAX;
    picture.margin = margin;
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
}

// Draws the current and next lines into the picture, the current line's top at y = margin.
void paintPicture(float nextTop) {
    GLint bound = 0, viewport[4];
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    glViewport(0, 0, picture.width, picture.height);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
    // As on screen, y runs down from the top edge: the top row is the texture's last (t = 1).
    beginGlyphDrawing(picture.width, picture.height, float(picture.width) / 2, picture.margin);
    // Alpha adds up as coverage; colour stays premultiplied.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    static const float white[3] = {1, 1, 1};
    drawBand(bandOf(nextTop, picture.margin));
    drawOutlinedGlyphs(current, white);
    glTranslatef(0, nextTop, 0);
    drawOutlinedGlyphs(next, white);
    endGlyphDrawing();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// A rectangle of the picture (pixels from the current line's top centre) tinted by rgb.
void drawPicturePart(float left, float top, float right, float bottom, const float (&rgb)[3]) {
    if (right <= left || bottom <= top) return;
    const float halfWidth = float(picture.width) / 2;
    const auto s = [&](float x) { return (x + halfWidth) / float(picture.width); };
    const auto t = [&](float y) { return 1 - (y + picture.margin) / float(picture.height); };
    glColor4f(rgb[0], rgb[1], rgb[2], 1);
    glBegin(GL_QUADS);
    glTexCoord2f(s(left), t(top));
    glVertex2f(left, top);
    glTexCoord2f(s(right), t(top));
    glVertex2f(right, top);
    glTexCoord2f(s(right), t(bottom));
    glVertex2f(right, bottom);
    glTexCoord2f(s(left), t(bottom));
    glVertex2f(left, bottom);
    glEnd();
}

// The band with both lines from the picture: the current line's rows before the first unsung
// glyph and that row up to it in the sung colour, the rest in the unsung one.
void drawFromPicture(uint32_t sungGlyphs, float nextTop) {
    const Band band = bandOf(nextTop, picture.margin);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const float left = band.left, right = band.right, top = band.top, bottom = band.bottom;
    const float row = float(kCell) * current.layout.scale;
    const std::vector<PlacedGlyph>& glyphs = current.layout.glyphs;
    if (sungGlyphs >= glyphs.size()) {
        drawPicturePart(left, top, right, nextTop, kSungColour);
    } else {
        const PlacedGlyph& first = glyphs[sungGlyphs];
        const float split = first.x + float(lyric_glyphs::kOriginX) * current.layout.scale;
        drawPicturePart(left, top, right, first.y, kSungColour);
        drawPicturePart(left, first.y, split, first.y + row, kSungColour);
        drawPicturePart(split, first.y, right, first.y + row, kUnsungColour);
        drawPicturePart(left, first.y + row, right, nextTop, kUnsungColour);
    }
    drawPicturePart(left, nextTop, right, bottom, kNextLineColour);
}

}  // namespace

void setShowLyrics(Lyrics lyrics) {
    words = std::move(lyrics);
    current = LaidOutLine{};
    next = LaidOutLine{};
}

const Lyrics& showLyrics() { return words; }

void showSongLyrics() {
    SongSegment* song = currentSong.load(std::memory_order_acquire);
    setShowLyrics(song != nullptr && song->segment() != nullptr ? readLyrics(song->segment()->texts) : Lyrics{});
    std::string title = words.title;
    title.erase(0, title.find_first_not_of(' '));
    title.erase(title.find_last_not_of(' ') + 1);
    if (!title.empty()) songName = title;
}

void drawLyrics() {
    if (lyricsShown.load(std::memory_order_relaxed) != 1 || words.empty() || lyricGlyphTexture[0] == 0) return;
    beginFrameCost("lyrics");
    drawLyricsAt(songTimeNow());
    endFrameCost();
}

void drawLyricsAt(MUSIC_TIME at) {
    if (words.empty() || lyricGlyphTexture[0] == 0) return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    const LyricsMoment moment = lyricsAt(words, at);
    if (moment.current == nullptr || width <= 0 || height <= 0) return;
    const float scale = lyricLineScale(height);
    const LyricsArea area = currentLineArea(width, height);
    layOut(current, size_t(moment.current - words.lines.data()), area, scale, width, height);
    layOut(next, moment.next ? size_t(moment.next - words.lines.data()) : SIZE_MAX, nextLineArea(width, height),
           scale * kNextLineScale, width, height);
    const float nextTop = current.layout.height, margin = kBandMargin * float(kCell) * scale;
    const uint32_t sungGlyphs = current.layout.glyphsOfSyllables(moment.sungSyllables);
    sizePicture(width, height, margin);
    if (picture.current != current.index || picture.next != next.index) {
        paintPicture(nextTop);
        picture.current = current.index;
        picture.next = next.index;
    }
    // Whole pixels, so that each texel of the picture lands on one pixel.
    beginGlyphDrawing(width, height, std::round(area.left + area.width / 2), std::round(area.top));
    drawFromPicture(sungGlyphs, nextTop);
    endGlyphDrawing();
}

bool drawWideHudText(int x, int y, float scale, const char* text) {
    if (text == nullptr || lyricGlyphTexture[0] == 0) return false;
    const std::string line = text;
    if (std::all_of(line.begin(), line.end(), [](char c) { return uint8_t(c) < 0x80; })) return false;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    if (width <= 0 || height <= 0) return false;
    // The HUD font's letters stand on a baseline 7 of their 32-unit cell above the cell's bottom,
    // 24 units a letter, in the 640 x 480 text space stretched over the window.
    const float unitX = float(width) / 640, unitY = float(height) / 480;
    const float glyphScale = 24 * scale * unitY / float(lyric_glyphs::kPixelSize);
    const float baseline = (float(y) - 7 * scale) * unitY;
    if (hudLineText != line || hudLine.width != width || hudLine.height != height) {
        Lyrics single;
        single.syllables = {{0, line}};
        single.lines = {{0, 1, 0}};
        hudLine.layout = layOutLyricLine(single, single.lines[0], lyricGlyphAdvances, float(width), float(height), glyphScale);
        hudLine.corners = quadsOf(hudLine.layout);
        hudLine.width = width;
        hudLine.height = height;
        hudLineText = line;
    }
    beginGlyphDrawing(width, height, float(x) * unitX + hudLine.layout.width / 2,
                      baseline - float(lyric_glyphs::kBaseline) * hudLine.layout.scale);
    drawOutlinedGlyphs(hudLine, kHudColour);
    endGlyphDrawing();
    return true;
}

void warmUpLyricsDrawing() {
    if (lyricGlyphTexture[0] == 0) return;
    Lyrics saved = std::move(words);
    Lyrics sample;
    sample.syllables = {{0, "a"}, {1, "b"}, {2, "c"}};
    sample.lines = {{0, 2, 0}, {2, 1, 0}};
    setShowLyrics(std::move(sample));
    drawLyricsAt(1);
    setShowLyrics(std::move(saved));
    drawWideHudText(0, 0, 1, "\xC3\xA9");
}
