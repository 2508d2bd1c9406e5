/*
 * Converts between typed song times and seconds in both directions: parsing checks the whole text
 * by hand before strtod sees it, so signs, exponents, spaces and trailing characters are refused
 * rather than skipped or half read.
 */
#include "player/music/song_time_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal of digits with at most one point and at least one digit: "12", "12.5", ".5", "5.".
bool isPlainDecimal(const std::string& text) {
    int digits = 0, points = 0;
    for (char c : text) {
        if (isDigit(c))
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    // The digit count refuses a lone "." and the empty string.
    return digits > 0 && points <= 1;
}
}  // namespace

bool parseSongTime(const std::string& text, double& seconds, std::string& error) {
    const std::string expected = "expected seconds (95.5) or minutes:seconds (1:35.5), not '" + text + "'";
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        if (!isPlainDecimal(text)) return error = expected, false;
        // A very long run of digits passes the shape check but overflows to infinity, hence the
        // test after the conversion.
        seconds = std::strtod(text.c_str(), nullptr);
        if (!std::isfinite(seconds)) return error = expected, false;
        return true;
    }
    const std::string minutes = text.substr(0, colon), rest = text.substr(colon + 1);
    // Whole minutes, then exactly two digits of seconds (an optional fraction after them).
    const bool shaped = !minutes.empty() && minutes.find_first_not_of("0123456789") == std::string::npos &&
                        rest.size() >= 2 && isDigit(rest[0]) && isDigit(rest[1]) &&
                        (rest.size() == 2 || (rest[2] == '.' && isPlainDecimal(rest.substr(2))));
    // Nine minute digits at most, leading zeros counted, keep the result below 6e10 seconds, so
    // this path needs no finiteness test.
    if (!shaped || minutes.size() > 9) return error = expected, false;
    const double secondsPart = std::strtod(rest.c_str(), nullptr);
    if (secondsPart >= 60) {
        error = "the seconds of minutes:seconds must be below 60, not '" + text + "'";
        return false;
    }
    seconds = std::strtod(minutes.c_str(), nullptr) * 60 + secondsPart;
    return true;
}

std::string formatSongTime(double seconds) {
    // In tenths, rounded once, so that 59.96 s reads 1:00.0 rather than 0:60.0.
    const long long tenths = seconds > 0 ? std::llround(seconds * 10) : 0;
    char text[48];
    // For 95.5 s, tenths is 955: 955 / 600 = 1 minute, 95 % 60 = 35 seconds, 955 % 10 = 5, giving
    // "1:35.5".
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}
