#include "player/shell/lyrics_view.h"

#include <GL/gl.h>

#include <algorithm>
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

// Rows of the line being sung that fit the window's height at the words' full size; the next
// line is drawn a little smaller.
constexpr float kRowsPerHeight = 15.0f;
constexpr float kNextLineScale = 0.8f;
// The spaces, in parts of the window: below the fill bar (which ends at about 6% of the height),
// 4% from each side; the line being sung takes up to a fifth of the height, the next a tenth.
constexpr float kAreaTop = 0.075f, kAreaSide = 0.04f, kCurrentHeight = 0.2f, kNextHeight = 0.1f;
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

// The dark band under both lines' rows, from the current line's top at y 0.
void drawBand(float nextTop) {
    const float margin = kBandMargin * float(kCell) * std::max(current.layout.scale, next.layout.scale * kNextLineScale);
    const float halfWidth = std::max(current.layout.width, next.layout.width) / 2 + margin;
    const float bottom = nextTop + next.layout.height;
    static const float black[3] = {0, 0, 0};
    glDisable(GL_TEXTURE_2D);
    glColor4f(black[0], black[1], black[2], kBandAlpha);
    glBegin(GL_QUADS);
    glVertex2f(-halfWidth, -margin / 2);
    glVertex2f(halfWidth, -margin / 2);
    glVertex2f(halfWidth, bottom + margin / 2);
    glVertex2f(-halfWidth, bottom + margin / 2);
    glEnd();
    glEnable(GL_TEXTURE_2D);
}

// The state glyphs are drawn in: window pixels from the top left, moved to (x, y); blended
// glyphs coloured by the current colour, over everything. Undone by endGlyphDrawing.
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

void enableGlyphArrays() {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

// Both lines, the current one's sung glyphs in the sung colour, from the block's top centre.
void drawLines(uint32_t sungGlyphs, float nextTop) {
    static const float black[3] = {0, 0, 0};
    const uint32_t currentGlyphs = uint32_t(current.layout.glyphs.size()), nextGlyphs = uint32_t(next.layout.glyphs.size());
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    enableGlyphArrays();
    glBindTexture(GL_TEXTURE_2D, lyricGlyphTexture[1]);
    drawGlyphs(current, 0, currentGlyphs, black, kOutlineAlpha);
    glTranslatef(0, nextTop, 0);
    drawGlyphs(next, 0, nextGlyphs, black, kOutlineAlpha);
    glBindTexture(GL_TEXTURE_2D, lyricGlyphTexture[0]);
    drawGlyphs(next, 0, nextGlyphs, kNextLineColour, 1);
    glTranslatef(0, -nextTop, 0);
    drawGlyphs(current, 0, sungGlyphs, kSungColour, 1);
    drawGlyphs(current, sungGlyphs, currentGlyphs, kUnsungColour, 1);
    glPopClientAttrib();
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

LyricsArea currentLineArea(int width, int height) {
    return {kAreaSide * float(width), kAreaTop * float(height), (1 - 2 * kAreaSide) * float(width), kCurrentHeight * float(height)};
}

LyricsArea nextLineArea(int width, int height) {
    LyricsArea area = currentLineArea(width, height);
    area.height = kNextHeight * float(height);
    return area;   // its top follows the line being sung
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
    const float scale = float(height) / kRowsPerHeight / float(kCell);
    const LyricsArea area = currentLineArea(width, height);
    layOut(current, size_t(moment.current - words.lines.data()), area, scale, width, height);
    layOut(next, moment.next ? size_t(moment.next - words.lines.data()) : SIZE_MAX, nextLineArea(width, height),
           scale * kNextLineScale, width, height);
    const float nextTop = current.layout.height;
    beginGlyphDrawing(width, height, area.left + area.width / 2, area.top);
    drawBand(nextTop);
    drawLines(current.layout.glyphsOfSyllables(moment.sungSyllables), nextTop);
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
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    enableGlyphArrays();
    static const float black[3] = {0, 0, 0};
    const uint32_t glyphs = uint32_t(hudLine.layout.glyphs.size());
    glBindTexture(GL_TEXTURE_2D, lyricGlyphTexture[1]);
    drawGlyphs(hudLine, 0, glyphs, black, kOutlineAlpha);
    glBindTexture(GL_TEXTURE_2D, lyricGlyphTexture[0]);
    drawGlyphs(hudLine, 0, glyphs, kHudColour, 1);
    glPopClientAttrib();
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
