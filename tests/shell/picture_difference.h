// Comparing a rendered picture with a kept reference: the mean colour difference over the whole
// picture, and the worst difference of any small block, so that a renderer's rounding (a little
// everywhere, or one pixel here and there) passes while a moved, missing or re-coloured piece
// (a strong difference in one place) fails. PNG reading and writing for the pictures.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// An RGB picture, rows from the top, 3 bytes a pixel.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    // The colour difference of pixel (x, y) to the same pixel of other: the mean of the three
    // channels' absolute differences, 0..255.
    double pixelDifference(const RgbPicture& other, int x, int y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return (std::abs(int(rgb[i]) - other.rgb[i]) + std::abs(int(rgb[i + 1]) - other.rgb[i + 1]) +
                std::abs(int(rgb[i + 2]) - other.rgb[i + 2])) / 3.0;
    }
};

// Reads a PNG file as RGB; false when it is missing or unreadable.
inline bool readPngPicture(const std::string& path, RgbPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

// Writes an RGB picture as a PNG file; false when the file cannot be written.
inline bool writePngPicture(const std::string& path, const RgbPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}

// How far a fresh picture is from its reference.
struct PictureDifference {
    bool sameSize = false;
    double mean = 0;          // mean pixel difference over the whole picture, 0..255
    double worstBlock = 0;    // mean pixel difference of the worst block
    int worstX = 0, worstY = 0;   // that block's top-left pixel
};

// Blocks are kBlockSize pixels square (the last row and column of blocks may be smaller).
constexpr int kBlockSize = 8;

inline PictureDifference comparePictures(const RgbPicture& fresh, const RgbPicture& reference) {
    PictureDifference d;
    d.sameSize = fresh.width == reference.width && fresh.height == reference.height &&
                 fresh.rgb.size() == reference.rgb.size() && fresh.width > 0 && fresh.height > 0;
    if (!d.sameSize) return d;
    double total = 0;
    for (int by = 0; by < fresh.height; by += kBlockSize)
        for (int bx = 0; bx < fresh.width; bx += kBlockSize) {
            double block = 0;
            int pixels = 0;
            for (int y = by; y < std::min(by + kBlockSize, fresh.height); ++y)
                for (int x = bx; x < std::min(bx + kBlockSize, fresh.width); ++x, ++pixels)
                    block += fresh.pixelDifference(reference, x, y);
            total += block;
            if (block / pixels > d.worstBlock) {
                d.worstBlock = block / pixels;
                d.worstX = bx;
                d.worstY = by;
            }
        }
    d.mean = total / (double(fresh.width) * fresh.height);
    return d;
}

// A picture of where two pictures differ: the reference dimmed to grey, each differing pixel red
// by how much it differs (four times the difference, so that small ones show too).
inline RgbPicture differencePicture(const RgbPicture& fresh, const RgbPicture& reference) {
    RgbPicture out = reference;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x) {
            uint8_t* p = &out.rgb[(size_t(y) * size_t(reference.width) + size_t(x)) * 3];
            const int grey = (p[0] + p[1] + p[2]) / 9;
            const int red = std::min(255, int(4 * fresh.pixelDifference(reference, x, y)));
            p[0] = uint8_t(std::max(grey, red));
            p[1] = p[2] = uint8_t(grey);
        }
    return out;
}
