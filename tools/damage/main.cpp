// korvane-damage: writes damaged copies of Standard MIDI Files into a folder, for tests and soaks.
//   korvane-damage OUTDIR SONG...     writes OUTDIR/NAME-KIND.mid for every damage KIND of every SONG
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "tools/damage/song_damage.h"

// Returns 2 for wrong usage and 1 if a song was rejected or a copy could not be written. A
// rejected song is only counted and the rest still run, but a failed write stops the program at
// once.
int main(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: korvane-damage OUTDIR SONG...\n");
        return 2;
    }
    const std::string folder = argv[1];
    int written = 0, failed = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string path = argv[i];
        std::vector<uint8_t> song;
        std::vector<DamagedSong> damaged, corrupted;
        std::string error;
        // The first step to fail leaves its reason in error and the others are not run. Both sets
        // of copies are made before any is written, so a rejected song leaves no files behind.
        if (!readWholeFile(path, song, error) || !damageSong(song, damaged, error) ||
            !corruptSong(song, corrupted, error)) {
            std::fprintf(stderr, "korvane-damage: %s: %s\n", path.c_str(), error.c_str());
            ++failed;
            continue;
        }
        damaged.insert(damaged.end(), corrupted.begin(), corrupted.end());
        // Without a slash npos + 1 wraps to 0 and the whole path is kept. With OUTDIR out,
        // songs/a.mid gives out/a-cut-half.mid.
        std::string name = path.substr(path.find_last_of('/') + 1);
        if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".mid") == 0 || name.compare(name.size() - 4, 4, ".MID") == 0))
            name.resize(name.size() - 4);
        for (const DamagedSong& d : damaged) {
            const std::string out = folder + "/" + name + "-" + d.kind + ".mid";
            if (!writeWholeFile(out, d.bytes.data(), d.bytes.size(), error)) {
                std::fprintf(stderr, "korvane-damage: %s\n", error.c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("%d damaged songs written to %s\n", written, folder.c_str());
    return failed ? 1 : 0;
}
