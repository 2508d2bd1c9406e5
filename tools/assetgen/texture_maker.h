// Procedural pictures of the asset generator: noise, wood, metal, skins, the sphere-map
// environment, puffs, shadows, and the texture atlas that lets one material serve every piece of
// an instrument (keys, strings, fingers and bow are drawn under the body's first material).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/assetgen/mesh_builder.h"

namespace assetgen {

struct Rgb {
    float r = 0, g = 0, b = 0;  // 0..1
};

// A picture in memory, rows from the top down, RGB.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    Image() = default;
    Image(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, 0) {}
    void set(int x, int y, Rgb c);
    Rgb get(int x, int y) const;
};

// Deterministic value noise in 0..1 (smooth), and its sum over octaves.
float valueNoise(float x, float y, uint32_t seed);
float fractalNoise(float x, float y, int octaves, uint32_t seed);

// The cells of the shared 4 x 4 atlas layout (each a 64 x 64 square of a 256 x 256 picture).
enum class Cell : int {
    Body = 0,      // the instrument's main surface (lacquered wood, case)
    BodyDark,      // a darker trim of it (rims, neck back)
    Black,         // ebony, black lacquer, fingerboards
    Steel,         // plain strings, frets, chrome parts
    Bronze,        // wound strings
    Ivory,         // white keys, nuts, saddles
    Skin,          // fingers and hands
    Hair,          // bow hair
    Felt,          // red felt, cloth
    Chrome,        // bright metal
    Gold,          // brass and gold trim
    Shadow,        // dark grey (hit shadows)
    IvoryDown,     // a pressed white key, slightly shaded
    BlackDown,     // a pressed black key, slightly lifted in tone
    Accent,        // rosettes, pickguards, labels
    White,         // plain white
};
Region atlasRegion(Cell cell);  // the cell's texture coordinates (inset against filtering bleed)

// Colours of the atlas cells for one instrument; unset cells keep neutral defaults.
struct AtlasPalette {
    std::map<Cell, Rgb> colours;
    bool woodGrain = true;  // grain on the body cells
    uint32_t seed = 1;
};
Image makeAtlas(const AtlasPalette& palette);

// Every texture of the catalogue by file name.
std::map<std::string, Image> makeAllTextures();

}  // namespace assetgen
