// The song's words on the player's frames (--render-frames of the test songs with words): every
// letter of the line being sung is found where the layout puts it, drawn from its glyph's cell
// of the picture, in the sung colour once its syllable has begun and in the unsung one before;
// the next line is under it; --lyrics off hides them; songs with broken words still play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/files.h"
#include "platform/process.h"
#include "player/assets/archive.h"
#include "player/assets/bmp_format.h"
#include "player/assets/lyric_glyphs_format.h"
#include "player/music/lyrics.h"
#include "player/music/midi_file.h"
#include "player/shell/lyric_layout.h"
#include "player/shell/lyrics_view.h"
#include "tests/shell/picture_difference.h"
#include "tools/compose/midi_writer.h"

namespace fs = std::filesystem;

namespace {

using lyric_glyphs::kCell;

const std::string kBin = KORVANE_BIN_DIR;
// At 800 x 600 the line being sung is drawn at the glyph picture's own size (15 rows a height).
constexpr int kWidth = 800, kHeight = 600;
constexpr double kUnitsPerSecond = 1536;   // the test songs play at 120 beats a minute

// The player's frame of `song` at `seconds` (rendered with extra options); empty when it failed.
RgbPicture renderFrame(const std::string& song, double seconds, const std::vector<std::string>& extra = {}) {
    const std::string out = ::testing::TempDir() + "lyrics_view_" + std::to_string(::getpid());
    fs::remove_all(out);
    char at[32];
    std::snprintf(at, sizeof at, "%.3f", seconds);
    std::vector<std::string> args = {"--render-frames", out, "--fps", "10", "--size", "800x600", "--from", at, "--to", at};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(song);
    RgbPicture frame;
    SpawnResult run = spawnProgram(kBin + "/korvane", args);
    EXPECT_TRUE(run.started) << run.error;
    EXPECT_EQ(waitProgram(run.pid), 0) << song;
    EXPECT_TRUE(readPngPicture(out + "/frame-000000.png", frame)) << song;
    fs::remove_all(out);
    return frame;
}

// The glyph picture and its advances, from the archive beside the player.
struct GlyphPicture {
    BmpImage image;
    std::vector<uint8_t> advances;
    bool read() {
        FILE* stream = nullptr;
        std::vector<ArchiveEntry> entries;
        std::vector<uint8_t> bytes;
        std::string error;
        if (!openArchive(kBin + "/Korvane.ZRC", stream, entries, error)) return false;
        const bool found = findArchiveFile(stream, entries, lyric_glyphs::kPictureName, bytes);
        std::fclose(stream);
        return found && decodeBmp(bytes.data(), bytes.size(), image, error) && lyric_glyphs::readAdvances(image, advances, error);
    }
    // Channel (0 red: the glyph, 1 green: its outline) of cell pixel (x, y) from the cell's top left.
    int at(int cell, int x, int y, int channel) const {
        if (x < 0 || y < 0 || x >= kCell || y >= kCell) return 0;
        const int px = (cell % lyric_glyphs::kColumns) * kCell + x;
        const int py = image.height - 1 - ((cell / lyric_glyphs::kColumns) * kCell + y);
        return image.rgb[(size_t(py) * size_t(image.width) + size_t(px)) * 3 + size_t(channel)];
    }
    // The least (or most) of a channel over the 3 x 3 pixels around (x, y).
    int around(int cell, int x, int y, int channel, bool least) const {
        int value = least ? 255 : 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                value = least ? std::min(value, at(cell, x + dx, y + dy, channel)) : std::max(value, at(cell, x + dx, y + dy, channel));
        return value;
    }
};

bool near(const RgbPicture& frame, int x, int y, const float (&rgb)[3]) {
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return false;
    const uint8_t* p = &frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3];
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - int(std::lround(rgb[c] * 255))) > 40) return false;
    return true;
}

bool dark(const RgbPicture& frame, int x, int y) {
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return false;
    const uint8_t* p = &frame.rgb[(size_t(y) * size_t(frame.width) + size_t(x)) * 3];
    return p[0] < 70 && p[1] < 70 && p[2] < 70;
}

// What the frame should show: the song's words at a time.
struct Expected {
    Lyrics words;
    LyricsMoment moment;
};

Expected wordsOf(const std::string& song, double seconds) {
    Expected e;
    Segment segment;
    std::string error;
    EXPECT_TRUE(loadMidiFile(song, segment, error)) << error;
    e.words = readLyrics(segment.texts);
    e.moment = lyricsAt(e.words, MUSIC_TIME(seconds * kUnitsPerSecond));
    return e;
}

// Checks every letter of a line in the frame (laid out at `scale`, its top `below` pixels under
// the line being sung's): the pixels deep inside its glyph in the sung colour up to glyph `sung`
// and the unsung one after it, those inside its outline but clear of the glyph dark. Returns the
// letters found wrong (empty when all are right).
std::string wrongLetters(const RgbPicture& frame, const GlyphPicture& glyphs, const Lyrics& words, const LyricLine& line,
                         float scale, float below, size_t sungSyllables, const float (&sungColour)[3],
                         const float (&unsungColour)[3]) {
    const LyricsArea area = below == 0 ? currentLineArea(kWidth, kHeight) : nextLineArea(kWidth, kHeight);
    const LyricLayout layout = layOutLyricLine(words, line, glyphs.advances, area.width, area.height, scale);
    EXPECT_FLOAT_EQ(layout.scale, scale);
    const float left = std::round(area.left + area.width / 2), top = std::round(area.top) + below;
    const uint32_t sung = layout.glyphsOfSyllables(sungSyllables);
    std::string wrong;
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
        const PlacedGlyph& g = layout.glyphs[i];
        const float (&colour)[3] = i < sung ? sungColour : unsungColour;
        long ink = 0, inkRight = 0, ring = 0, ringRight = 0;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                const int fx = int(std::floor(left + g.x + (float(x) + 0.5f) * scale));
                const int fy = int(std::floor(top + g.y + (float(y) + 0.5f) * scale));
                if (glyphs.around(g.cell, x, y, 0, true) >= 250) {
                    ++ink;
                    inkRight += near(frame, fx, fy, colour) || near(frame, fx + 1, fy, colour);
                } else if (glyphs.around(g.cell, x, y, 0, false) == 0 && glyphs.around(g.cell, x, y, 1, true) >= 250) {
                    ++ring;
                    ringRight += dark(frame, fx, fy);
                }
            }
        if (inkRight < ink * 9 / 10 || ringRight < ring * 9 / 10)
            wrong += std::to_string(i) + "(cell " + std::to_string(g.cell) + ": ink " + std::to_string(inkRight) + "/" +
                     std::to_string(ink) + ", outline " + std::to_string(ringRight) + "/" + std::to_string(ring) + ") ";
    }
    return wrong;
}

// Pixels of a colour in the space of the line being sung.
long pixelsNear(const RgbPicture& frame, const float (&rgb)[3]) {
    const LyricsArea area = currentLineArea(kWidth, kHeight);
    long n = 0;
    for (int y = int(area.top); y < int(area.top + area.height); ++y)
        for (int x = int(area.left); x < int(area.left + area.width); ++x) n += near(frame, x, y, rgb);
    return n;
}

TEST(LyricsView, EveryLetterOfTheLineSungIsOnTheFrameInTheColourOfItsSyllable) {
    GlyphPicture glyphs;
    ASSERT_TRUE(glyphs.read());
    const struct {
        const char* song;
        double seconds;
        const char* what;
    } cases[] = {
        {"test_lyrics.mid", 2.0, "Cyrillic lyric events, mid-line"},
        // "над " begins at 12/7 beats = 0.857 s + ... = 1.714 s: unsung just before, sung just after.
        {"test_lyrics.mid", 1.60, "before a syllable's time"},
        {"test_lyrics.mid", 1.85, "after a syllable's time"},
        {"test_lyrics.mid", 9.0, "after a page break"},
        {"test_karaoke.kar", 5.0, "Windows-1252 karaoke text with accents"},
    };
    for (const auto& c : cases) {
        const std::string song = kBin + "/" + c.song;
        const Expected e = wordsOf(song, c.seconds);
        ASSERT_NE(e.moment.current, nullptr) << c.what;
        const RgbPicture frame = renderFrame(song, c.seconds);
        ASSERT_EQ(frame.width, kWidth) << c.what;
        const float scale = lyricLineScale(kHeight);
        EXPECT_EQ(wrongLetters(frame, glyphs, e.words, *e.moment.current, scale, 0, e.moment.sungSyllables, kSungColour,
                               kUnsungColour),
                  "")
            << c.what << ": " << lineText(e.words, *e.moment.current, 0, SIZE_MAX) << ", " << e.moment.sungSyllables << " sung";
        if (e.moment.next != nullptr) {
            EXPECT_EQ(wrongLetters(frame, glyphs, e.words, *e.moment.next, scale * kNextLineScale, float(kCell) * scale, 0,
                                   kNextLineColour, kNextLineColour),
                      "")
                << c.what << ": the next line";
        }
    }
    // The syllable that began between the two frames changed colour (the check above found every
    // letter in its colour at both times).
    EXPECT_EQ(wordsOf(kBin + "/test_lyrics.mid", 1.85).moment.sungSyllables,
              wordsOf(kBin + "/test_lyrics.mid", 1.60).moment.sungSyllables + 1);
}

TEST(LyricsView, LyricsOffShowsNoWords) {
    GlyphPicture glyphs;
    ASSERT_TRUE(glyphs.read());
    const std::string song = kBin + "/test_karaoke.kar";
    const Expected e = wordsOf(song, 5.0);
    ASSERT_NE(e.moment.current, nullptr);
    const RgbPicture hidden = renderFrame(song, 5.0, {"--lyrics", "off"});
    const std::string wrong = wrongLetters(hidden, glyphs, e.words, *e.moment.current, lyricLineScale(kHeight), 0,
                                           e.moment.sungSyllables, kSungColour, kUnsungColour);
    // Every letter of "Où la rivière chante ça" is missing.
    long missing = 0;
    for (size_t at = wrong.find("(cell"); at != std::string::npos; at = wrong.find("(cell", at + 1)) ++missing;
    EXPECT_EQ(missing, 19) << wrong;
    EXPECT_LT(pixelsNear(hidden, kSungColour), 20) << "the stage has a few such pixels of its own";
}

// Songs whose words are broken play to their frames: bytes that are no text, empty events, a
// line of 10,000 syllables, words before the first note and after the last, and a song cut off in
// the middle of its words, which keeps and shows the words read before the cut.
TEST(LyricsView, BrokenWordsPlayWithoutACrashAndACutSongKeepsItsFirstWords) {
    MidiSong midi;
    midi.tracks.resize(2);
    midi.tracks[0].tempo(0, 120);
    midi.tracks[1].programChange(0, 0, 0);
    for (uint32_t beat = 2; beat < 10; ++beat) midi.tracks[1].note(beat * 480, 400, 0, 60, 100);
    MidiTrack& words = midi.tracks[1];
    words.metaText(0, 0x05, "\\before the first note\r");
    words.metaText(240, 0x05, std::string("\xFF\xFE\x00\x01\xC3\x28\x1B", 7));
    words.metaText(480, 0x05, "");
    for (uint32_t i = 0; i < 10000; ++i) words.metaText(960 + i / 10, 0x05, "la ");
    words.metaText(2400, 0x05, "\r/sung\r");
    words.metaText(20000, 0x05, "after the last note");
    const std::vector<uint8_t> bytes = serialiseMidi(midi);
    const std::string dir = ::testing::TempDir() + "lyrics_broken_" + std::to_string(::getpid());
    fs::create_directories(dir);
    std::string error;
    ASSERT_TRUE(writeWholeFile(dir + "/broken.mid", bytes.data(), bytes.size(), error)) << error;
    // Cut in the middle of the 10,000 syllables.
    ASSERT_TRUE(writeWholeFile(dir + "/cut.mid", bytes.data(), bytes.size() / 2, error)) << error;
    for (double seconds : {0.1, 1.2, 5.0, 12.0}) {
        const RgbPicture frame = renderFrame(dir + "/broken.mid", seconds);
        EXPECT_EQ(frame.width, kWidth) << seconds;
    }
    // Thousands of syllables shrink to small letters: the words are there where the frame differs
    // from the same frame without them.
    const RgbPicture cut = renderFrame(dir + "/cut.mid", 1.2);
    const RgbPicture bare = renderFrame(dir + "/cut.mid", 1.2, {"--lyrics", "off"});
    const LyricsArea area = currentLineArea(kWidth, kHeight);
    long changed = 0;
    for (int y = int(area.top); y < int(area.top + area.height); ++y)
        for (int x = int(area.left); x < int(area.left + area.width); ++x) changed += cut.pixelDifference(bare, x, y) > 30;
    EXPECT_GT(changed, 5000) << "the words read before the cut";
    fs::remove_all(dir);
}

}  // namespace
