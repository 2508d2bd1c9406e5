/*
 * Builds a list of songs and answers questions about it. walkSongFolder collects paths by name
 * alone, without opening a song; readAllSongs then fills in each record's flags and facts, and the
 * filter and text functions work from those results. filterSongs hands back positions in the
 * table, so they hold only while the table keeps its order. The walk appends, so walking twice
 * into one table lists the songs twice.
 */
#include "finder/song_table.h"

#include "finder/instrument_names.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <utility>

namespace {

// A folder on the walk's current path, by device and inode, so that links into it are seen.
using FolderId = std::pair<dev_t, ino_t>;

// Closes the listing on every way out of its scope. Copying is deleted because two owners would
// close the same DIR twice.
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
        // Tested before the entry's type, so a folder named "x.mid" gets a record and is still
        // walked.
        if (hasSongEnding(name)) table.push_back(SongRecord{entryRelative, {}, false, {}});

        std::string entryFull = full + "/" + name;
        // The listing's type spares plain files a stat. Links, and file systems that report no
        // type, need the stat below, which follows links.
        if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat st;
        if (stat(entryFull.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        FolderId id{st.st_dev, st.st_ino};
        bool loop = false;
        // Only the folders above are compared: a link to one of them would recurse without end,
        // while a link to a folder elsewhere is walked, listing its songs again under the link's
        // path.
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
    const auto endsWith = [&](const char* ending) {
        const size_t n = std::strlen(ending);
        if (name.size() < n) return false;
        // tolower is undefined for negative values, which bytes of accented names can be, hence
        // the cast. Only the name is lowered, so endings must be passed in lower case.
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != ending[i]) return false;
        return true;
    };
    return endsWith("mid") || (name.size() > 4 && endsWith(".kar"));
}

bool walkSongFolder(const std::string& startFolder, SongTable& table, std::string& error) {
    struct stat st;
    DirHandle probe(opendir(startFolder.c_str()));
    if (!probe.dir || stat(startFolder.c_str(), &st) != 0) {
        error = startFolder + ": " + std::strerror(errno);
        return false;
    }
    // The start folder's own id goes in first, so that a link back to it is caught too.
    std::vector<FolderId> walking{{st.st_dev, st.st_ino}};
    visitFolder(startFolder, "", walking, table);
    return true;
}

void readAllSongs(const std::string& startFolder, SongTable& table, const ReadProgress& progress) {
    std::string prefix = startFolder.empty() || startFolder.back() == '/' ? startFolder
                                                                          : startFolder + "/";
    for (size_t i = 0; i < table.size(); ++i) {
        SongRecord& song = table[i];
        // Cleared first, so that a second reading keeps nothing of the one before.
        song.programFlags.fill(0);
        song.facts = SongFacts();
        song.read = readSong(prefix + song.path, song.programFlags, &song.facts);
        if (progress) progress(i + 1, table.size());
    }
}

bool songMatches(const SongRecord& song, const std::vector<int>& programs) {
    // An empty list passes every song. The range test comes before the lookup, so a number outside
    // 0..127 matches no song.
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

std::string minutesAndSeconds(double seconds) {
    // Clamping keeps the rounded value within long; NaN falls through both comparisons to 0.
    // Rounding comes before the split, so 3599.6 gives "1:00:00", not "59:60".
    const long total = std::lround(std::max(0.0, std::min(seconds, 1e9)));
    char text[48];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

std::string songDetailsText(const SongRecord& song) {
    if (!song.read) return "not a MIDI file";
    const int parts = song.facts.partCount();
    return minutesAndSeconds(song.facts.seconds) + "  " + std::to_string(parts) + (parts == 1 ? " part" : " parts") +
           (song.facts.words ? "  words" : "");
}

std::string partLine(const SongFacts& facts, int channel) {
    // The mask keeps the index inside the 16 channels; index 9 is the drum channel, shown as
    // "Channel 10: Drum kit".
    const size_t c = size_t(channel) & 15;
    return "Channel " + std::to_string(c + 1) + ": " +
           (c == 9 ? std::string("Drum kit") : std::string(kInstrumentNames[facts.firstProgram[c] & 127]));
}

std::vector<std::string> partLines(const SongFacts& facts) {
    std::vector<std::string> lines;
    for (int c = 0; c < 16; ++c)
        if (facts.plays(c)) lines.push_back(partLine(facts, c));
    return lines;
}

std::string totalMatchesText(size_t matches, size_t total) {
    return "Total Song Matches (" + std::to_string(matches) + "/" + std::to_string(total) + ")";
}
