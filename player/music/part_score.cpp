/*
 * Pairs keyboard notes with song notes one to one, nearest in time first, then reduces the pairs
 * to counts and a median timing error. The second function turns that result into one line of
 * text. Notes can pair only when key and pass agree.
 */
#include "player/music/part_score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

PartScore scorePart(const std::vector<PartNote>& song, const std::vector<PartNote>& keyboard, double window) {
    // Every pair within the window, nearest first (ties: the earlier song note, then the earlier
    // keyboard note, so that the result does not depend on the input's order).
    struct Pair {
        double distance;
        double songSeconds, keyboardSeconds;
        size_t s, k;
    };
    std::vector<Pair> pairs;
    for (size_t s = 0; s < song.size(); ++s)
        for (size_t k = 0; k < keyboard.size(); ++k) {
            const double d = std::abs(keyboard[k].seconds - song[s].seconds);
            // The small margin keeps a note exactly at the window's edge from being lost to
            // rounding.
            if (keyboard[k].key == song[s].key && keyboard[k].pass == song[s].pass && d <= window + 1e-9)
                pairs.push_back({d, song[s].seconds, keyboard[k].seconds, s, k});
        }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        return std::tie(a.distance, a.songSeconds, a.keyboardSeconds) < std::tie(b.distance, b.songSeconds, b.keyboardSeconds);
    });
    std::vector<bool> songUsed(song.size()), keyboardUsed(keyboard.size());
    std::vector<double> errors;
    // Greedy: with song notes at 1.0 and 1.2 s and one key press at 1.15 s, the 0.05 s pair wins
    // and the note at 1.0 is missed.
    for (const Pair& p : pairs) {
        if (songUsed[p.s] || keyboardUsed[p.k]) continue;
        songUsed[p.s] = keyboardUsed[p.k] = true;
        // Signed, in milliseconds: negative is early, positive late.
        errors.push_back((p.keyboardSeconds - p.songSeconds) * 1000.0);
    }
    PartScore score;
    score.played = int(keyboard.size());
    score.hit = int(errors.size());
    score.missed = int(song.size()) - score.hit;
    score.extra = score.played - score.hit;
    if (!errors.empty()) {
        std::sort(errors.begin(), errors.end());
        const size_t middle = errors.size() / 2;
        // An even count averages the middle two: -20 and 10 give -5.
        score.medianErrorMs = errors.size() % 2 ? errors[middle] : (errors[middle - 1] + errors[middle]) / 2;
    }
    return score;
}

std::string describePartScore(const PartScore& score, int channel) {
    char text[256];
    int n = std::snprintf(text, sizeof text, "part on channel %d: %d notes played; %d of %d notes of the song hit, %d missed; %d extra; ",
                          channel, score.played, score.hit, score.hit + score.missed, score.missed, score.extra);
    // The first part always fits in the buffer, so n is a valid offset. Without hits there is no
    // median to report; an error of 0.4 ms prints as +0 and reads as on time.
    if (score.hit == 0)
        std::snprintf(text + n, sizeof text - size_t(n), "no notes hit");
    else
        std::snprintf(text + n, sizeof text - size_t(n), "median timing error %+.0f ms (%s)", score.medianErrorMs,
                      score.medianErrorMs <= -0.5 ? "early" : score.medianErrorMs >= 0.5 ? "late" : "on time");
    return text;
}
