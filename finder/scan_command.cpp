/*
 * Turns script arguments into a folder, a list of programs and two flags, then walks, reads,
 * filters and prints in one pass over a local table. isScanCommand only decides whether this mode
 * applies; runScanCommand does the checking, so --programs alone enters the mode and then ends
 * with status 2 for want of a folder. Matches travel as indexes into the table, and the filters
 * shrink that index list, not the table.
 */
#include "finder/scan_command.h"

#include "finder/instrument_names.h"
#include "finder/song_table.h"

#include <algorithm>
#include <ostream>

namespace {

constexpr const char* kUsage =
    "usage: lumasift [FOLDER]          the search and launch dialog for FOLDER\n"
    "       lumasift --scan DIR [--with PROGRAM]... [--programs] [--words]\n"
    "  PROGRAM is a General MIDI program number 0..127 or its name, e.g. \"Trumpet\"\n"
    "  --words lists only the songs with words (lyric events or karaoke text)\n";

}  // namespace

bool isScanCommand(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--scan" || a == "--programs" || a == "--with" || a == "--words" || a == "--help") return true;
    return false;
}

int runScanCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string folder;
    bool haveFolder = false;
    bool listPrograms = false;
    bool wordsOnly = false;
    std::vector<int> programs;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") { out << kUsage; return 0; }
        if (a == "--programs") { listPrograms = true; continue; }
        if (a == "--words") { wordsOnly = true; continue; }
        // A flag that ends the argument list has no value to take, so it falls through to the
        // unexpected-argument error below. A repeated --scan replaces the folder, while repeated
        // --with values add up.
        if ((a == "--scan" || a == "--with") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (a == "--scan") { folder = value; haveFolder = true; continue; }
            int program = programFromText(value);
            if (program < 0) {
                err << "lumasift: \"" << value << "\" is not a General MIDI program (0..127 or a name)\n";
                return 2;
            }
            programs.push_back(program);
            continue;
        }
        err << "lumasift: unexpected argument \"" << a << "\"\n" << kUsage;
        return 2;
    }
    if (!haveFolder) { err << "lumasift: --scan DIR is missing\n" << kUsage; return 2; }

    SongTable table;
    std::string error;
    if (!walkSongFolder(folder, table, error)) {
        err << "lumasift: cannot read the folder " << error << "\n";
        return 1;
    }
    // Must come before both filters: the programs and words they test are known once the songs are
    // read.
    readAllSongs(folder, table);
    std::vector<size_t> matches = filterSongs(table, programs);
    if (wordsOnly)
        matches.erase(std::remove_if(matches.begin(), matches.end(), [&](size_t i) { return !table[i].facts.words; }),
                      matches.end());
    for (size_t i : matches) {
        out << table[i].path;
        if (listPrograms) {
            out << ":";
            for (size_t p = 0; p < 128; ++p)
                if (table[i].programFlags[p]) out << " " << p;
        }
        out << "\n";
    }
    // Counted after --words, so the first number equals the songs printed; the second stays the
    // whole table.
    out << totalMatchesText(matches.size(), table.size()) << "\n";
    return 0;
}
