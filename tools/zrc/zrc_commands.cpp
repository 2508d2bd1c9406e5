/*
 * Packs, lists, extracts, describes and verifies ZRC archives from the command line. runZrc picks
 * a command by its first word and hands it the remaining words; the command checks their number,
 * does its work through the archive, BMP and MS3D readers, and returns an exit code. Results go to
 * out, errors and warnings to err. Commands that read an archive go through open, which leaves the
 * stream and the directory together in an OpenedArchive, and info and verify share describe to
 * parse models and pictures.
 */
#include "tools/zrc/zrc_commands.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <memory>
#include <sstream>

#include "platform/files.h"
#include "player/assets/archive.h"
#include "player/assets/bmp_format.h"
#include "player/assets/ms3d_format.h"

namespace {

constexpr int kDone = 0;
// The command line was well formed, but the work failed or verify found a problem.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kUsageText =
    "usage: zrc pack OUT.ZRC FILE...\n"
    "       zrc list ARCHIVE\n"
    "       zrc extract ARCHIVE NAME [-o FILE]\n"
    "       zrc info FILE | ARCHIVE:NAME\n"
    "       zrc verify ARCHIVE\n";

using StreamPtr = std::unique_ptr<FILE, int (*)(FILE*)>;

// Owns the stream, so the file is closed on every way out of a command. The deleter is a plain
// function pointer and has to be named here, as unique_ptr can't default-construct with one.
struct OpenedArchive {
    StreamPtr stream{nullptr, &std::fclose};
    std::vector<ArchiveEntry> entries;
};

bool open(const std::string& path, OpenedArchive& archive, std::ostream& err) {
    FILE* stream = nullptr;
    std::string error;
    if (!openArchive(path, stream, archive.entries, error)) {
        err << "zrc: " << error << "\n";
        return false;
    }
    // Ownership passes to the archive only once openArchive has succeeded; on failure the stream
    // member stays null.
    archive.stream.reset(stream);
    return true;
}

// The part after the last slash, so archives made by pack hold no folders: art/drum.bmp is stored
// as drum.bmp.
std::string bareName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The size test comes first to keep memcmp inside a file shorter than the prefix.
bool startsWith(const std::vector<uint8_t>& bytes, const char* prefix) {
    size_t n = std::strlen(prefix);
    return bytes.size() >= n && std::memcmp(bytes.data(), prefix, n) == 0;
}

// Describes a model or a picture; false, with the reason in error, for a corrupt or unknown file.
bool describe(const std::vector<uint8_t>& bytes, std::ostream& out, std::string& error) {
    // The kind is judged by the leading bytes, not by the file name, which this function never
    // sees.
    if (startsWith(bytes, "MS3D")) {
        ms3d::File model;
        if (!ms3d::parseMs3dFile(bytes.data(), bytes.size(), model, error)) return false;
        out << "MilkShape 3D model, version " << model.version << "\n"
            << "vertices:  " << model.vertices.size() << "\n"
            << "triangles: " << model.triangles.size() << "\n"
            << "groups:    " << model.groups.size() << "\n"
            << "materials: " << model.materials.size() << "\n"
            << "joints:    " << model.joints.size() << "\n";
        for (size_t i = 0; i < model.materials.size(); ++i) {
            const ms3d::Material& m = model.materials[i];
            out << "material " << i << " \"" << m.name << "\": texture \"" << m.texture << "\", alpha map \""
                << m.alphaMap << "\"\n";
        }
        // Without vertices the box would keep its starting values and print as huge inverted
        // numbers.
        if (model.vertices.empty()) {
            out << "bounding box: empty\n";
            return true;
        }
        // Starts inside out, so that the first vertex sets both corners. The high side needs
        // -FLT_MAX because FLT_MIN is the smallest positive normal float, not the lowest value.
        float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (const ms3d::Vertex& v : model.vertices)
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], v.position[k]);
                high[k] = std::max(high[k], v.position[k]);
            }
        out << "bounding box: (" << low[0] << ", " << low[1] << ", " << low[2] << ") to (" << high[0] << ", "
            << high[1] << ", " << high[2] << ")\n";
        return true;
    }
    if (startsWith(bytes, "BM")) {
        BmpImage image;
        if (!decodeBmp(bytes.data(), bytes.size(), image, error)) return false;
        out << "BMP picture\nwidth:  " << image.width << "\nheight: " << image.height
            << "\nbits per pixel: " << image.bitsPerPixel << "\n";
        return true;
    }
    error = "neither a MilkShape 3D model nor a BMP picture";
    return false;
}

// Reads every input into memory before writing, so an input that can't be read ends the command
// before writeArchive touches the output file.
int pack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() < 2) {
        err << kUsageText;
        return kUsage;
    }
    std::vector<ArchiveFile> files;
    for (size_t i = 1; i < args.size(); ++i) {
        ArchiveFile file;
        file.name = bareName(args[i]);
        std::string error;
        if (!readWholeFile(args[i], file.data, error)) {
            err << "zrc: " << error << "\n";
            return kFailed;
        }
        // Compares bare names, so a/x.bmp and b/X.BMP count as the same. It only warns and still
        // stores the file; a third copy warns twice, once for each earlier one.
        for (const ArchiveFile& earlier : files)
            if (equalsIgnoringAsciiCase(earlier.name.c_str(), file.name.c_str()))
                err << "zrc: warning: \"" << file.name << "\" is stored twice; lookups find the first\n";
        files.push_back(std::move(file));
    }
    std::string error;
    if (!writeArchive(args[0], files, error)) {
        err << "zrc: " << error << "\n";
        return kFailed;
    }
    out << "packed " << files.size() << " files into " << args[0] << "\n";
    return kDone;
}

int list(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << kUsageText;
        return kUsage;
    }
    OpenedArchive archive;
    if (!open(args[0], archive, err)) return kFailed;
    // Offsets are worked out from the whole entry list, and offsets[i] belongs to entries[i].
    std::vector<uint64_t> offsets = archiveOffsets(archive.entries);
    // setw holds for one item only and has to be repeated, while left and right stay in force
    // until changed. A name over 40 characters is printed in full and pushes its row's numbers to
    // the right.
    for (size_t i = 0; i < archive.entries.size(); ++i)
        out << std::left << std::setw(40) << archive.entries[i].name << std::right << " " << std::setw(10)
            << archive.entries[i].size << " " << std::setw(10) << offsets[i] << "\n";
    return kDone;
}

int extract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string outputPath;
    std::vector<std::string> operands;
    for (size_t i = 0; i < args.size(); ++i) {
        // The option may stand anywhere among the operands, and the last one given wins. A final
        // -o with no file after it counts as an operand, so "ARCHIVE NAME -o" makes three and
        // prints the usage.
        if (args[i] == "-o" && i + 1 < args.size())
            outputPath = args[++i];
        else
            operands.push_back(args[i]);
    }
    if (operands.size() != 2) {
        err << kUsageText;
        return kUsage;
    }
    OpenedArchive archive;
    if (!open(operands[0], archive, err)) return kFailed;
    // The index is kept beside the bytes because the stored name is needed below for the default
    // output and the message.
    int index = findArchiveEntry(archive.entries, operands[1]);
    std::vector<uint8_t> bytes;
    if (index < 0 || !findArchiveFile(archive.stream.get(), archive.entries, operands[1], bytes)) {
        err << "zrc: " << operands[0] << ": no entry named \"" << operands[1] << "\"\n";
        return kFailed;
    }
    // Without -o the file takes the name stored in the archive, not the one typed.
    if (outputPath.empty()) outputPath = archive.entries[index].name;
    std::string error;
    if (!writeWholeFile(outputPath, bytes.data(), bytes.size(), error)) {
        err << "zrc: " << error << "\n";
        return kFailed;
    }
    out << "extracted " << archive.entries[index].name << " (" << bytes.size() << " bytes) to " << outputPath << "\n";
    return kDone;
}

int info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << kUsageText;
        return kUsage;
    }
    const std::string& what = args[0];
    std::vector<uint8_t> bytes;
    std::string error;
    // Opened only to see whether the whole argument names a file, so an existing file with a colon
    // in its name wins over the ARCHIVE:NAME reading. With neither a file nor a colon,
    // readWholeFile is still called to supply the error text.
    FILE* plain = std::fopen(what.c_str(), "rb");
    // Splits at the last colon, so the archive path may contain colons but the entry name may not:
    // a:b.zrc:drum.bmp means drum.bmp in a:b.zrc.
    size_t colon = what.find_last_of(':');
    if (plain || colon == std::string::npos) {
        if (plain) std::fclose(plain);
        if (!readWholeFile(what, bytes, error)) {
            err << "zrc: " << error << "\n";
            return kFailed;
        }
    } else {
        OpenedArchive archive;
        if (!open(what.substr(0, colon), archive, err)) return kFailed;
        std::string name = what.substr(colon + 1);
        if (!findArchiveFile(archive.stream.get(), archive.entries, name, bytes)) {
            err << "zrc: " << what.substr(0, colon) << ": no entry named \"" << name << "\"\n";
            return kFailed;
        }
    }
    if (!describe(bytes, out, error)) {
        err << "zrc: " << what << ": " << error << "\n";
        return kFailed;
    }
    return kDone;
}

// Goes on after a problem and counts it, so one run reports the trouble in all entries; only a
// failure to open the archive ends it early.
int verify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << kUsageText;
        return kUsage;
    }
    OpenedArchive archive;
    if (!open(args[0], archive, err)) return kFailed;
    int problems = 0;
    std::fseek(archive.stream.get(), 0, SEEK_END);
    uint64_t length = uint64_t(std::ftell(archive.stream.get()));
    uint64_t dataEnd = 0;
    for (const ArchiveEntry& e : archive.entries) dataEnd += e.size;
    // The file data comes first, then one fixed-size record per entry, then the count at the very
    // end. The stored sizes should add up to where the records begin: files of 100 and 50 bytes
    // with the records starting at 160 are reported as 10 stray bytes.
    uint64_t directoryStart = length - archive_format::kCountSize - archive.entries.size() * archive_format::kEntrySize;
    if (dataEnd != directoryStart) {
        err << "zrc: " << args[0] << ": " << (directoryStart - dataEnd)
            << " bytes between the last stored file and the directory\n";
        ++problems;
    }
    for (size_t i = 0; i < archive.entries.size(); ++i) {
        const char* name = archive.entries[i].name;
        // Lookup by name returns the first match, so an entry that doesn't find itself is hidden
        // by an earlier one. It is skipped from here on, since reading by name would test the
        // earlier file's bytes instead.
        if (findArchiveEntry(archive.entries, name) != int(i)) {
            err << "zrc: " << args[0] << ": entry " << i << " \"" << name
                << "\" repeats an earlier name and can never be found\n";
            ++problems;
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!findArchiveFile(archive.stream.get(), archive.entries, name, bytes)) {
            err << "zrc: " << args[0] << ": cannot read \"" << name << "\"\n";
            ++problems;
            continue;
        }
        std::string lower(name);
        // Taken as unsigned char because tolower is undefined for negative values, which a plain
        // char may hold in names beyond ASCII.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        bool model = lower.size() > 5 && lower.compare(lower.size() - 5, 5, ".ms3d") == 0;
        bool picture = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".bmp") == 0;
        // Other kinds of file are only checked for being readable.
        if (!model && !picture) continue;
        // describe is run just for its verdict, and its text is dropped with this stream.
        std::ostringstream ignored;
        std::string error;
        if (!describe(bytes, ignored, error)) {
            err << "zrc: " << args[0] << ": \"" << name << "\": " << error << "\n";
            ++problems;
        }
    }
    if (problems) {
        err << "zrc: " << args[0] << ": " << problems << " problem" << (problems == 1 ? "" : "s") << " found\n";
        return kFailed;
    }
    out << args[0] << ": " << archive.entries.size() << " entries, all readable\n";
    return kDone;
}

}  // namespace

// The streams are parameters, so a caller can collect the output instead of printing it.
int runZrc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? err : out) << kUsageText;
        // Help that was asked for is a success on out; a missing command prints the same text on
        // err and returns the usage code.
        return args.empty() ? kUsage : kDone;
    }
    // The command word is dropped, so args[0] in each command is its first operand.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    const std::string& command = args[0];
    if (command == "pack") return pack(rest, out, err);
    if (command == "list") return list(rest, out, err);
    if (command == "extract") return extract(rest, out, err);
    if (command == "info") return info(rest, out, err);
    if (command == "verify") return verify(rest, out, err);
    err << "zrc: unknown command \"" << command << "\"\n" << kUsageText;
    return kUsage;
}
