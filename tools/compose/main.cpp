// korvane-compose: writes the demo songs as Standard MIDI Files.
//   korvane-compose OUTDIR          writes every song into OUTDIR
//   korvane-compose --list          prints the songs' file names
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "tools/compose/composer.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: korvane-compose OUTDIR | --list\n");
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
        std::vector<uint8_t> bytes = serialiseMidi(midi);
        if (!writeWholeFile(folder + "/" + song.fileName, bytes.data(), bytes.size(), error)) {
            std::fprintf(stderr, "korvane-compose: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
