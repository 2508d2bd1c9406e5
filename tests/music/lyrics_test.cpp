// A song's words: decoding the text, reading lines and pages from lyric events and karaoke text,
// and what shows at a song time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi_bytes.h"
#include "player/music/lyrics.h"
#include "player/music/midi_file.h"

namespace {

// Checks the route from raw song bytes to the words on show. Tables of hand-made events go through
// readLyrics, and linesOf flattens the result into strings, so one comparison covers the words,
// the line breaks and the page numbers. The time lookup is checked at the edges of syllables,
// lines and pages. The last test uses volume and odd bytes, then runs a damaged MIDI file through
// the parser, so the lyric reader also gets events it was not handed directly. The tests share no
// state and can run in any order.
TEST(SongTextDecoding, KeepsUtf8ReadsTheRestAsWindows1252AndDropsControls) {
    struct Case {
        const char* name;
        // A std::string rather than a C string because one case holds a NUL byte: its explicit
        // length of 9 keeps the bytes after the NUL, which a plain literal would lose. The literal
        // "a\x81" "b\xE9" is split because b is a hex digit and would otherwise join the escape
        // before it.
        std::string bytes;
        // Always UTF-8. Where the input is not valid UTF-8, each byte is read by itself: ED A0 80
        // becomes U+00ED, U+00A0 and the euro sign, seven bytes in all.
        std::string text;
    } cases[] = {
        {"plain", "la la", "la la"},
        {"UTF-8 accents", "Caf\xC3\xA9 \xC3\xBC", "Caf\xC3\xA9 \xC3\xBC"},
        {"UTF-8 Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\x9F\xD1\x80\xD0\xB8"},
        {"Windows-1252 accents", "Caf\xE9 \xFC", "Caf\xC3\xA9 \xC3\xBC"},
        {"Windows-1252 quote and euro", "it\x92s \x80", "it\xE2\x80\x99s \xE2\x82\xAC"},
        {"a byte Windows-1252 has no letter for", "a\x81" "b\xE9", "ab\xC3\xA9"},
        {"byte order mark", "\xEF\xBB\xBFhi", "hi"},
        {"controls dropped, line ends kept", std::string("a\x01\tb\0c\r\n\x7F", 9), "abc\r\n"},
        {"UTF-8 C1 control dropped", "a\xC2\x85" "b", "ab"},
        {"overlong form is no UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate is no UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"cut sequence is no UTF-8", "\xD0", "\xC3\x90"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeSongText(c.bytes), c.text) << c.name;
}

SongText text(MUSIC_TIME time, SongText::Kind kind, const std::string& bytes) {
    SongText t;
    t.time = time;
    t.kind = kind;
    t.bytes = bytes;
    return t;
}

// Each line's text and page, "text@page".
std::vector<std::string> linesOf(const Lyrics& lyrics) {
    std::vector<std::string> out;
    // Asking for syllables 0 to syllableCount gives the whole line, so a syllable put in the wrong
    // line shows up as wrong text.
    for (const LyricLine& line : lyrics.lines)
        out.push_back(lineText(lyrics, line, 0, line.syllableCount) + "@" + std::to_string(line.page));
    return out;
}

TEST(ReadLyrics, LinesAndPagesFromEitherSourceAndOneSourceASong) {
    using K = SongText::Kind;
    // A slash starts a line and a backslash starts a page, so "one", "/two", "\three", "/four"
    // gives pages 0, 0, 1, 1. A backslash before the first words turns no page: "\Ro" is still on
    // page 0.
    struct Case {
        const char* name;
        std::vector<SongText> texts;
        std::vector<std::string> lines;
        // Only the first @T header counts, so "The Singer" is not used. The title stays empty when
        // lyric events supply the words, even if the karaoke text has an @T.
        std::string title;
    } cases[] = {
        {"a syllable an event, line ends at the syllable's end",
         {text(0, K::Lyric, "Hel"), text(10, K::Lyric, "lo "), text(20, K::Lyric, "world\r"), text(30, K::Lyric, "Next\n")},
         {"Hello world@0", "Next@0"}, ""},
        {"a line an event",
         {text(0, K::Lyric, "First line"), text(10, K::Lyric, "\rSecond line"), text(20, K::Lyric, "\r\n")},
         {"First line@0", "Second line@0"}, ""},
        {"slash and backslash in lyric events",
         {text(0, K::Lyric, "one"), text(10, K::Lyric, "/two"), text(20, K::Lyric, "\\three"), text(30, K::Lyric, "/four")},
         {"one@0", "two@0", "three@1", "four@1"}, ""},
        {"a line end inside a syllable",
         {text(0, K::Lyric, "a\rb")}, {"a@0", "b@0"}, ""},
        {"karaoke text with headers",
         {text(0, K::Text, "@KMIDI KARAOKE FILE"), text(0, K::Text, "@V0100"), text(0, K::Text, "@TMy Song"),
          text(0, K::Text, "@TThe Singer"), text(0, K::Text, "@LENGL"), text(10, K::Text, "\\Ro"),
          text(20, K::Text, "ses "), text(30, K::Text, "red"), text(40, K::Text, "/Vio"), text(50, K::Text, "lets")},
         {"Roses red@0", "Violets@0"}, "My Song"},
        {"lyric events win over karaoke text, each word once",
         {text(0, K::Text, "@TTitle"), text(0, K::Text, "\\Word"), text(0, K::Lyric, "Word")}, {"Word@0"}, ""},
        {"plain text events without karaoke headers are no words",
         {text(0, K::Text, "Copyright 1999"), text(5, K::Text, "Track 1")}, {}, ""},
        {"empty events and bare line ends make no lines",
         {text(0, K::Lyric, ""), text(5, K::Lyric, "\r\n\r"), text(6, K::Lyric, "/"), text(7, K::Lyric, "x")},
         {"x@0"}, ""},
    };
    for (const Case& c : cases) {
        const Lyrics lyrics = readLyrics(c.texts);
        EXPECT_EQ(linesOf(lyrics), c.lines) << c.name;
        EXPECT_EQ(lyrics.title, c.title) << c.name;
    }
}

TEST(LyricsAt, TheCurrentAndNextLineAndTheSungPart) {
    using K = SongText::Kind;
    // Both "tle\r" and "\star" break the line, yet no empty line comes between them. The backslash
    // puts "star" on page 1, which is why "little" has no next line.
    const Lyrics lyrics = readLyrics({text(100, K::Lyric, "Twin"), text(200, K::Lyric, "kle\r"),
                                      text(300, K::Lyric, "lit"), text(400, K::Lyric, "tle\r"),
                                      text(500, K::Lyric, "\\star")});
    struct Case {
        MUSIC_TIME at;
        const char* current;
        const char* next;   // "" = none
        // Counts syllables of the current line alone whose start time is at or before the moment,
        // so it falls from 2 to 1 at 300 when "little" takes over.
        size_t sung;
    } cases[] = {
        {0, "Twinkle", "little", 0},     // before the first syllable: the first line, nothing sung
        {99, "Twinkle", "little", 0},
        {100, "Twinkle", "little", 1},   // from the moment the syllable begins
        {199, "Twinkle", "little", 1},
        {200, "Twinkle", "little", 2},
        {299, "Twinkle", "little", 2},   // a line stays until the next begins
        {300, "little", "", 1},          // the next line is on another page
        {500, "star", "", 1},
        {100000, "star", "", 1},         // after the last
    };
    for (const Case& c : cases) {
        const LyricsMoment m = lyricsAt(lyrics, c.at);
        // Fatal, unlike the checks below it, because they dereference the pointer.
        ASSERT_NE(m.current, nullptr) << c.at;
        EXPECT_EQ(lineText(lyrics, *m.current, 0, m.current->syllableCount), c.current) << c.at;
        EXPECT_EQ(m.next ? lineText(lyrics, *m.next, 0, m.next->syllableCount) : "", c.next) << c.at;
        EXPECT_EQ(m.sungSyllables, c.sung) << c.at;
    }
    // A song without words has no current line, so callers must test for null.
    EXPECT_EQ(lyricsAt(readLyrics({}), 0).current, nullptr);
}

// Bad input: any bytes, 100,000 events, 10,000 syllables on one line, a song damaged after its
// first words.
TEST(ReadLyrics, BadInputReadsWithoutACrashAndKeepsTheWordsBeforeTheDamage) {
    std::vector<SongText> many;
    for (int i = 0; i < 100000; ++i) {
        std::string bytes;
        // 37 is odd, so over 256 events the first byte takes every value, including controls, line
        // ends and UTF-8 lead bytes. Event 0 is 00 65 CA 2F.
        for (int b = 0; b < 4; ++b) bytes += char((i * 37 + b * 101) & 0xFF);
        many.push_back(text(MUSIC_TIME(i), SongText::Lyric, bytes));
    }
    const Lyrics noise = readLyrics(many);
    for (const LyricSyllable& s : noise.syllables) {
        // Decoding a second time must change nothing, which shows that syllables hold valid UTF-8
        // without controls.
        EXPECT_EQ(decodeSongText(s.text), s.text) << "already clean UTF-8";
        // Needs its own check, since decoding keeps CR and LF and the comparison above would let
        // them through.
        EXPECT_EQ(s.text.find_first_of("\r\n"), std::string::npos);
    }
    // Times before, inside and after the song; the results are dropped because only surviving the
    // calls matters here.
    for (MUSIC_TIME at : {-5, 0, 50000, 99999, 200000}) lyricsAt(noise, at);

    std::vector<SongText> longLine;
    for (int i = 0; i < 10000; ++i) longLine.push_back(text(MUSIC_TIME(i), SongText::Lyric, "la "));
    const Lyrics one = readLyrics(longLine);
    ASSERT_EQ(one.lines.size(), 1u);
    // Syllables start at times 0, 1, 2 and so on, so 0 to 4999 have begun: 5000 of them.
    EXPECT_EQ(lyricsAt(one, 4999).sungSyllables, 5000u);

    // A song whose track breaks after its first words: those words are kept.
    TrackBytes t;
    // The note matters as well as the words, because a damaged file with no readable note is
    // refused.
    t.event(0, {0xC0, 0}).event(0, {0xFF, 0x05, 0x03, 'O', 'n', 'e'}).event(0, {0x90, 60, 100})
        .event(96, {0x80, 60, 0}).event(0, {0xFF, 0x05, 0x03, 'T', 'w', 'o'});
    // The delta time of the event that follows; without it 0xF4 would be read as a delta, not as a
    // status.
    t.body.push_back(0);
    t.body.push_back(0xF4);   // no such status: the track is damaged here
    const Bytes file = midiFile(0, 96, {t});
    Segment segment;
    std::string error;
    RecoveryNotes notes;
    ASSERT_TRUE(parseMidiFile(file.data(), file.size(), segment, error, &notes)) << error;
    EXPECT_FALSE(notes.empty());
    EXPECT_EQ(linesOf(readLyrics(segment.texts)), std::vector<std::string>{"OneTwo@0"});
    // 96 ticks at 96 per quarter is one quarter, which is 768 in music time.
    EXPECT_EQ(segment.texts.at(1).time, 768);
}

}  // namespace
