// korvane-assetgen: makes every model, texture and font picture of the player and packs them
// into the asset archive.
//
//   korvane-assetgen [--font FONT.ttf] [--dir FOLDER] [ARCHIVE.ZRC]
//   korvane-assetgen --list
//
// --dir writes each file into FOLDER together with "files.txt", the file names in archive order
// (the build packs them with zrc); ARCHIVE.ZRC packs them directly. --list prints the model file
// names. The output is the same, byte for byte, on every run.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "player/assets/archive.h"
#include "tools/assetgen/asset_set.h"

int main(int argc, char** argv) {
    std::string font = assetgen::defaultFontPath(), dir, archive;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--font" && i + 1 < argc) {
            font = argv[++i];
        } else if (a == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (a == "--list") {
            for (const std::string& n : assetgen::modelNames()) std::printf("%s\n", n.c_str());
            return 0;
        } else if (!a.empty() && a[0] != '-' && archive.empty()) {
            archive = a;
        } else {
            std::fprintf(stderr, "usage: korvane-assetgen [--font FONT.ttf] [--dir FOLDER] [ARCHIVE.ZRC]\n");
            return 2;
        }
    }
    if (archive.empty() && dir.empty()) {
        std::fprintf(stderr, "usage: korvane-assetgen [--font FONT.ttf] [--dir FOLDER] [ARCHIVE.ZRC]\n");
        return 2;
    }
    std::vector<ArchiveFile> files;
    std::string error;
    if (!assetgen::buildAssetSet(font, files, error)) {
        std::fprintf(stderr, "korvane-assetgen: %s\n", error.c_str());
        return 1;
    }
    if (!dir.empty()) {
        std::string list;
        for (const ArchiveFile& f : files) {
            list += f.name + "\n";
            if (!writeWholeFile(dir + "/" + f.name, f.data.data(), f.data.size(), error)) {
                std::fprintf(stderr, "korvane-assetgen: %s\n", error.c_str());
                return 1;
            }
        }
        if (!writeWholeFile(dir + "/files.txt", list.data(), list.size(), error)) {
            std::fprintf(stderr, "korvane-assetgen: %s\n", error.c_str());
            return 1;
        }
    }
    if (!archive.empty() && !writeArchive(archive, files, error)) {
        std::fprintf(stderr, "korvane-assetgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
