// A song's words: read from its lyric events, or else from the karaoke convention in its text
// events, as lines of timed syllables; and what the screen shows at a song time.
//
// Karaoke text: events beginning with '@' are headers ("@T" title lines, "@I" information, "@L"
// language, "@K"/"@V" the file kind and version). In the words of either source a leading '\'
// starts a new page and a leading '/' a new line; a carriage return or line feed ends the line.
// Text is UTF-8 when it is valid UTF-8, else Windows-1252; a byte order mark and control
// characters are dropped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "player/music/segment.h"

// One syllable (or a whole line, in files that give one an event): its text in UTF-8.
struct LyricSyllable {
    MUSIC_TIME time = 0;   // when it begins to be sung
    std::string text;
};

// One line of the words.
struct LyricLine {
    size_t firstSyllable = 0;   // index into Lyrics::syllables
    size_t syllableCount = 0;
    int page = 0;               // pages count from 0; a page break clears the screen
};

// A song's words, lines in time order; empty when it has none.
struct Lyrics {
    std::string title;                    // the first "@T" header of karaoke text; empty without one
    std::vector<LyricSyllable> syllables; // in time order
    std::vector<LyricLine> lines;         // each with at least one syllable
    bool empty() const { return lines.empty(); }
};

// What the screen shows at one song time.
struct LyricsMoment {
    const LyricLine* current = nullptr;   // the line being sung (the first line before it starts); null without words
    const LyricLine* next = nullptr;      // the line after it on the same page; null at a page's end
    size_t sungSyllables = 0;             // syllables of the current line begun by then
};

// The text as UTF-8: kept when it is valid UTF-8, else read as Windows-1252 (bytes that code has
// no letter for are dropped). A leading byte order mark is dropped, and so are control characters
// other than carriage return and line feed.
std::string decodeSongText(const std::string& bytes);

// The words of texts (a segment's text and lyric events in time order): the lyric events when
// there are any, else the text events of a karaoke file (one with '@' headers).
Lyrics readLyrics(const std::vector<SongText>& texts);

// What lyrics shows at song time `at`: the line holding the last syllable begun by then, or the
// first line before any has begun.
LyricsMoment lyricsAt(const Lyrics& lyrics, MUSIC_TIME at);

// The text of a line's syllables [first, first + count) joined.
std::string lineText(const Lyrics& lyrics, const LyricLine& line, size_t first, size_t count);
