// Layout of the asset archive "Korvane.ZRC", shared by the player and the tools.
//
//   offset 0                      the stored files' bytes, back to back, in directory order
//   length - 4 - 264 * N          the directory: N entries of 264 bytes (ArchiveEntry)
//   length - 4                    N, the entry count (unsigned 32-bit little-endian)
//
// Entry i's data begins at the sum of the sizes of entries 0 .. i-1; the directory holds no
// offsets. Nothing is compressed, aligned or padded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace archive_format {
constexpr size_t kNameSize = 260;     // bytes of an entry's name field, zero-terminated
constexpr size_t kEntrySize = 264;    // bytes of one directory entry on disk
constexpr size_t kCountSize = 4;      // bytes of the entry count at the very end
constexpr const char* kArchiveName = "Korvane.ZRC";  // the player's archive beside its executable
}  // namespace archive_format

// One directory entry, laid out in memory exactly as on disk (little-endian hosts).
struct ArchiveEntry {
    char name[archive_format::kNameSize];  // bare file name with extension, zero-terminated
    uint32_t size;                         // the stored file's size in bytes
};
static_assert(sizeof(ArchiveEntry) == archive_format::kEntrySize, "ArchiveEntry must be 264 bytes");
