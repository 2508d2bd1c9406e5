// Song times as people write them: plain seconds ("95.5") or minutes and seconds ("1:35.5").
#pragma once

#include <string>

// Parses a song time: seconds as a non-negative decimal ("95", "95.5"), or minutes, a colon and
// two digits of seconds below 60 with an optional fraction ("1:35", "1:35.5", "0:07"). False with
// a message naming the text for anything else (a sign, letters, "1:75", "1:2:3", nothing).
bool parseSongTime(const std::string& text, double& seconds, std::string& error);
// Writes seconds as m:ss.t ("1:35.5"); negative times as 0:00.0.
std::string formatSongTime(double seconds);
