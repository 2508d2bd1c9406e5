// Fuzzes the archive directory reader and the lookup on a stream holding the input bytes.
#include <cstdio>
#include <string>
#include <vector>

#include "player/assets/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* stream = std::tmpfile();
    if (!stream) return 0;
    if (size) std::fwrite(data, 1, size, stream);
    std::vector<ArchiveEntry> entries;
    std::string error;
    if (readArchiveDirectory(stream, entries, error)) {
        std::vector<uint8_t> out;
        for (const ArchiveEntry& entry : entries) {
            // A repeated name finds its first entry.
            const ArchiveEntry& first = entries[findArchiveEntry(entries, entry.name)];
            if (!findArchiveFile(stream, entries, entry.name, out) || out.size() != first.size) __builtin_trap();
        }
        findArchiveFile(stream, entries, "Font0.bmp", out);
    } else if (error.empty()) {
        __builtin_trap();  // every refusal says why
    }
    std::fclose(stream);
    return 0;
}
