// Stress songs for the soak run: files that push the band to its limits rather than sound well.
#pragma once

#include <string>
#include <vector>

#include "tools/compose/midi_writer.h"

struct StressSong {
    std::string fileName;
    MidiSong midi;
};

// "stress_all_programs.mid": 15 melodic channels and the kit, each melodic channel taking the next
// program on every beat so that all 128 programs come and go, with a note on every beat;
// "stress_300_patches.mid": 300 patch changes to one kind on one channel, each followed by a note
// (one more than the instances a kind can hold);
// "stress_dense_300bpm.mid": four-note chords in sixteenths on all 16 channels at 300 beats per
// minute.
std::vector<StressSong> stressSongs();
