// Feeds chosen numbers to the player's random source in tests.
#pragma once

#include <vector>

#include "player/core/random_source.h"

// While alive, randomNumber() returns the given numbers in turn (the last one repeats).
class RandomFeed {
public:
    explicit RandomFeed(std::vector<int> numbers) {
        values() = std::move(numbers);
        next() = 0;
        setRandomSource(&draw);
    }
    ~RandomFeed() { setRandomSource(nullptr); }
    RandomFeed(const RandomFeed&) = delete;
    RandomFeed& operator=(const RandomFeed&) = delete;
    // How many numbers were drawn so far.
    static size_t drawn() { return next(); }

private:
    static std::vector<int>& values() {
        static std::vector<int> v;
        return v;
    }
    static size_t& next() {
        static size_t n = 0;
        return n;
    }
    static int draw() {
        const auto& v = values();
        size_t i = next()++;
        return v.empty() ? 0 : v[i < v.size() ? i : v.size() - 1];
    }
};
