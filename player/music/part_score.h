// How a part played along went against the song's own notes of that part: each keyboard note-on is
// matched with a song note of the same key and pass within a window (100 ms), the nearest pairs
// first, each note of either side in one pair at most. Song notes left unmatched were missed;
// keyboard notes left unmatched are extra. A pass is a stretch of the song played straight on: a
// passage played again after a jump back (or a loop's wrap) is a pass of its own, its song notes
// counted again and met only by what was played in it.
#pragma once

#include <string>
#include <vector>

// A note-on: its time in seconds of the song and its key.
struct PartNote {
    double seconds = 0;
    int key = 0;
    int pass = 0;
};

// The window within which a keyboard note hits a song note.
constexpr double kPartHitWindowSeconds = 0.1;

struct PartScore {
    int played = 0;          // keyboard note-ons
    int hit = 0;             // song notes matched
    int missed = 0;          // song notes not matched
    int extra = 0;           // keyboard notes not matched
    double medianErrorMs = 0;   // median of (keyboard − song) over the pairs: positive is late; 0 without pairs
};

// Matches keyboard against song.
PartScore scorePart(const std::vector<PartNote>& song, const std::vector<PartNote>& keyboard,
                    double window = kPartHitWindowSeconds);
// "part on channel N: P notes played; H of S notes of the song hit, M missed; E extra; median
// timing error +T ms (late)" ("early" when negative, "on time" when it rounds to 0; "no notes hit"
// instead of the median).
std::string describePartScore(const PartScore& score, int channel);
