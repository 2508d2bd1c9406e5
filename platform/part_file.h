// A file written while it grows, under the name PATH.part, and put in place at PATH once whole:
// what was written before a crash stays in PATH.part; a finished file reaches its folder (synced)
// under its own name, never half written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PartFile {
public:
    PartFile() = default;
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    // An unfinished file is closed and its PATH.part left as it is.
    ~PartFile();

    // Makes PATH.part (emptied when there was one). False with "PATH.part: reason" (a folder that
    // does not exist, is not a folder, or cannot be written).
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    // Writes size bytes at the end. False with the reason.
    bool append(const void* data, size_t size, std::string& error);
    // Writes size bytes at offset over what is there. False with the reason.
    bool writeAt(uint64_t offset, const void* data, size_t size, std::string& error);
    // Flushes the file to the disk, closes it, renames PATH.part to PATH and flushes the folder.
    // False with the reason (the file's own, as close or rename gave it); PATH.part is then kept.
    bool finish(std::string& error);
    // Closes the file and removes PATH.part.
    void discard();
    const std::string& path() const { return path_; }
    const std::string& partPath() const { return part_; }

private:
    std::string path_, part_;
    int fd_ = -1;
    uint64_t size_ = 0;   // bytes written at the end so far
};
