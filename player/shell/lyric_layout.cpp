#include "player/shell/lyric_layout.h"

#include <algorithm>
#include <cmath>

#include "player/assets/lyric_glyphs_format.h"

namespace {

using lyric_glyphs::kCell;
using lyric_glyphs::kOriginX;

// The code points of valid UTF-8 text (the words are decoded to it); a broken sequence gives the
// placeholder's code point 0 for its first byte.
void appendCodePoints(const std::string& text, std::vector<uint32_t>& out) {
    for (size_t at = 0; at < text.size();) {
        const uint8_t lead = uint8_t(text[at]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || at + length > text.size()) {
            out.push_back(0);
            ++at;
            continue;
        }
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) code = (code << 6) | (uint8_t(text[at + i]) & 0x3F);
        out.push_back(code);
        at += length;
    }
}

// Where each row begins (glyph indexes), for rows at most `room` cell pixels wide.
std::vector<size_t> breakRows(const std::vector<uint16_t>& cells, const std::vector<uint8_t>& advances,
                              const std::vector<bool>& space, double room) {
    std::vector<size_t> starts{0};
    double width = 0;             // of the current row
    size_t lastBreak = 0;         // the glyph after the row's last space (0: none in the row)
    double widthAtBreak = 0;      // the row's width up to that glyph
    for (size_t i = 0; i < cells.size(); ++i) {
        const double advance = advances[cells[i]];
        if (width + advance > room && i > starts.back() && !space[i]) {
            if (lastBreak > starts.back()) {
                starts.push_back(lastBreak);
                width -= widthAtBreak;
            } else {
                starts.push_back(i);
                width = 0;
            }
        }
        width += advance;
        if (space[i]) {
            lastBreak = i + 1;
            widthAtBreak = width;
        }
    }
    return starts;
}

// The spaces, in parts of the window.
constexpr float kAreaTop = 0.075f, kAreaSide = 0.04f, kCurrentHeight = 0.2f, kNextHeight = 0.1f;
constexpr float kRowsPerHeight = 15.0f;

}  // namespace

LyricsArea currentLineArea(int width, int height) {
    return {kAreaSide * float(width), kAreaTop * float(height), (1 - 2 * kAreaSide) * float(width), kCurrentHeight * float(height)};
}

LyricsArea nextLineArea(int width, int height) {
    LyricsArea area = currentLineArea(width, height);
    area.height = kNextHeight * float(height);
    return area;
}

float lyricLineScale(int height) { return float(height) / kRowsPerHeight / float(kCell); }

LyricLayout layOutLyricLine(const Lyrics& lyrics, const LyricLine& line, const std::vector<uint8_t>& advances,
                            float maxWidth, float maxHeight, float scale) {
    LyricLayout layout;
    std::vector<uint32_t> codes;
    layout.syllableGlyphEnd.reserve(line.syllableCount);
    for (size_t s = 0; s < line.syllableCount && line.firstSyllable + s < lyrics.syllables.size(); ++s) {
        appendCodePoints(lyrics.syllables[line.firstSyllable + s].text, codes);
        layout.syllableGlyphEnd.push_back(uint32_t(codes.size()));
    }
    std::vector<uint16_t> cells(codes.size());
    std::vector<bool> space(codes.size());
    double total = 0, widest = 1;
    for (size_t i = 0; i < codes.size(); ++i) {
        int cell = lyric_glyphs::cellOf(codes[i]);
        if (size_t(cell) >= advances.size()) cell = 0;
        cells[i] = uint16_t(cell);
        space[i] = codes[i] == ' ' || codes[i] == 0xA0;
        total += advances.empty() ? 0 : advances[size_t(cell)];
        widest = std::max<double>(widest, advances.empty() ? 0 : advances[size_t(cell)]);
    }
    if (cells.empty() || advances.empty() || maxWidth <= 0 || maxHeight <= 0 || scale <= 0) return layout;

    // The largest scale whose rows fit: no larger than the one at which the whole text, packed
    // without gaps, would fill the space, nor than the one at which the widest glyph fills a row,
    // then smaller by steps until the rows found fit.
    double s = std::min<double>(scale, maxHeight / kCell);
    s = std::min(s, std::sqrt(double(maxWidth) * maxHeight / (total * kCell)));
    s = std::min(s, maxWidth / widest);
    std::vector<size_t> starts = breakRows(cells, advances, space, maxWidth / s);
    while (double(starts.size()) * kCell * s > maxHeight) {
        s *= 0.95;
        starts = breakRows(cells, advances, space, maxWidth / s);
    }

    layout.scale = float(s);
    layout.rows = int(starts.size());
    layout.height = float(starts.size() * kCell * s);
    layout.glyphs.resize(cells.size());
    for (size_t r = 0; r < starts.size(); ++r) {
        const size_t end = r + 1 < starts.size() ? starts[r + 1] : cells.size();
        size_t inked = end;   // trailing spaces do not count in the row's width
        while (inked > starts[r] && space[inked - 1]) --inked;
        double width = 0;
        for (size_t i = starts[r]; i < inked; ++i) width += advances[cells[i]];
        layout.width = std::max(layout.width, float(width * s));
        double pen = -width / 2;
        for (size_t i = starts[r]; i < end; ++i) {
            layout.glyphs[i] = {float((pen - kOriginX) * s), float(r * kCell * s), cells[i]};
            pen += advances[cells[i]];
        }
    }
    return layout;
}
