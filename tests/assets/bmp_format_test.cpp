/*
 * Checks the BMP writer and decoder against each other and against files edited byte by byte.
 * Pictures start as a gradient, go through writeBmp24, and are decoded straight back, rearranged
 * into another layout first, or damaged. A decode that succeeds must return the same RGB bytes;
 * one that fails must give a reason and leave no pixels. The edits rely on the writer's 54 bytes
 * of headers, with the pixel offset at byte 10, the width at 18, the height at 22 and the bits per
 * pixel at 28.
 */
#include "player/assets/bmp_format.h"

#include <gtest/gtest.h>

namespace {

// A picture whose every pixel is distinct: (x, row, x + row * 16).
std::vector<uint8_t> gradient(int width, int height) {
    // Rows run from the bottom up, the order in which the decoder returns them: y = 0 is the
    // bottom row.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rgb.insert(rgb.end(), {uint8_t(x), uint8_t(y), uint8_t(x + y * 16)});
    return rgb;
}

void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); }
void putU16(std::vector<uint8_t>& b, size_t at, uint16_t v) { b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); }

TEST(BmpFormat, FourByTwoWritesBgrBottomUpAndDecodesBack) {
    // Four pixels take 12 bytes, already a multiple of 4, so the expected size needs no padding.
    auto rgb = gradient(4, 2);
    auto file = writeBmp24(4, 2, rgb);
    ASSERT_EQ(file.size(), 54u + 4 * 2 * 3);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    // The first stored pixel is the bottom-left one, in blue-green-red order.
    EXPECT_EQ(file[54], rgb[2]);
    EXPECT_EQ(file[56], rgb[0]);
    BmpImage image;
    std::string error;
    ASSERT_TRUE(decodeBmp(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_EQ(image.rgb, rgb);
}

TEST(BmpFormat, PaddedRowsRoundTrip) {
    // BMP rows are padded to a multiple of 4 bytes. These widths give 3, 9, 15 and 21 bytes,
    // stored as 4, 12, 16 and 24, so both 1 and 3 bytes of padding occur.
    for (int width : {1, 3, 5, 7}) {
        auto rgb = gradient(width, 3);
        auto file = writeBmp24(width, 3, rgb);
        BmpImage image;
        std::string error;
        ASSERT_TRUE(decodeBmp(file.data(), file.size(), image, error)) << width << ": " << error;
        EXPECT_EQ(image.rgb, rgb) << width;
    }
}

TEST(BmpFormat, TopDownThirtyTwoBitAndPaletteVariantsDecodeToTheSamePixels) {
    auto rgb = gradient(3, 2);
    // Top-down, 24 bits: negative height and the rows in the opposite order.
    auto topDown = writeBmp24(3, 2, rgb);
    putU32(topDown, 22, uint32_t(-2));
    std::vector<uint8_t> rows(topDown.begin() + 54, topDown.end());
    // Swaps the two stored rows, each 9 bytes of pixels and 3 of padding; the second one starts at
    // 54 + 12 = 66.
    std::copy(rows.begin() + 12, rows.end(), topDown.begin() + 54);
    std::copy(rows.begin(), rows.begin() + 12, topDown.begin() + 66);

    // 32 bits, bottom-up: B, G, R, unused per pixel.
    auto deep = writeBmp24(3, 2, rgb);
    // Keeps the headers and drops the 24-bit pixels.
    deep.resize(54);
    putU16(deep, 28, 32);
    // Three 4-byte pixels need no row padding. The 0xEE must not show up in the decoded colours.
    for (size_t p = 0; p < rgb.size(); p += 3) deep.insert(deep.end(), {rgb[p + 2], rgb[p + 1], rgb[p], 0xEE});

    // 8 bits with a palette of the six colours, index = pixel number.
    auto paletted = writeBmp24(3, 2, rgb);
    paletted.resize(54);
    putU16(paletted, 28, 8);
    putU32(paletted, 46, 6);
    for (size_t p = 0; p < rgb.size(); p += 3) paletted.insert(paletted.end(), {rgb[p + 2], rgb[p + 1], rgb[p], 0});
    // Has to come after the palette and before the indices: at this moment the size, 54 + 6 * 4 =
    // 78, is where the pixels will start.
    putU32(paletted, 10, uint32_t(paletted.size()));
    // Each row is three indices and one byte of padding.
    paletted.insert(paletted.end(), {0, 1, 2, 0, 3, 4, 5, 0});

    struct Case { const char* what; std::vector<uint8_t> file; } cases[] = {
        {"top-down", topDown}, {"32-bit", deep}, {"8-bit palette", paletted}};
    for (const Case& c : cases) {
        BmpImage image;
        std::string error;
        ASSERT_TRUE(decodeBmp(c.file.data(), c.file.size(), image, error)) << c.what << ": " << error;
        EXPECT_EQ(image.width, 3) << c.what;
        EXPECT_EQ(image.height, 2) << c.what;
        EXPECT_EQ(image.rgb, rgb) << c.what;
    }
}

TEST(BmpFormat, FilesThatDoNotFitTheirBytesAreRefused) {
    const auto good = writeBmp24(4, 4, gradient(4, 4));
    struct Case { const char* what; std::vector<uint8_t> file; const char* reason; };
    std::vector<Case> cases;
    // Changes a fresh copy, so each case differs from the good file by its own edit alone.
    auto edit = [&good](auto change) { auto f = good; change(f); return f; };
    cases.push_back({"wrong magic", edit([](auto& f) { f[0] = 'X'; }), "BM"});
    cases.push_back({"one byte", {'B'}, "BM"});
    cases.push_back({"file header cut", std::vector<uint8_t>(good.begin(), good.begin() + 12), "cut short"});
    // The 14-byte file header is whole here, but the info block behind it is not.
    cases.push_back({"info block cut", std::vector<uint8_t>(good.begin(), good.begin() + 20), "do not fit"});
    cases.push_back({"pixels cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), "run past"});
    // Five rows of 12 bytes need 60, and the file holds 48.
    cases.push_back({"height larger than the data", edit([](auto& f) { putU32(f, 22, 5); }), "run past"});
    cases.push_back({"huge width", edit([](auto& f) { putU32(f, 18, 0x7FFFFFFF); }), "not supported"});
    // -2^31 has no positive counterpart in 32 bits, so it cannot be negated into a row count like
    // other top-down heights.
    cases.push_back({"most negative height", edit([](auto& f) { putU32(f, 22, 0x80000000u); }), "not supported"});
    cases.push_back({"zero width", edit([](auto& f) { putU32(f, 18, 0); }), "not supported"});
    cases.push_back({"pixel offset past the end", edit([](auto& f) { putU32(f, 10, 1000); }), "do not fit"});
    cases.push_back({"pixel offset inside the header", edit([](auto& f) { putU32(f, 10, 20); }), "do not fit"});
    cases.push_back({"compressed", edit([](auto& f) { putU32(f, 30, 1); }), "compressed"});
    cases.push_back({"16 bits", edit([](auto& f) { putU16(f, 28, 16); }), "16 bits"});
    // The pixels start right behind the headers, which leaves no room for a palette.
    cases.push_back({"palette past the pixels", edit([](auto& f) { putU16(f, 28, 8); }), "palette"});
    for (const Case& c : cases) {
        BmpImage image;
        std::string error;
        EXPECT_FALSE(decodeBmp(c.file.data(), c.file.size(), image, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(image.rgb.empty()) << c.what;
    }
}

TEST(BmpFormat, WriterRefusesSizesItCannotStore) {
    // Refusal shows as an empty file: first for a zero width, then for 11 bytes where 2 x 2 pixels
    // need 12.
    EXPECT_TRUE(writeBmp24(0, 1, {}).empty());
    EXPECT_TRUE(writeBmp24(2, 2, std::vector<uint8_t>(11)).empty());
}

}  // namespace
