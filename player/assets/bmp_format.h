// Windows BMP pictures: the fields the player reads, a decoder to RGB pixels and a 24-bit writer.
//
// Pixel order everywhere in this header: rows from the BOTTOM of the picture up (the order a
// positive-height BMP stores them, and the order OpenGL takes texture rows: row 0 is t = 0),
// each row left to right, 3 bytes per pixel in R, G, B order, rows packed without padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bmp_format {
constexpr uint16_t kMagic = 0x4D42;          // "BM" read as a little-endian 16-bit value
constexpr size_t kFileHeaderSize = 14;       // magic, file size, reserved, pixel-data offset (at 10)
constexpr size_t kInfoHeaderSize = 40;       // the BITMAPINFOHEADER the writer emits
constexpr size_t kPixelOffsetField = 10;     // file offset of the 32-bit pixel-data offset
constexpr size_t kWidthField = 4;            // info-block offsets of the fields the decoder reads
constexpr size_t kHeightField = 8;
constexpr size_t kBitsPerPixelField = 14;
constexpr size_t kCompressionField = 16;
constexpr size_t kColoursUsedField = 32;
constexpr int kMaxDimension = 16384;         // larger pictures are refused
}  // namespace bmp_format

// A decoded picture: width x height RGB pixels, bottom row first.
struct BmpImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;        // as stored in the file (24 for every picture of the player)
    std::vector<uint8_t> rgb;    // width * height * 3 bytes
};

// Decodes an uncompressed BMP of 24 bits (the player's own kind), 32 bits, or 8 bits with a
// palette, stored bottom-up or top-down, with or without row padding. Everything else, and any
// file whose sizes do not fit its bytes, is refused with the reason in error.
bool decodeBmp(const uint8_t* data, size_t size, BmpImage& out, std::string& error);

// Encodes width x height RGB pixels (bottom row first, as above) as a 24-bit bottom-up BMP.
// Rows are padded to 4 bytes when width * 3 is not a multiple of 4 (the player's textures use
// widths that need no padding). Returns an empty vector for a size outside 1..kMaxDimension or a
// pixel buffer of the wrong length.
std::vector<uint8_t> writeBmp24(int width, int height, const uint8_t* rgb, size_t rgbSize);
std::vector<uint8_t> writeBmp24(int width, int height, const std::vector<uint8_t>& rgb);
