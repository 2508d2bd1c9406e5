// Levels of detail: coarser versions of a model, drawn in its place while it is small on screen.
// The asset generator writes them into the archive beside the model as "<stem>.lod<L>.ms3d"
// (L = 1 .. kDetailLevels), level L built for a model at most kDetailLevelPixels[L - 1] pixels
// across (the diagonal of its box on screen), with the model's materials in the same order and
// fewer triangles. No GL: shared by the generator and the loader.
#pragma once

#include <string>

constexpr int kDetailLevels = 2;
// The largest on-screen size, in pixels, each coarser level is made for (finest first).
constexpr float kDetailLevelPixels[kDetailLevels] = {200, 80};
// Models with at most this many triangles get no coarser levels.
constexpr int kDetailLevelMinTriangles = 300;

// "Singer.ms3d", 1 -> "Singer.lod1.ms3d" (a name without the extension gets one appended).
inline std::string detailLevelName(const std::string& modelName, int level) {
    const std::string extension = ".ms3d";
    std::string stem = modelName;
    if (stem.size() >= extension.size()) {
        std::string tail = stem.substr(stem.size() - extension.size());
        for (char& c : tail) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail == extension) stem.resize(stem.size() - extension.size());
    }
    return stem + ".lod" + std::to_string(level) + extension;
}
