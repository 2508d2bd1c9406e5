// Writing RGB pictures as PNG files (libpng).
#pragma once

#include <cstdint>
#include <string>

// Writes width x height RGB pixels (rows bottom first, as GL reads them back, packed) to path as
// an 8-bit RGB PNG. False with the reason in error; no half-written file is left at path.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgbBottomUp, std::string& error);
