// When the mallets and sticks of the pitched percussion meet their bars, bells and heads,
// measured against the time each note sounds in the song: a note's strike (the mallet at the
// bottom of its swing) comes with the note's own time, within one 5 ms tick, for every family.
// Prints the figures, also as frames of a 25 frames-per-second render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "player/instruments/percussion/mallets.h"
#include "player/instruments/percussion/tubular_bells.h"
#include "player/instruments/percussion/world_drums.h"
#include "player/music/band_state.h"
#include "player/music/music_engine.h"
#include "tests/instruments/instrument_songs.h"

namespace {
constexpr double kMsPerUnit = 500.0 / 768.0;   // at 120 beats per minute
constexpr double kFrameMs = 40.0;              // 25 frames per second
// One 5 ms tick of music time at 120 beats per minute, and a unit for the notes between units.
constexpr double kTickUnits = 7.68 + 1.0;

struct Family {
    const char* name;
    int channel;
    int program;
    std::function<float(int row)> displacement;   // of instance 0
    std::function<int(int note)> row;
};

TEST_F(InstrumentRun, MalletsAndSticksMeetTheirBarsWithTheSound) {
    resetMalletBars();
    resetTubularBells();
    resetWorldDrums();
    auto pitchClass = [](int note) { return (note + 3) % 12; };
    auto drum = [](int d) { return [d](int row) { return worldDrumMotion[d][0].displacement[row].load(); }; };
    const std::vector<Family> families = {
        {"mallets", 0, 13, [](int row) { return malletBars[0].displacement[row].load(); }, [](int n) { return n - 21; }},
        {"tubular bells", 1, 14, [](int row) { return tubularBellsMotion[0].displacement[row].load(); }, pitchClass},
        {"timpani", 2, 47, drum(kTimpaniDrum), pitchClass},
        {"taiko", 3, 116, drum(kTaikoDrum), pitchClass},
        {"steel drum", 4, 114, drum(kSteelDrumDrum), pitchClass},
        {"agogo", 5, 113, drum(kAgogoDrum), pitchClass},
    };
    // Eight notes per family on eight different rows, at uneven times, loud and soft.
    std::vector<std::pair<int, int>> programs;
    std::vector<SongNote> notes;
    for (const Family& f : families) {
        programs.push_back({f.channel, f.program});
        for (int k = 0; k < 8; ++k)
            notes.push_back({uint32_t(960 + 173 * k + 37 * f.channel), 120, f.channel, 60 + k, 20 + 13 * k});
    }
    play(songOf(programs, notes));
    const int32_t start = playStartTime.load();

    // Strike times: the tick on which a row's displacement jumps up.
    std::vector<std::vector<float>> before(families.size(), std::vector<float>(88, 0.0f));
    std::vector<std::vector<int32_t>> struckAt(families.size(), std::vector<int32_t>(88, -1));
    for (int t = 0; t < 1400; ++t) {
        harness->tick();
        for (size_t f = 0; f < families.size(); ++f)
            for (int k = 0; k < 8; ++k) {
                const int row = families[f].row(60 + k);
                const float now = families[f].displacement(row);
                if (now > before[f][row] && struckAt[f][row] < 0) struckAt[f][row] = BandHarness::musicTime();
                before[f][row] = now;
            }
    }

    for (size_t f = 0; f < families.size(); ++f) {
        double earliest = 1e9, latest = -1e9;
        int framesMin = 1000, framesMax = -1000;
        for (int k = 0; k < 8; ++k) {
            const int row = families[f].row(60 + k);
            ASSERT_GE(struckAt[f][row], 0) << families[f].name << " note " << 60 + k << " never struck";
            const double noteUnits = start + (960 + 173 * k + 37 * families[f].channel) * 768.0 / 480.0;
            const double leadOfStrike = noteUnits - struckAt[f][row];
            // The strike comes on the first tick at or after the note's time.
            EXPECT_LE(leadOfStrike, 0.0) << families[f].name << " note " << 60 + k;
            EXPECT_GT(leadOfStrike, -kTickUnits) << families[f].name << " note " << 60 + k;
            const double ms = leadOfStrike * kMsPerUnit;
            earliest = std::min(earliest, ms);
            latest = std::max(latest, ms);
            // Frames of a 25 fps render counted from the song's start: the one nearest the contact
            // and the one nearest the sound.
            const int soundFrame = int(std::lround((noteUnits - start) * kMsPerUnit / kFrameMs));
            const int contactFrame = int(std::lround((struckAt[f][row] - start) * kMsPerUnit / kFrameMs));
            framesMin = std::min(framesMin, soundFrame - contactFrame);
            framesMax = std::max(framesMax, soundFrame - contactFrame);
        }
        // At most one tick late, so a 25 fps render shows the contact in the frame nearest the
        // note or, when the note falls just before a frame's midpoint, in the next one.
        EXPECT_GE(framesMin, -1) << families[f].name;
        EXPECT_LE(framesMax, 0) << families[f].name;
        std::printf("%-13s contact %.1f to %.1f ms after the note's time; %d to %d frames apart at 25 fps\n",
                    families[f].name, -latest, -earliest, framesMin, framesMax);
    }
    resetMalletBars();
    resetTubularBells();
    resetWorldDrums();
}

}  // namespace
