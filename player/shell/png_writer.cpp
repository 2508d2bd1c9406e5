#include "player/shell/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct PngWriteHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteHandles() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

struct FileCloser {
    void operator()(FILE* f) const { if (f) std::fclose(f); }
};

// Kept outside the function that calls setjmp, so no local of it is changed after the jump point.
bool encode(FILE* file, int width, int height, const uint8_t* rgb, std::string& error) {
    PngWriteHandles h;
    h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (h.png) h.info = png_create_info_struct(h.png);
    if (!h.png || !h.info) {
        error = "out of memory for the PNG encoder";
        return false;
    }
    std::vector<png_bytep> rows;
    rows.reserve(size_t(height));
    for (int y = height - 1; y >= 0; --y) rows.push_back(const_cast<png_bytep>(rgb + size_t(y) * size_t(width) * 3));
    if (setjmp(png_jmpbuf(h.png))) {
        error = "the PNG encoder failed";
        return false;
    }
    png_init_io(h.png, file);
    // Frames are many: favour speed over size. Each row is stored as the difference to the pixel on
    // its left and compressed as runs: the stage's gradients and flat colours then pack nearly as
    // well as with libpng's default (every row filter tried, zlib's match search) in about half the
    // time, the files a fifth bigger.
    png_set_compression_level(h.png, 3);
    png_set_filter(h.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_strategy(h.png, Z_RLE);
    png_set_IHDR(h.png, h.info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(h.png, h.info);
    png_write_image(h.png, rows.data());
    png_write_end(h.png, nullptr);
    return true;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const uint8_t* rgbBottomUp, std::string& error) {
    if (width <= 0 || height <= 0 || rgbBottomUp == nullptr) {
        error = path + ": no picture to write";
        return false;
    }
    const std::string temporary = path + ".part";
    std::unique_ptr<FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
    if (!file) {
        error = temporary + ": cannot be created";
        return false;
    }
    bool ok = encode(file.get(), width, height, rgbBottomUp, error);
    if (ok && std::fflush(file.get()) != 0) {
        ok = false;
        error = "the disk refused the data";
    }
    file.reset();
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = "cannot be renamed into place";
    }
    if (!ok) {
        std::remove(temporary.c_str());
        error = path + ": " + error;
    }
    return ok;
}
