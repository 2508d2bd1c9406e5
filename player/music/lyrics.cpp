/*
 * Turns a song's text events into lines of timed syllables and finds the line to show at a given
 * time. readLyrics chooses one kind of event, decodes each text to UTF-8 and passes it to
 * LineBuilder, which opens a line only when a syllable arrives, so no line is empty. lyricsAt
 * finds its place by binary search and so relies on the events having come in time order. The
 * moment it returns points into the Lyrics it was given, which must outlive it and keep its lines
 * unchanged.
 */
#include "player/music/lyrics.h"

#include <algorithm>
#include <cstdint>

namespace {

// The length of the valid UTF-8 sequence at text[at], or 0 when there is none (overlong forms,
// surrogates and code points beyond U+10FFFF are not valid).
size_t utf8SequenceAt(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = 0;
    uint32_t low = 0;
    // low is the smallest code point that needs this many bytes; anything below it is an overlong
    // form. Leads 0xC0 and 0xC1 could only begin such forms, so they are refused at once.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, low = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = 0x10000;
    else return 0;
    if (at + length > text.size()) return 0;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
    // starts from 2, then becomes 0x82 and at last 0x20AC.
    uint32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool validUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8SequenceAt(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// Writes at most three bytes, enough for codes up to 0xFFFF. Its caller passes Windows-1252
// letters, which all lie below that; 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Windows-1252's letters for bytes 0x80..0x9F; 0 where it has none.
constexpr uint16_t kWindows1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Tabs count as controls and are dropped. Carriage return and line feed stay, because LineBuilder
// splits lines at them.
bool isControl(uint32_t code) {
    return (code < 0x20 && code != '\r' && code != '\n') || code == 0x7F || (code >= 0x80 && code < 0xA0);
}

// Builds the lines from the words' pieces.
class LineBuilder {
public:
    explicit LineBuilder(Lyrics& lyrics) : lyrics_(lyrics) {}

    // One event's text at time: a leading '\' or '/', then syllables separated by line ends.
    void add(MUSIC_TIME time, const std::string& text) {
        size_t at = 0;
        if (!text.empty() && (text[0] == '\\' || text[0] == '/')) {
            endLine();
            // A page mark before any line is ignored, so that the first page is 0.
            if (text[0] == '\\' && !lyrics_.lines.empty()) pageBreak_ = true;
            at = 1;
        }
        // at may equal the size after a trailing line end; the piece is then empty and the loop
        // stops. "la\r\nlu" gives "la", an empty piece and "lu", and ending the line twice does no
        // harm.
        while (at <= text.size()) {
            const size_t end = text.find_first_of("\r\n", at);
            const std::string piece = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!piece.empty()) addSyllable(time, piece);
            if (end == std::string::npos) break;
            endLine();
            at = end + 1;
        }
    }

private:
    void addSyllable(MUSIC_TIME time, const std::string& text) {
        if (!open_) {
            // The page advances only when a line really begins, so several page marks in a row
            // count as one.
            if (pageBreak_) ++page_;
            pageBreak_ = false;
            LyricLine line;
            // An index, not a pointer, because the syllables vector moves as it grows. A line's
            // syllables are consecutive from here.
            line.firstSyllable = lyrics_.syllables.size();
            line.page = page_;
            lyrics_.lines.push_back(line);
            open_ = true;
        }
        lyrics_.syllables.push_back({time, text});
        ++lyrics_.lines.back().syllableCount;
    }
    void endLine() { open_ = false; }

    Lyrics& lyrics_;
    bool open_ = false;        // the last line takes more syllables
    bool pageBreak_ = false;   // the next line starts a page
    int page_ = 0;
};

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::string decodeSongText(const std::string& bytes) {
    std::string text = startsWith(bytes, "\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    std::string out;
    out.reserve(text.size());
    if (validUtf8(text)) {
        for (size_t at = 0; at < text.size();) {
            const size_t length = utf8SequenceAt(text, at);
            // Only one- and two-byte sequences can hold a control character, as these end at 0x9F,
            // so longer ones are copied without decoding. C2 85 decodes to 0x85 and is dropped.
            uint32_t code = uint8_t(text[at]);
            if (length == 2) code = ((code & 0x1F) << 6) | (uint8_t(text[at + 1]) & 0x3F);
            if (length > 2 || !isControl(code)) out.append(text, at, length);
            at += length;
        }
        return out;
    }
    for (const char c : text) {
        uint32_t code = uint8_t(c);
        // Bytes from 0xA0 up already equal their code points; only this range needs the table.
        // 0x93 becomes 0x201C, and a 0 from the table is dropped below.
        if (code >= 0x80 && code < 0xA0) code = kWindows1252High[code - 0x80];
        if (code != 0 && !isControl(code)) appendUtf8(out, code);
    }
    return out;
}

Lyrics readLyrics(const std::vector<SongText>& texts) {
    Lyrics lyrics;
    const bool lyricEvents = std::any_of(texts.begin(), texts.end(), [](const SongText& t) {
        return t.kind == SongText::Lyric;
    });
    // Text events are words only in a karaoke file, which names itself in '@' headers; other
    // files use them for copyright lines and comments.
    const bool karaoke = !lyricEvents && std::any_of(texts.begin(), texts.end(), [](const SongText& t) {
        return t.kind == SongText::Text && startsWith(t.bytes, "@");
    });
    if (!lyricEvents && !karaoke) return lyrics;
    LineBuilder builder(lyrics);
    for (const SongText& event : texts) {
        // One kind of event is used throughout: once a file has a lyric event, its text events are
        // ignored, '@' headers included.
        if (lyricEvents ? event.kind != SongText::Lyric : event.kind != SongText::Text) continue;
        const std::string text = decodeSongText(event.bytes);
        if (!lyricEvents && startsWith(text, "@")) {
            if (startsWith(text, "@T") && lyrics.title.empty()) lyrics.title = text.substr(2);
            continue;
        }
        builder.add(event.time, text);
    }
    return lyrics;
}

LyricsMoment lyricsAt(const Lyrics& lyrics, MUSIC_TIME at) {
    LyricsMoment moment;
    if (lyrics.lines.empty()) return moment;
    // The first line whose first syllable begins after `at`; the one before it is being sung.
    const auto after = std::upper_bound(lyrics.lines.begin(), lyrics.lines.end(), at,
                                        [&](MUSIC_TIME t, const LyricLine& line) {
                                            return t < lyrics.syllables[line.firstSyllable].time;
                                        });
    const size_t index = after == lyrics.lines.begin() ? 0 : size_t(after - lyrics.lines.begin()) - 1;
    const LyricLine& line = lyrics.lines[index];
    moment.current = &line;
    if (index + 1 < lyrics.lines.size() && lyrics.lines[index + 1].page == line.page)
        moment.next = &lyrics.lines[index + 1];
    const auto first = lyrics.syllables.begin() + long(line.firstSyllable);
    // Counts the syllables begun at or before the time: with starts at 0, 10 and 20, time 10 gives
    // 2.
    const auto sung = std::upper_bound(first, first + long(line.syllableCount), at,
                                       [](MUSIC_TIME t, const LyricSyllable& s) { return t < s.time; });
    moment.sungSyllables = size_t(sung - first);
    return moment;
}

std::string lineText(const Lyrics& lyrics, const LyricLine& line, size_t first, size_t count) {
    std::string text;
    // The range is cut at the line's end: from a line of three syllables, first 1 and count 5 give
    // the last two. A first past the end gives an empty text.
    const size_t end = std::min(line.syllableCount, first + count);
    for (size_t i = first; i < end; ++i) text += lyrics.syllables[line.firstSyllable + i].text;
    return text;
}
