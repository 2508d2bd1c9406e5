// Feeds arbitrary bytes to the finder's MIDI program reader: it must never read outside the
// buffer, hang or crash, and a file it rejects must leave the flags clear.
#include "finder/midi_program_reader.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> exact(data, data + size);   // exactly sized, so any overread is caught
    ProgramFlags flags{};
    bool read = readSongProgramsFromBytes(exact.data(), exact.size(), flags);
    if (!read)
        for (uint8_t f : flags)
            if (f) std::abort();
    return 0;
}
