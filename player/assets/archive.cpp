/*
 * Reads and builds archives that hold the stored files' bytes back to back, then a directory of
 * fixed-size name and size entries, then a little-endian entry count as the last bytes. Reading
 * therefore starts from the end: openArchive hands its stream to readArchiveDirectory, and the
 * entries it fills serve the lookups. No entry stores an offset; a file's position is the sum of
 * the sizes before it, so the entries must stay in the order of the data. buildArchive produces
 * the same layout in memory, and writeArchive puts it on disk.
 */
#include "player/assets/archive.h"

#include <cerrno>
#include <cstring>
#include <sys/types.h>

#include "platform/byte_reader.h"
#include "platform/files.h"

namespace {

// Changes only A to Z, whatever the locale; bytes above 127 must match exactly.
unsigned char asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The stream's length in bytes, or -1.
int64_t streamLength(FILE* stream) {
    // Leaves the stream at its end, so callers seek before they read.
    if (fseeko(stream, 0, SEEK_END) != 0) return -1;
    off_t end = ftello(stream);
    return end < 0 ? -1 : int64_t(end);
}

}  // namespace

bool equalsIgnoringAsciiCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = asciiLower(static_cast<unsigned char>(*a));
        unsigned char cb = asciiLower(static_cast<unsigned char>(*b));
        // Tested before the end check: when one string is shorter, its zero differs from the
        // other's character and the loop stops there.
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

// Gives the first match when names repeat, as findArchiveFile does, and -1 when there is none.
int findArchiveEntry(const std::vector<ArchiveEntry>& entries, const std::string& name) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArchiveEntry& entry = entries[i];
        // A name field without a zero would be compared past its end; such an entry never matches.
        if (std::memchr(entry.name, 0, sizeof entry.name) && equalsIgnoringAsciiCase(entry.name, name.c_str()))
            return int(i);
    }
    return -1;
}

bool readArchiveDirectory(FILE* stream, std::vector<ArchiveEntry>& entries, std::string& error) {
    using namespace archive_format;
    // Every failure below leaves entries empty, never half filled.
    entries.clear();
    int64_t length = streamLength(stream);
    if (length < 0) {
        error = std::string("cannot find the archive's length: ") + std::strerror(errno);
        return false;
    }
    // Also keeps the subtractions of kCountSize below from going negative.
    if (length < int64_t(kCountSize)) {
        error = "the archive is " + std::to_string(length) + " bytes long, too short for its entry count";
        return false;
    }
    uint8_t countBytes[kCountSize];
    if (fseeko(stream, off_t(length - kCountSize), SEEK_SET) != 0 ||
        std::fread(countBytes, 1, kCountSize, stream) != kCountSize) {
        error = "cannot read the archive's entry count";
        return false;
    }
    uint32_t count = ByteReader(countBytes, kCountSize).u32le();
    // Multiplied in 64 bits, since a large count would overflow 32.
    uint64_t directoryBytes = uint64_t(count) * kEntrySize;
    // Checked before anything is allocated, so a damaged count cannot ask for more memory than the
    // file has bytes.
    if (directoryBytes > uint64_t(length) - kCountSize) {
        error = "the archive claims " + std::to_string(count) + " entries, but its " + std::to_string(length) +
                " bytes hold at most " + std::to_string((uint64_t(length) - kCountSize) / kEntrySize);
        return false;
    }
    int64_t directoryStart = length - int64_t(kCountSize) - int64_t(directoryBytes);
    std::vector<uint8_t> raw(directoryBytes);
    if (fseeko(stream, off_t(directoryStart), SEEK_SET) != 0 ||
        std::fread(raw.data(), 1, raw.size(), stream) != raw.size()) {
        error = "cannot read the archive's directory";
        return false;
    }
    entries.resize(count);
    ByteReader reader(raw.data(), raw.size());
    uint64_t dataEnd = 0;
    for (uint32_t i = 0; i < count; ++i) {
        ArchiveEntry& entry = entries[i];
        reader.bytes(entry.name, kNameSize);
        entry.size = reader.u32le();
        // Must precede the size check, whose message prints the name as a C string.
        if (std::memchr(entry.name, 0, kNameSize) == nullptr) {
            error = "directory entry " + std::to_string(i) + " has a name without its terminating zero";
            entries.clear();
            return false;
        }
        // A running total of the data. With the directory at byte 100, sizes 60 and 50 reach 110
        // and the second entry is refused; a total below 100 is accepted.
        dataEnd += entry.size;
        if (dataEnd > uint64_t(directoryStart)) {
            error = "directory entry " + std::to_string(i) + " (\"" + entry.name + "\", " +
                    std::to_string(entry.size) + " bytes) runs past the start of the directory at byte " +
                    std::to_string(directoryStart);
            entries.clear();
            return false;
        }
    }
    return true;
}

bool findArchiveFile(FILE* stream, const std::vector<ArchiveEntry>& entries, const std::string& name,
                     std::vector<uint8_t>& out) {
    out.clear();
    // The entry's offset is the sum of the sizes before it: one seek reaches it (seeking past each
    // entry in turn would drop the stream's buffer at every entry).
    uint64_t position = 0;
    for (const ArchiveEntry& entry : entries) {
        bool terminated = std::memchr(entry.name, 0, sizeof entry.name) != nullptr;
        if (terminated && equalsIgnoringAsciiCase(entry.name, name.c_str())) {
            int64_t length = streamLength(stream);
            // The entries come from the caller, so the range is checked against this stream before
            // out is resized.
            if (length < 0 || position + entry.size > uint64_t(length)) return false;
            if (fseeko(stream, off_t(position), SEEK_SET) != 0) return false;
            out.resize(entry.size);
            // An empty stored file needs no read and returns true with out empty; a missing one
            // returns false.
            if (entry.size != 0 && std::fread(out.data(), 1, entry.size, stream) != entry.size) {
                out.clear();
                return false;
            }
            return true;
        }
        // Entries with an unterminated name never match, but their bytes still count towards the
        // position.
        position += entry.size;
    }
    return false;
}

// Sizes 10, 0 and 5 give offsets 0, 10 and 10.
std::vector<uint64_t> archiveOffsets(const std::vector<ArchiveEntry>& entries) {
    std::vector<uint64_t> offsets;
    offsets.reserve(entries.size());
    uint64_t offset = 0;
    for (const ArchiveEntry& entry : entries) {
        offsets.push_back(offset);
        offset += entry.size;
    }
    return offsets;
}

bool buildArchive(const std::vector<ArchiveFile>& files, std::vector<uint8_t>& out, std::string& error) {
    using namespace archive_format;
    out.clear();
    uint64_t total = 0;
    // All files are checked before the first byte is appended, so a refusal leaves out empty.
    for (const ArchiveFile& file : files) {
        if (file.name.empty()) { error = "a stored file needs a name"; return false; }
        // One byte of the field is kept for the terminating zero that the reader insists on.
        if (file.name.size() >= kNameSize) {
            error = "the name \"" + file.name + "\" is " + std::to_string(file.name.size()) +
                    " bytes long; names must be shorter than " + std::to_string(kNameSize);
            return false;
        }
        if (file.name.find_first_of("/\\") != std::string::npos || file.name.find('\0') != std::string::npos) {
            error = "the name \"" + file.name + "\" is not a bare file name";
            return false;
        }
        if (file.data.size() > UINT32_MAX) { error = "\"" + file.name + "\" is 4 GiB or larger"; return false; }
        total += file.data.size();
    }
    if (files.size() > UINT32_MAX) { error = "too many files"; return false; }
    // The exact final size, so the appends below never reallocate.
    out.reserve(total + files.size() * kEntrySize + kCountSize);
    for (const ArchiveFile& file : files) out.insert(out.end(), file.data.begin(), file.data.end());
    auto putU32 = [&out](uint32_t v) {
        // Lowest byte first: 0x0102 is stored as 02 01 00 00.
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    for (const ArchiveFile& file : files) {
        // Zero filled, which both pads the name to its fixed width and terminates it.
        uint8_t name[kNameSize] = {};
        std::memcpy(name, file.name.data(), file.name.size());
        out.insert(out.end(), name, name + kNameSize);
        putU32(uint32_t(file.data.size()));
    }
    putU32(uint32_t(files.size()));
    return true;
}

bool writeArchive(const std::string& path, const std::vector<ArchiveFile>& files, std::string& error) {
    std::vector<uint8_t> bytes;
    // Built in memory first, so a refused file name leaves whatever is at path untouched.
    if (!buildArchive(files, bytes, error)) return false;
    return writeWholeFile(path, bytes.data(), bytes.size(), error);
}

// On success the caller owns the stream and has to close it; on failure it is null.
bool openArchive(const std::string& path, FILE*& stream, std::vector<ArchiveEntry>& entries, std::string& error) {
    stream = std::fopen(path.c_str(), "rb");
    if (!stream) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!readArchiveDirectory(stream, entries, error)) {
        error = path + ": " + error;
        std::fclose(stream);
        stream = nullptr;
        return false;
    }
    return true;
}
