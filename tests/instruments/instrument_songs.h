// Small songs and set-ups shared by the instrument tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "player/core/tick.h"
#include "player/music/performance.h"
#include "player/instruments/instrument_hooks.h"
#include "tests/core/band_harness.h"
#include "tools/compose/midi_writer.h"

// One note of a test song, in ticks of 480 per quarter.
struct SongNote {
    uint32_t tick;
    uint32_t length;
    int channel;
    int note;
    int velocity;
};

// 120 beats per minute, 480 ticks per quarter; every channel in `programs` gets its program at
// tick 0 (channel 9 is the drum kit whatever its program), then the notes play.
inline MidiSong songOf(const std::vector<std::pair<int, int>>& programs, const std::vector<SongNote>& notes) {
    MidiSong song;
    song.ticksPerQuarter = 480;
    MidiTrack conductor;
    conductor.tempo(0, 120.0);
    conductor.timeSignature(0, 4, 2);
    song.tracks.push_back(conductor);
    MidiTrack track;
    for (auto [channel, program] : programs) track.programChange(0, channel, program);
    for (const SongNote& n : notes) track.note(n.tick, n.length, n.channel, n.note, n.velocity);
    song.tracks.push_back(track);
    return song;
}

// A deterministic band with the real instrument hooks installed.
class InstrumentRun : public ::testing::Test {
protected:
    void SetUp() override {
        bandHooks = BandHooks{};
        installInstrumentHooks();
        harness = std::make_unique<BandHarness>();
    }
    void TearDown() override {
        harness.reset();
        bandHooks = BandHooks{};
    }
    // Loads the song and plays through the opening fade.
    void play(const MidiSong& song) {
        ASSERT_TRUE(harness->loadSong(song)) << harness->error();
        ASSERT_GE(harness->playFromStart(), 0);
    }
    std::unique_ptr<BandHarness> harness;
};

// Runs `ticks` ticks of the band on a worker thread while this thread calls read() (what some
// draws read) over and over: at least once, and once more after the band is done. Returns the
// number of reads during the run and adds every read's value to seen. For the sanitizer runs.
template <class Read>
int playBesideReads(BandHarness& harness, int ticks, Read&& read, float& seen) {
    // The band hands over every 10 ticks and goes on after one more read, so the reads overlap
    // the updates however the two threads are scheduled.
    std::atomic<int> reads{0};
    std::atomic<bool> done{false};
    std::thread band([&] {
        for (int t = 0; t < ticks; t += 10) {
            harness.ticks(std::min(10, ticks - t));
            const int before = reads.load();
            while (reads.load() == before) std::this_thread::yield();
        }
        done = true;
    });
    do {
        seen += read();
        ++reads;
    } while (!done.load());
    band.join();
    seen += read();
    return reads.load();
}
