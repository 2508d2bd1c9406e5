// Bounds-checked reading of little- and big-endian fields from a byte buffer.
// Every parser of an outside file (archive, BMP, MilkShape, MIDI, settings) reads through this,
// so that no read ever leaves the buffer: a read past the end fails and leaves the reader failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t position() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
    bool failed() const { return failed_; }          // a read ran past the end at some point
    const uint8_t* data() const { return data_; }
    const uint8_t* here() const { return data_ + pos_; }

    bool seek(size_t pos) { if (pos > size_) return fail(); pos_ = pos; return true; }
    bool skip(size_t n) { if (n > remaining()) return fail(); pos_ += n; return true; }
    bool has(size_t n) const { return !failed_ && n <= remaining(); }

    // Copies n bytes to out; on failure out is zero-filled.
    bool bytes(void* out, size_t n) {
        if (n > remaining()) { std::memset(out, 0, n); return fail(); }
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    uint8_t u8() { uint8_t v = 0; bytes(&v, 1); return v; }
    int8_t s8() { return static_cast<int8_t>(u8()); }
    uint16_t u16le() { uint8_t b[2]; bytes(b, 2); return uint16_t(b[0] | (b[1] << 8)); }
    uint32_t u32le() { uint8_t b[4]; bytes(b, 4); return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24); }
    int16_t s16le() { return static_cast<int16_t>(u16le()); }
    int32_t s32le() { return static_cast<int32_t>(u32le()); }
    float f32le() { uint32_t u = u32le(); float f; std::memcpy(&f, &u, 4); return f; }
    uint16_t u16be() { uint8_t b[2]; bytes(b, 2); return uint16_t((b[0] << 8) | b[1]); }
    uint32_t u32be() { uint8_t b[4]; bytes(b, 4); return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]); }
    // A fixed-size text field: up to n bytes, cut at the first NUL.
    std::string fixedString(size_t n) {
        if (n > remaining()) { fail(); return {}; }
        const char* p = reinterpret_cast<const char*>(data_ + pos_);
        size_t len = strnlen(p, n);
        pos_ += n;
        return std::string(p, len);
    }

private:
    bool fail() { failed_ = true; pos_ = size_; return false; }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};
