// Song times as written on the command line: seconds or minutes:seconds, and back to text.
#include "player/music/song_time_text.h"

#include <gtest/gtest.h>

// The sign of a row's seconds decides whether the parse must succeed, so 0 counts as accepted and
// a refused form needs a negative number.
TEST(SongTimeText, SecondsAndMinutesSecondsAreReadAndBadFormsRefused) {
    struct Case {
        const char* text;
        double seconds;      // negative: refused
        const char* error;   // the refusal's message when not the usual one
    };
    // Only the front of the message: the refused text and a closing quote are added at the
    // comparison.
    const std::string usual = "expected seconds (95.5) or minutes:seconds (1:35.5), not '";
    // Minutes have no upper bound (90:00 is 90 * 60 = 5400), but the seconds after a colon need
    // two digits, so 0:07 is read and 1:5 refused.
    const Case cases[] = {
        {"95.5", 95.5, ""},     {"95", 95, ""},         {"0", 0, ""},          {".5", 0.5, ""},
        {"1:35.5", 95.5, ""},   {"1:35", 95, ""},       {"0:07", 7, ""},       {"12:00.25", 720.25, ""},
        {"90:00", 5400, ""},    {"0:59.999", 59.999, ""},
        {"1:75", -1, "the seconds of minutes:seconds must be below 60, not '1:75'"},
        {"1:60", -1, "the seconds of minutes:seconds must be below 60, not '1:60'"},
        {"-3", -1, ""},         {"abc", -1, ""},        {"1:2:3", -1, ""},     {"", -1, ""},
        {"1:5", -1, ""},        {":30", -1, ""},        {"1:", -1, ""},        {"1.5:30", -1, ""},
        {"1:30x", -1, ""},      {"1e3", -1, ""},        {"1..2", -1, ""},      {".", -1, ""},
        {" 5", -1, ""},         {"1:-30", -1, ""},      {"1:35.", -1, ""},     {"inf", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -7, so a parse that succeeds without storing a result is caught.
        double seconds = -7;
        std::string error;
        const bool ok = parseSongTime(c.text, seconds, error);
        EXPECT_EQ(ok, c.seconds >= 0) << error;
        if (ok) {
            EXPECT_DOUBLE_EQ(seconds, c.seconds);
            continue;
        }
        EXPECT_EQ(error, *c.error ? std::string(c.error) : usual + c.text + "'");
    }
}

TEST(SongTimeText, WrittenAsMinutesAndSeconds) {
    struct Case { double seconds; const char* text; };
    // Rounding to a tenth comes before the split: 59.96 becomes 60.0 and carries into 1:00.0, not
    // 0:60.0. Hours stay in the minutes, and negative times show as zero.
    const Case cases[] = {{0, "0:00.0"}, {95.5, "1:35.5"}, {59.96, "1:00.0"}, {3600, "60:00.0"}, {-2, "0:00.0"}};
    for (const Case& c : cases) EXPECT_EQ(formatSongTime(c.seconds), c.text) << c.seconds;
}
