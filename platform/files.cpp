/*
 * Reads and writes files in one call, turning errno into a message that names the path. Both
 * functions take errno before any cleanup call can overwrite it.
 */
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

bool readWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    // A read that fails midway returns false with the bytes read so far still in out.
    if (!ok) error = path + ": " + std::strerror(errno);
    std::fclose(f);
    return ok;
}

bool writeWholeFile(const std::string& path, const void* data, size_t size, std::string& error,
                    const std::string& tempPath) {
    const std::string temp = tempPath.empty() ? path + ".tmp" + std::to_string(getpid()) : tempPath;
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;  // an empty vector may hand over null
    // The flush stands first so that it runs even after a short write.
    ok = (std::fflush(f) == 0) && ok;
    int savedErrno = errno;
    if (std::fclose(f) != 0 && ok) {   // a write the buffer held failed only now: its reason
        ok = false;
        savedErrno = errno;
    }
    // Renamed only once the close has succeeded, so the old file stays in place until the new one
    // is fully handed over.
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) { ok = false; savedErrno = errno; }
    if (!ok) {
        std::remove(temp.c_str());
        error = path + ": " + std::strerror(savedErrno ? savedErrno : EIO);
    }
    return ok;
}
