#include "finder/song_table.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <utility>

namespace {

// A folder on the walk's current path, by device and inode, so that links into it are seen.
using FolderId = std::pair<dev_t, ino_t>;

struct DirHandle {
    DIR* dir;
    explicit DirHandle(DIR* d) : dir(d) {}
    ~DirHandle() { if (dir) closedir(dir); }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
};

// Visits one folder: full is its path on disk, relative its path below the start folder ("" for
// the start folder itself); walking holds the folders from the start folder down to this one.
void visitFolder(const std::string& full, const std::string& relative,
                 std::vector<FolderId>& walking, SongTable& table) {
    DirHandle listing(opendir(full.c_str()));
    if (!listing.dir) return;
    while (dirent* entry = readdir(listing.dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string entryRelative = relative.empty() ? name : relative + "/" + name;
        if (hasSongEnding(name)) table.push_back(SongRecord{entryRelative, {}});

        std::string entryFull = full + "/" + name;
        if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat st;
        if (stat(entryFull.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        FolderId id{st.st_dev, st.st_ino};
        bool loop = false;
        for (const FolderId& w : walking) loop = loop || w == id;
        if (loop) continue;
        walking.push_back(id);
        visitFolder(entryFull, entryRelative, walking, table);
        walking.pop_back();
    }
}

}  // namespace

bool hasSongEnding(const std::string& name) {
    if (name.size() <= 3) return false;
    const char* end = name.c_str() + name.size() - 3;
    return std::tolower(static_cast<unsigned char>(end[0])) == 'm' &&
           std::tolower(static_cast<unsigned char>(end[1])) == 'i' &&
           std::tolower(static_cast<unsigned char>(end[2])) == 'd';
}

bool walkSongFolder(const std::string& startFolder, SongTable& table, std::string& error) {
    struct stat st;
    DirHandle probe(opendir(startFolder.c_str()));
    if (!probe.dir || stat(startFolder.c_str(), &st) != 0) {
        error = startFolder + ": " + std::strerror(errno);
        return false;
    }
    std::vector<FolderId> walking{{st.st_dev, st.st_ino}};
    visitFolder(startFolder, "", walking, table);
    return true;
}

void readAllSongs(const std::string& startFolder, SongTable& table, const ReadProgress& progress) {
    std::string prefix = startFolder.empty() || startFolder.back() == '/' ? startFolder
                                                                          : startFolder + "/";
    for (size_t i = 0; i < table.size(); ++i) {
        table[i].programFlags.fill(0);
        readSongPrograms(prefix + table[i].path, table[i].programFlags);
        if (progress) progress(i + 1, table.size());
    }
}

bool songMatches(const SongRecord& song, const std::vector<int>& programs) {
    for (int p : programs)
        if (p < 0 || p >= 128 || !song.programFlags[static_cast<size_t>(p)]) return false;
    return true;
}

std::vector<size_t> filterSongs(const SongTable& table, const std::vector<int>& programs) {
    std::vector<size_t> matches;
    for (size_t i = 0; i < table.size(); ++i)
        if (songMatches(table[i], programs)) matches.push_back(i);
    return matches;
}

std::string totalMatchesText(size_t matches, size_t total) {
    return "Total Song Matches (" + std::to_string(matches) + "/" + std::to_string(total) + ")";
}
