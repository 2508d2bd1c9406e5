/*
 * Turns the bytes of an uncompressed BMP into packed RGB rows, bottom row first, and encodes such
 * rows as a 24-bit BMP. The decoder checks in stages: headers, then dimensions and pixel kind,
 * then the extents of palette and pixels. Pixels are copied only after every stage has passed, so
 * the copy loop does no bounds checks of its own and relies on the earlier ones. Both directions
 * keep the same row order, so a picture written here decodes to the same RGB bytes.
 */
#include "player/assets/bmp_format.h"

#include <cstdlib>
#include <cstring>

#include "platform/byte_reader.h"

using namespace bmp_format;

bool decodeBmp(const uint8_t* data, size_t size, BmpImage& out, std::string& error) {
    // Cleared first, so a refusal leaves an empty picture even when the caller reuses out.
    out = BmpImage{};
    ByteReader reader(data, size);
    if (reader.u16le() != kMagic || reader.failed()) {
        error = "not a BMP picture (it does not begin with \"BM\")";
        return false;
    }
    reader.seek(kPixelOffsetField);
    uint32_t pixelOffset = reader.u32le();
    uint32_t infoSize = reader.u32le();
    if (reader.failed()) {
        error = "the BMP headers are cut short";
        return false;
    }
    // The order matters: pixelOffset is known to be at least 14 before 14 is subtracted, as the
    // unsigned difference would otherwise wrap. Together the tests place the whole info block
    // before the pixels and inside the data; the smallest accepted pair is 40 and 54, since 54 -
    // 14 = 40.
    if (infoSize < kInfoHeaderSize || pixelOffset < kFileHeaderSize || pixelOffset - kFileHeaderSize < infoSize ||
        pixelOffset > size) {
        error = "the BMP headers do not fit (info block " + std::to_string(infoSize) + " bytes, pixels at byte " +
                std::to_string(pixelOffset) + " of " + std::to_string(size) + ")";
        return false;
    }
    // From here offsets count from the start of the info block. Height directly follows width, and
    // compression follows the bit count, so neither needs a seek.
    ByteReader info(data + kFileHeaderSize, infoSize);
    info.seek(kWidthField);
    int32_t width = info.s32le();
    int32_t height = info.s32le();
    info.seek(kBitsPerPixelField);
    uint16_t bits = info.u16le();
    uint32_t compression = info.u32le();
    info.seek(kColoursUsedField);
    uint32_t coloursUsed = info.u32le();
    bool topDown = height < 0;
    // Widened before negating, because the lowest 32-bit height has no positive 32-bit
    // counterpart; it becomes 2147483648 rows and fails the limit below.
    int64_t rows = topDown ? -int64_t(height) : int64_t(height);
    if (width <= 0 || rows == 0 || width > kMaxDimension || rows > kMaxDimension) {
        error = "the BMP's size " + std::to_string(width) + " x " + std::to_string(height) + " is not supported";
        return false;
    }
    if (compression != 0) {
        error = "compressed BMP pictures are not supported";
        return false;
    }
    if (bits != 24 && bits != 32 && bits != 8) {
        error = "BMP pictures of " + std::to_string(bits) + " bits per pixel are not supported";
        return false;
    }
    // The palette of an 8-bit picture follows the info block: 4 bytes (B, G, R, unused) per colour.
    std::vector<uint8_t> palette;
    if (bits == 8) {
        uint32_t colours = coloursUsed == 0 ? 256 : coloursUsed;
        // The header checks keep this subtraction from wrapping. With a 40-byte info block and
        // pixels at byte 1078, 1078 - 14 - 40 = 1024 bytes remain, just enough for 256 colours.
        if (colours > 256 || uint64_t(colours) * 4 > pixelOffset - kFileHeaderSize - infoSize) {
            error = "the BMP palette does not fit before the pixels";
            return false;
        }
        // Always 256 entries, so a pixel whose index lies past the stored colours comes out black
        // instead of reading beyond the palette.
        palette.assign(256 * 4, 0);
        std::memcpy(palette.data(), data + kFileHeaderSize + infoSize, size_t(colours) * 4);
    }
    // Rounds a row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, 16 bytes.
    uint64_t stride = ((uint64_t(bits) * uint64_t(width) + 31) / 32) * 4;
    // The last row's padding counts too, so a file that omits it is refused.
    if (stride * uint64_t(rows) > size - pixelOffset) {
        error = "the BMP's pixels run past its end (" + std::to_string(width) + " x " + std::to_string(rows) +
                " at " + std::to_string(bits) + " bits need " + std::to_string(stride * rows) + " bytes after byte " +
                std::to_string(pixelOffset) + ", the file has " + std::to_string(size - pixelOffset) + ")";
        return false;
    }
    out.width = width;
    out.height = int(rows);
    out.bitsPerPixel = bits;
    out.rgb.resize(size_t(width) * size_t(rows) * 3);
    for (int64_t row = 0; row < rows; ++row) {
        // Top-down files are read from their last stored row: of 3 rows, output row 0 takes stored
        // row 2.
        const uint8_t* src = data + pixelOffset + stride * uint64_t(topDown ? rows - 1 - row : row);
        uint8_t* dst = out.rgb.data() + size_t(row) * size_t(width) * 3;
        for (int32_t x = 0; x < width; ++x, dst += 3) {
            // A 32-bit pixel's fourth byte is skipped.
            const uint8_t* bgr = bits == 8 ? &palette[size_t(src[x]) * 4] : src + size_t(x) * (bits / 8);
            dst[0] = bgr[2];
            dst[1] = bgr[1];
            dst[2] = bgr[0];
        }
    }
    return true;
}

std::vector<uint8_t> writeBmp24(int width, int height, const uint8_t* rgb, size_t rgbSize) {
    // The dimension limits also keep the file size within its 32-bit header field.
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension ||
        rgbSize != size_t(width) * size_t(height) * 3)
        return {};
    // Rounds up to a multiple of 4: width 5 gives 15 + 3 = 18, masked to 16.
    size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    size_t pixelBytes = stride * size_t(height);
    size_t fileSize = kFileHeaderSize + kInfoHeaderSize + pixelBytes;
    std::vector<uint8_t> out;
    out.reserve(fileSize);
    auto put16 = [&out](uint32_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
    auto put32 = [&out](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); };
    put16(kMagic);
    put32(uint32_t(fileSize));
    put32(0);                                          // reserved
    put32(uint32_t(kFileHeaderSize + kInfoHeaderSize)); // pixel-data offset
    put32(uint32_t(kInfoHeaderSize));
    put32(uint32_t(width));
    put32(uint32_t(height));                           // positive: bottom-up rows
    put16(1);                                          // planes
    put16(24);                                         // bits per pixel
    put32(0);                                          // no compression
    put32(uint32_t(pixelBytes));
    put32(2835);                                       // 72 dots per inch, both ways
    put32(2835);
    put32(0);                                          // colours used
    put32(0);                                          // important colours
    for (int row = 0; row < height; ++row) {
        const uint8_t* src = rgb + size_t(row) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, src += 3) {
            out.push_back(src[2]);
            out.push_back(src[1]);
            out.push_back(src[0]);
        }
        for (size_t pad = size_t(width) * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> writeBmp24(int width, int height, const std::vector<uint8_t>& rgb) {
    return writeBmp24(width, height, rgb.data(), rgb.size());
}
