// Fuzzes the BMP decoder; a picture it accepts must re-encode and decode to the same pixels.
#include <string>

#include "player/assets/bmp_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BmpImage image;
    std::string error;
    if (!decodeBmp(data, size, image, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (image.rgb.size() != size_t(image.width) * size_t(image.height) * 3) __builtin_trap();
    std::vector<uint8_t> again = writeBmp24(image.width, image.height, image.rgb);
    BmpImage back;
    if (!decodeBmp(again.data(), again.size(), back, error) || back.rgb != image.rgb) __builtin_trap();
    return 0;
}
