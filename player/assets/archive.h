// Reading and writing the asset archive (layout in archive_format.h).
// The player opens the archive once and lends the stream and the directory to every loader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "player/assets/archive_format.h"

// Reads the directory at the end of stream into entries (exactly N of them, in file order).
// Refuses, with the reason in error, a file too short for its count or its directory, a count
// that does not fit the file's length, an entry name without its terminating zero, and entries
// whose sizes together run past the start of the directory.
bool readArchiveDirectory(FILE* stream, std::vector<ArchiveEntry>& entries, std::string& error);

// Reads the first entry named name (ASCII letters compared without case) into out.
// Returns false when no entry has that name, or when the entry's data is not all inside the file.
bool findArchiveFile(FILE* stream, const std::vector<ArchiveEntry>& entries, const std::string& name,
                     std::vector<uint8_t>& out);

// The index of the first entry named name (ASCII letters compared without case), or -1.
int findArchiveEntry(const std::vector<ArchiveEntry>& entries, const std::string& name);

// True when a and b are equal, ignoring the case of ASCII letters only (as strcasecmp in "C").
bool equalsIgnoringAsciiCase(const char* a, const char* b);

// One file to store in an archive: its bare name and its bytes.
struct ArchiveFile {
    std::string name;
    std::vector<uint8_t> data;
};

// Builds an archive's bytes from files, in the given order. Refuses an empty name, a name of 260
// bytes or more, a name with a '/' or '\' in it, and a file of 4 GiB or more.
bool buildArchive(const std::vector<ArchiveFile>& files, std::vector<uint8_t>& out, std::string& error);

// Builds an archive from files and writes it to path (replacing it only once complete).
bool writeArchive(const std::string& path, const std::vector<ArchiveFile>& files, std::string& error);

// Opens path for binary reading and reads its directory; the caller closes stream.
// On failure stream is null and error says why, naming the path.
bool openArchive(const std::string& path, FILE*& stream, std::vector<ArchiveEntry>& entries, std::string& error);

// The byte offset of each entry's data (the running sum of the sizes before it).
std::vector<uint64_t> archiveOffsets(const std::vector<ArchiveEntry>& entries);
