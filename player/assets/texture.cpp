#include "player/assets/texture.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "player/assets/archive.h"
#include "player/assets/bmp_format.h"

namespace {
// The textures made from all-black pictures (main thread).
std::unordered_set<GLuint> blackTextures;
}  // namespace

bool textureIsBlack(GLuint texture) { return texture != 0 && blackTextures.count(texture) != 0; }

GLuint makeTextureFromBmp(const uint8_t* data, size_t size) {
    BmpImage image;
    std::string error;
    if (!decodeBmp(data, size, image, error)) return 0;
    // GL reads rows at its default unpack alignment of 4, so rows whose length is not a multiple
    // of 4 are handed over padded.
    size_t rowBytes = size_t(image.width) * 3;
    size_t stride = (rowBytes + 3) & ~size_t(3);
    std::vector<uint8_t> padded;
    const uint8_t* pixels = image.rgb.data();
    if (stride != rowBytes) {
        padded.assign(stride * size_t(image.height), 0);
        for (int row = 0; row < image.height; ++row)
            std::memcpy(&padded[row * stride], &image.rgb[row * rowBytes], rowBytes);
        pixels = padded.data();
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A name GL hands out again after a delete must not keep an old picture's mark.
    if (std::all_of(image.rgb.begin(), image.rgb.end(), [](uint8_t v) { return v == 0; }))
        blackTextures.insert(texture);
    else
        blackTextures.erase(texture);
    return texture;
}

GLuint makeTextureFromBmp(const std::vector<uint8_t>& bytes) { return makeTextureFromBmp(bytes.data(), bytes.size()); }

GLuint loadArchiveTexture(const std::string& name, FILE* stream, const std::vector<ArchiveEntry>& entries) {
    std::vector<uint8_t> bytes;
    if (!findArchiveFile(stream, entries, name, bytes)) return 0;
    return makeTextureFromBmp(bytes);
}

GLuint ArchiveTextureCache::load(const std::string& name, FILE* stream, const std::vector<ArchiveEntry>& entries) {
    std::string key = name;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    auto found = made_.find(key);
    if (found != made_.end()) return found->second;
    GLuint texture = loadArchiveTexture(name, stream, entries);
    made_.emplace(std::move(key), texture);
    return texture;
}
