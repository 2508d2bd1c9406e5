/*
 * Builds three songs in memory and returns them with their file names; writing them out is left to
 * the caller. withConductor starts each song with the resolution and a first track for tempo and
 * time signature, and each builder then puts all its channels into one second track. Times are in
 * ticks, 480 to the quarter note.
 */
#include "tools/compose/stress_songs.h"

namespace {
constexpr uint32_t kQuarter = 480;
constexpr int kDrumChannel = 9;

MidiSong withConductor(double beatsPerMinute) {
    MidiSong song;
    song.ticksPerQuarter = kQuarter;
    MidiTrack conductor;
    conductor.trackName("stress");
    conductor.tempo(0, beatsPerMinute);
    conductor.timeSignature(0, 4, 2);
    song.tracks.push_back(conductor);
    return song;
}

// Every melodic channel steps through the 128 programs, one a beat, starting at a different one,
// for 128 beats; the kit keeps a plain beat under it.
MidiSong allPrograms() {
    MidiSong song = withConductor(160);
    MidiTrack track;
    track.trackName("every program");
    int melodic = 0;
    for (int channel = 0; channel < 16; ++channel) {
        if (channel == kDrumChannel) continue;
        for (int beat = 0; beat < 128; ++beat) {
            const uint32_t tick = uint32_t(beat) * kQuarter;
            // Starts lie 9 programs apart, the last of the 15 at 14 * 9 = 126, so no two melodic
            // channels share a program within a beat.
            track.programChange(tick, channel, (beat + melodic * 9) % 128);
            // Keys stay within 36 to 95, and the note ends 40 ticks before the next beat's program
            // change.
            track.note(tick, kQuarter - 40, channel, 36 + (beat * 7 + melodic * 5) % 60, 70 + channel);
        }
        // Counts melodic channels only, so channel 10 has index 9 and starts at program 81.
        ++melodic;
    }
    for (int beat = 0; beat < 128; ++beat) track.note(uint32_t(beat) * kQuarter, kQuarter / 4, kDrumChannel, beat % 2 ? 38 : 36, 100);
    song.tracks.push_back(track);
    return song;
}

// 300 patch changes between two trumpet programs on one channel, a note after each.
MidiSong manyPatches() {
    MidiSong song = withConductor(240);
    MidiTrack track;
    track.trackName("300 patches");
    for (int i = 0; i < 300; ++i) {
        const uint32_t tick = uint32_t(i) * (kQuarter / 2);
        track.programChange(tick, 0, i % 2 ? 56 : 59);
        // Struck one tick after the program change, so the order of the two doesn't hang on how
        // events at the same tick are sorted.
        track.note(tick + 1, kQuarter / 4, 0, 60 + i % 24, 90);
    }
    song.tracks.push_back(track);
    return song;
}

// Four-note chords in sixteenths on every channel at 300 beats per minute, for 64 bars.
MidiSong denseChords() {
    MidiSong song = withConductor(300);
    MidiTrack track;
    track.trackName("dense chords");
    const int programs[16] = {0, 24, 33, 40, 48, 52, 56, 57, 65, 73, 9, 0, 12, 46, 21, 105};
    for (int channel = 0; channel < 16; ++channel) track.programChange(0, channel, programs[channel]);
    const uint32_t sixteenth = kQuarter / 4;
    for (uint32_t step = 0; step < 64 * 16; ++step) {
        // The first step waits until tick 10, after the program changes at tick 0.
        const uint32_t tick = 10 + step * sixteenth;
        for (int channel = 0; channel < 16; ++channel) {
            if (channel == kDrumChannel) {
                track.note(tick, sixteenth, channel, 35 + int(step % 47), 110);
                continue;
            }
            // The root climbs a semitone each bar and wraps after 36, so with the octave on top
            // the highest key is 75 + 12 = 87.
            const int root = 40 + int((step / 16 + uint32_t(channel) * 3) % 36);
            for (int voice : {0, 4, 7, 12}) track.note(tick, sixteenth - 10, channel, root + voice, 80);
        }
    }
    song.tracks.push_back(track);
    return song;
}
}  // namespace

std::vector<StressSong> stressSongs() {
    return {{"stress_all_programs.mid", allPrograms()},
            {"stress_300_patches.mid", manyPatches()},
            {"stress_dense_300bpm.mid", denseChords()}};
}
