// A file written while it grows, through PATH.part.
#include "platform/part_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes all of data at offset, going on after interruptions and short writes; errno on failure.
bool writeAll(int fd, const uint8_t* data, size_t size, uint64_t offset) {
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, off_t(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}
}  // namespace

PartFile::~PartFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool PartFile::open(const std::string& path, std::string& error) {
    if (fd_ >= 0) ::close(fd_);
    path_ = path;
    part_ = path + ".part";
    size_ = 0;
    fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = part_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PartFile::append(const void* data, size_t size, std::string& error) {
    if (!writeAt(size_, data, size, error)) return false;
    size_ += size;
    return true;
}

bool PartFile::writeAt(uint64_t offset, const void* data, size_t size, std::string& error) {
    if (fd_ < 0) {
        error = part_ + ": the file is not open";
        return false;
    }
    if (writeAll(fd_, static_cast<const uint8_t*>(data), size, offset)) return true;
    error = part_ + ": " + std::strerror(errno);
    return false;
}

bool PartFile::finish(std::string& error) {
    if (fd_ < 0) {
        error = part_ + ": the file is not open";
        return false;
    }
    // A write that failed late (a full disk on a network file system) is seen by fsync or close.
    bool ok = fsync(fd_) == 0 || errno == EINVAL;   // EINVAL: a file that cannot be synced (a pipe)
    int reason = ok ? 0 : errno;
    if (::close(fd_) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    fd_ = -1;
    if (!ok) {
        error = part_ + ": " + std::strerror(reason);
        return false;
    }
    if (std::rename(part_.c_str(), path_.c_str()) != 0) {
        error = path_ + ": " + std::strerror(errno);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        ::close(folder);
    }
    return true;
}

void PartFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!part_.empty()) std::remove(part_.c_str());
}
