// korvane-compose: writes the demo songs as Standard MIDI Files.
//   korvane-compose OUTDIR          writes every song into OUTDIR
//   korvane-compose --list          prints the songs' file names
//   korvane-compose --stress OUTDIR writes the stress songs of the soak run into OUTDIR
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "tools/compose/composer.h"
#include "tools/compose/stress_songs.h"

namespace {
bool writeSong(const std::string& path, const MidiSong& midi) {
    std::vector<uint8_t> bytes = serialiseMidi(midi);
    std::string error;
    if (writeWholeFile(path, bytes.data(), bytes.size(), error)) return true;
    std::fprintf(stderr, "korvane-compose: %s\n", error.c_str());
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--stress") == 0) {
        for (const StressSong& song : stressSongs())
            if (!writeSong(std::string(argv[2]) + "/" + song.fileName, song.midi)) return 1;
        return 0;
    }
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: korvane-compose OUTDIR | --list | --stress OUTDIR\n");
        return 2;
    }
    const std::vector<Song> songs = allSongs();
    if (std::strcmp(argv[1], "--list") == 0) {
        for (const Song& song : songs) std::printf("%s\n", song.fileName.c_str());
        return 0;
    }
    const std::string folder = argv[1];
    for (const Song& song : songs) {
        MidiSong midi;
        std::string error;
        if (!arrangeSong(song, midi, error)) {
            std::fprintf(stderr, "korvane-compose: %s\n", error.c_str());
            return 1;
        }
        if (!writeSong(folder + "/" + song.fileName, midi)) return 1;
    }
    return 0;
}
