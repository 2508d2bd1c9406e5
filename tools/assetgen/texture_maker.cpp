/*
 * Paints the asset generator's textures from arithmetic and fixed seeds, so that each run gives
 * the same pictures. A painter sizes an Image, works out every pixel as a 0..1 float colour,
 * usually a base colour dimmed or blended by noise, and stores it through Image::set, which clamps
 * and rounds to bytes. The noise is built in three steps: hash gives a lattice point its number,
 * valueNoise blends four such numbers, and fractalNoise sums octaves of that. makeAllTextures runs
 * the painters and collects their pictures by file name; no state is kept between calls.
 */
#include "tools/assetgen/texture_maker.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Mixes a lattice point and a seed into 32 bits. The casts let negative coordinates wrap round,
// and unsigned products wrap by definition, so a point gives the same number on each run. Changing
// a constant here repaints the noisy textures.
uint32_t hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Takes the low 24 bits, as many as a float holds exactly, so the result spans 0 to 1 with both
// ends possible.
float unit(uint32_t h) { return float(h & 0xFFFFFF) / float(0xFFFFFF); }
// A NaN comes out as 0, because std::max keeps its first argument when the comparison fails.
float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
// Cubic ease with zero slope at 0 and 1, so that neighbouring noise cells meet without a crease;
// 0.25 gives about 0.156. It expects t in 0..1, since the curve turns back outside that range.
float smooth(float t) { return t * t * (3 - 2 * t); }
// t is not clamped here: outside 0..1 the colour overshoots a or b, so callers clamp a weight that
// could leave the range.
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scaled(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
Rgb rgb255(int r, int g, int b) { return {float(r) / 255, float(g) / 255, float(b) / 255}; }

// Wood: rings bent by noise, with fine fibre streaks along x.
Rgb woodAt(float x, float y, Rgb light, Rgb dark, uint32_t seed, float rings = 9.0f) {
    // Sampled slowly in y and faster in x, so the rings wander along the grain. The shift reaches
    // 1.6 * 0.35 = 0.56 in y, about five rings at the default of nine.
    float warp = fractalNoise(x * 3, y * 0.6f, 3, seed) * 1.6f;
    // Position inside the current ring, 0..1. fmod keeps the sign of its input, so this relies on
    // y not being negative.
    float ring = std::fmod((y + warp * 0.35f) * rings, 1.0f);
    // Folds the ring position into a triangle that is 1 at both ends and 0 in the middle, so the
    // jump from 1 back to 0 leaves no hard line. A position of 0.25 folds to 0.5, and so adds 0.35
    // of the dark colour below.
    float band = smooth(std::fabs(ring * 2 - 1));
    // The high y frequency changes the value from row to row while x moves slowly, which draws the
    // streaks. With the band's 0.7 the weight peaks at 0.95, so the pure dark colour is never
    // quite reached.
    float fibre = valueNoise(x * 40, y * 256, seed + 7) * 0.25f;
    return mix(light, dark, clamp01(band * 0.7f + fibre));
}

// A sphere-map picture: the reflected world of the stage as seen in a mirror ball, bright
// above (stage lights), warm at the horizon, dark below; tint gives chrome, brass or bronze.
Image environment(int size, Rgb tint, float contrast) {
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel centres mapped to -1..1; v is flipped so that the top row, stored first, is
            // the upper side of the ball.
            float u = (x + 0.5f) / size * 2 - 1, v = 1 - (y + 0.5f) / size * 2;
            float r2 = u * u + v * v;
            Rgb c;
            // The corners lie outside the ball and get a dim tint, which still goes through the
            // tinting and contrast below.
            if (r2 > 1) {
                c = scaled(tint, 0.25f);
            } else {
                // Height of the reflected direction: v of the ball maps to elevation.
                float elev = v;
                // Both blends reach their end colour at an elevation of about 0.77 (1 / 1.3) and
                // hold it up to the pole.
                Rgb sky = mix(rgb255(150, 155, 185), rgb255(250, 250, 255), clamp01(elev * 1.3f));
                Rgb ground = mix(rgb255(190, 130, 70), rgb255(50, 32, 20), clamp01(-elev * 1.3f));
                c = elev > 0 ? sky : ground;
                // Horizon glow and three stage lights.
                c = mix(c, rgb255(255, 220, 160), clamp01(1 - std::fabs(elev) * 8) * 0.6f);
                // Light centres in ball coordinates, all in the upper half. The glow falls off as
                // exp(-60 d) with d the squared distance: 0.1 away from a centre it is still about
                // 0.55.
                const float lights[3][2] = {{-0.45f, 0.55f}, {0.35f, 0.65f}, {0.05f, 0.3f}};
                for (const auto& l : lights) {
                    float d = (u - l[0]) * (u - l[0]) + (v - l[1]) * (v - l[1]);
                    float glow = std::exp(-d * 60);
                    c = mix(c, rgb255(255, 255, 255), clamp01(glow));
                }
                // Darken towards the rim, where grazing reflections show the dark hall.
                c = scaled(c, 1 - 0.3f * r2 * r2);
            }
            // Most of the scene's own hue is traded for the metal's: its brightness recolours the
            // tint, and a quarter of the original colour is kept so that sky and ground still
            // differ.
            float lum = (c.r + c.g + c.b) / 3;
            Rgb tinted{tint.r * lum, tint.g * lum, tint.b * lum};
            Rgb out = mix(tinted, c, 0.25f);
            // Contrast stretches each channel about mid-grey: at 1.2 a value of 0.75 becomes 0.8,
            // while a contrast below 1 pulls values towards 0.5.
            out = {clamp01((out.r - 0.5f) * contrast + 0.5f), clamp01((out.g - 0.5f) * contrast + 0.5f),
                   clamp01((out.b - 0.5f) * contrast + 0.5f)};
            img.set(x, y, out);
        }
    }
    return img;
}

// A flat colour whose brightness wanders by half of noise either way: 0.35 gives factors from
// 0.825 to 1.175, and 0 leaves the colour even. The mottling is measured in pixels, so a larger
// picture shows more blotches, not larger ones.
Image solid(int size, Rgb c, float noise, uint32_t seed) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.set(x, y, scaled(c, 1 + (fractalNoise(x / 16.0f, y / 16.0f, 3, seed) - 0.5f) * noise));
    return img;
}

// Coordinates are divided by size, so the number of rings across the picture stays the same at any
// resolution.
Image wood(int size, Rgb light, Rgb dark, uint32_t seed, float rings = 9.0f) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            img.set(x, y, woodAt(float(x) / size, float(y) / size, light, dark, seed, rings));
    return img;
}

// Drum head: off-white coated skin with faint mottling and a darker playing spot.
Image drumSkin(int size) {
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
            // Distance from the centre: 1 at the middle of each side, about 1.41 in the corners.
            float r = std::sqrt(u * u + v * v);
            Rgb c = scaled(rgb255(236, 230, 212), 0.92f + 0.12f * fractalNoise(x / 10.0f, y / 10.0f, 4, 77));
            // The playing spot is strongest in the centre, half way to the darker colour, and
            // fades to nothing at a radius of 0.25.
            c = mix(c, rgb255(190, 180, 160), clamp01(1 - r / 0.25f) * 0.5f);
            // The rim colour comes in from 0.9 and is complete at 1.0, so the corners are filled
            // with it; at 0.95 it is mixed half and half.
            if (r > 0.9f) c = mix(c, rgb255(160, 150, 130), clamp01((r - 0.9f) * 10));
            img.set(x, y, c);
        }
    }
    return img;
}

// Vertical gradient from top to bottom.
Image gradient(int w, int h, Rgb top, Rgb bottom) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        // Dividing by h - 1 makes the last row exactly the bottom colour; h must therefore be at
        // least 2.
        float t = float(y) / float(h - 1);
        for (int x = 0; x < w; ++x) img.set(x, y, mix(top, bottom, smooth(t)));
    }
    return img;
}

// Soft round cloud: as a mask (white around, dark inside) or in colour (colour on black).
Image puff(int size, Rgb colour, bool mask, uint32_t seed) {
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
            // Noise moves the outline in or out by up to 0.175, which makes the cloud ragged. It
            // depends only on the seed and the pixel, so puffs with equal size and seed have the
            // same shape.
            float r = std::sqrt(u * u + v * v) + (fractalNoise(x / 8.0f, y / 8.0f, 3, seed) - 0.5f) * 0.35f;
            // Fully dense up to a radius of about 0.55 (1 - 1 / 2.2), then fading to nothing at 1.
            float a = clamp01((1 - r) * 2.2f);
            a = smooth(a);
            // The mask goes from 1 outside down to 0.45 in the dense part and ignores colour; the
            // coloured kind goes from black up to 0.85 of the colour.
            if (mask)
                img.set(x, y, {1 - 0.55f * a, 1 - 0.55f * a, 1 - 0.55f * a});
            else
                img.set(x, y, scaled(colour, a * 0.85f));
        }
    }
    return img;
}

// Floor shadow mask: white all round, a soft dark blob filling the picture's inner part.
Image shadowMask(int size) {
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
            // Blends square and round distance, which gives a square with rounded corners: 1 at
            // the middle of a side, about 1.17 in a corner, so the corners stay white.
            float r = std::max(std::fabs(u), std::fabs(v)) * 0.6f + std::sqrt(u * u + v * v) * 0.4f;
            // Full darkness holds up to a distance of 2/3, where s is 0.4, then eases out to white
            // at 1.
            float a = smooth(clamp01((1 - r) * 3.0f));
            float s = 1 - 0.6f * a;
            img.set(x, y, {s, s, s});
        }
    }
    return img;
}

// Stage floor: warm planks running front to back with seams.
Image stageFloor(int size) {
    Image img(size, size);
    const int planks = 8;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The plank number and the position inside the plank agree only when size is a
            // multiple of planks; at 256 each plank is 32 pixels wide.
            int plank = x * planks / size;
            float fx = float(x % (size / planks)) / float(size / planks);
            // Grain runs along the plank (down the picture): the rings vary across it.
            Rgb c = woodAt(float(y) / size * 0.4f + plank * 0.13f, fx * 0.35f + plank * 0.37f, rgb255(168, 104, 52),
                           rgb255(110, 60, 28), 31 + uint32_t(plank), 3);
            // The hash depends on the plank alone, so a whole plank gets one brightness between
            // 0.9 and 1.1.
            c = scaled(c, 0.9f + 0.2f * unit(hash(plank, 3, 9)));
            // At 32 pixels to a plank only the first column passes (0 < 0.03, but 1/32 = 0.031),
            // so the seam is one pixel wide.
            if (fx < 0.03f) c = scaled(c, 0.45f);
            img.set(x, y, c);
        }
    }
    return img;
}

// Robe cloth with a woven cross pattern.
Image cloth(int size, Rgb c, uint32_t seed) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // A checkerboard of 2 x 2 pixel blocks, alternately darker and lighter than the
            // cloth's colour.
            float weave = ((x / 2 + y / 2) % 2) ? 0.92f : 1.05f;
            img.set(x, y, scaled(c, weave * (0.9f + 0.2f * fractalNoise(x / 12.0f, y / 12.0f, 3, seed))));
        }
    return img;
}

// Tartan: bands of a few colours crossing in a twill, for the bagpipe's bag.
Image tartan(int size) {
    Image img(size, size);
    // One sett of stripes across the picture: widths (pixels) and colours.
    const struct { int width; Rgb colour; } sett[] = {
        {10, rgb255(25, 60, 35)}, {2, rgb255(10, 10, 12)}, {8, rgb255(20, 35, 90)}, {2, rgb255(200, 30, 30)},
        {8, rgb255(20, 35, 90)}, {2, rgb255(10, 10, 12)}, {2, rgb255(230, 200, 60)},
    };
    // The stripe widths add up to 34 pixels; the sum is taken from the table, so a stripe can be
    // added or changed there without touching the lookup.
    int total = 0;
    for (const auto& s : sett) total += s.width;
    // Finds the stripe by subtracting widths until the remainder falls inside one. Pixel 47 wraps
    // to 13, less 10 is 3, less 2 is 1, which lies in the first blue stripe.
    auto stripeAt = [&](int p) {
        p %= total;
        for (const auto& s : sett) {
            if (p < s.width) return s.colour;
            p -= s.width;
        }
        // Not reached, since p is below the total of the widths; it gives the lambda a value on
        // every path.
        return sett[0].colour;
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Twill: warp and weft show in turn along diagonals.
            const bool warp = ((x + y) / 2) % 2 == 0;
            // The column's stripe gets 65% of the colour on warp threads and 35% on weft threads,
            // so crossings show both, and a stripe crossing its own colour stays solid.
            Rgb c = mix(stripeAt(x), stripeAt(y), warp ? 0.35f : 0.65f);
            img.set(x, y, scaled(c, 0.92f + 0.12f * fractalNoise(x / 10.0f, y / 10.0f, 2, 61)));
        }
    return img;
}

// Bamboo: pale yellow-green with fine fibres along the cane (down the picture) and darker flecks.
Image bamboo(int size) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Noise cells about one pixel wide and 25 tall, which the eye reads as fibres running
            // down the picture.
            const float fibre = 0.9f + 0.12f * valueNoise(x * 0.9f, y * 0.04f, 71);
            // Averaged octaves gather around 0.5, so only the peaks pass 0.72 and the flecks stay
            // sparse.
            const float fleck = fractalNoise(x / 6.0f, y / 20.0f, 3, 72) > 0.72f ? 0.8f : 1.0f;
            img.set(x, y, scaled(mix(rgb255(214, 190, 120), rgb255(170, 150, 80), valueNoise(x * 0.1f, y * 0.02f, 73)),
                                 fibre * fleck));
        }
    return img;
}

// A coloured string: a bright core with shading across its width (s across, t along).
Image stringTexture(int size, Rgb c) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size;
            // Half a sine wave across the width: 0.55 at the edges, full colour in the middle, so
            // a flat strip looks round.
            float shade = 0.55f + 0.45f * std::sin(u * kPi);
            // Diagonal ripples repeating every 8 pixels. A size that is a multiple of 8, such as
            // 16, lets the pattern continue when the picture is tiled.
            float twist = 0.9f + 0.1f * std::sin((x + y) * kPi / 4);
            img.set(x, y, scaled(c, shade * twist));
        }
    return img;
}

// Accordion key face: a mother-of-pearl white or black with an edge line.
Image accordionKey(int size, Rgb c, float edge) {
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            // Distance to the nearest side, as a share of the picture. At 32 pixels the border
            // below 0.06 is two pixels wide.
            float d = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
            Rgb k = scaled(c, 0.93f + 0.1f * fractalNoise(x / 6.0f, y / 6.0f, 2, 5));
            // edge below 1 darkens the line and above 1 lightens it; black keys use the latter, as
            // a darker line would hardly show on them.
            if (d < 0.06f) k = scaled(k, edge);
            img.set(x, y, k);
        }
    return img;
}

// Fill-bar colours: a glowing warm bar.
Image fillBar() {
    Image img(64, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            // Colour and glow depend on the row only, so the bar looks the same along its whole
            // length.
            float v = (y + 0.5f) / 16;
            float glow = 0.55f + 0.45f * std::sin(v * kPi);
            img.set(x, y, scaled(mix(rgb255(255, 200, 80), rgb255(230, 90, 20), v), glow));
        }
    return img;
}
}  // namespace

// Clamping here lets painters scale past 1 without a byte wrapping round. Rounding to nearest,
// instead of cutting off, brings a colour made by rgb255 back to its original bytes. x and y must
// lie inside the picture, as the index is not checked.
void Image::set(int x, int y, Rgb c) {
    uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    p[0] = uint8_t(std::lround(clamp01(c.r) * 255));
    p[1] = uint8_t(std::lround(clamp01(c.g) * 255));
    p[2] = uint8_t(std::lround(clamp01(c.b) * 255));
}

// The inverse of set up to rounding; the same bounds apply.
Rgb Image::get(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

float valueNoise(float x, float y, uint32_t seed) {
    // floor, not a plain cast, so that -0.5 belongs to cell -1 with fraction 0.5; a cast would
    // fold the two cells around zero into one.
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = smooth(x - float(x0)), fy = smooth(y - float(y0));
    float a = unit(hash(x0, y0, seed)), b = unit(hash(x0 + 1, y0, seed));
    float c = unit(hash(x0, y0 + 1, seed)), d = unit(hash(x0 + 1, y0 + 1, seed));
    // Bilinear blend written out: fx = fy = 0 gives a, and both at 1 leave d. It is a weighted
    // mean of the corners, so it stays within 0..1.
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

float fractalNoise(float x, float y, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave has its own seed; with a shared one, the octaves would repeat the same
        // lattice values at the origin and line up there.
        sum += valueNoise(x, y, seed + uint32_t(i) * 101) * amp;
        norm += amp;
        x *= 2;
        y *= 2;
        amp *= 0.5f;
    }
    // Dividing by the summed weights (0.875 for three octaves) brings the result back to 0..1 for
    // any count; octaves must be at least 1.
    return sum / norm;
}

// Cells are numbered row by row, four to a row. Chrome is 9, so column 1 and row 2: from 0.2734 to
// 0.4766 across and 0.5234 to 0.7266 down, with 6 pixels left out on each side. The layout must
// match the one makeAtlas paints.
Region atlasRegion(Cell cell) {
    int i = int(cell);
    float col = float(i % 4), row = float(i / 4);
    const float inset = 6.0f / 256.0f, cellSize = 64.0f / 256.0f;
    return {col * cellSize + inset, row * cellSize + inset, (col + 1) * cellSize - inset, (row + 1) * cellSize - inset};
}

Image makeAtlas(const AtlasPalette& palette) {
    // All sixteen cells need a default: the lookup below would turn a missing one into black. The
    // palette then overrides just the cells it names.
    std::map<Cell, Rgb> c = {
        {Cell::Body, rgb255(150, 80, 35)},   {Cell::BodyDark, rgb255(80, 40, 18)}, {Cell::Black, rgb255(22, 20, 20)},
        {Cell::Steel, rgb255(215, 215, 220)}, {Cell::Bronze, rgb255(200, 150, 80)}, {Cell::Ivory, rgb255(245, 240, 222)},
        {Cell::Skin, rgb255(232, 180, 145)},  {Cell::Hair, rgb255(240, 235, 215)},   {Cell::Felt, rgb255(150, 20, 30)},
        {Cell::Chrome, rgb255(230, 232, 240)}, {Cell::Gold, rgb255(225, 180, 70)},   {Cell::Shadow, rgb255(40, 36, 34)},
        {Cell::IvoryDown, rgb255(200, 195, 180)}, {Cell::BlackDown, rgb255(60, 58, 58)}, {Cell::Accent, rgb255(30, 30, 30)},
        {Cell::White, rgb255(255, 255, 255)}};
    for (const auto& [cell, colour] : palette.colours) c[cell] = colour;
    Image img(256, 256);
    for (int i = 0; i < 16; ++i) {
        Cell cell = Cell(i);
        Rgb base = c[cell];
        int cx = (i % 4) * 64, cy = (i / 4) * 64;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                Rgb px = base;
                float u = x / 64.0f, v = y / 64.0f;
                if ((cell == Cell::Body || cell == Cell::BodyDark) && palette.woodGrain) {
                    // Adding the cell number to the seed gives the two body cells different grain.
                    // Without woodGrain they fall through to the faint mottling at the end.
                    px = woodAt(u, v, base, scaled(base, 0.7f), palette.seed + uint32_t(i), 6);
                } else if (cell == Cell::Hair || cell == Cell::Bronze) {
                    px = scaled(base, 0.85f + 0.15f * valueNoise(x * 0.9f, y * 0.05f, 3));
                } else if (cell == Cell::Steel || cell == Cell::Chrome || cell == Cell::Gold) {
                    // Brightest along the middle of the cell like a polished rod. The factor can
                    // reach 1.1, and Image::set cuts off what passes full brightness.
                    px = scaled(base, 0.8f + 0.25f * std::sin(u * kPi) + 0.05f * valueNoise(x * 0.5f, y * 4.0f, 9));
                } else {
                    px = scaled(base, 0.96f + 0.06f * fractalNoise(x / 8.0f, y / 8.0f, 2, palette.seed + 50));
                }
                img.set(cx + x, cy + y, px);
            }
        }
    }
    return img;
}

std::map<std::string, Image> makeAllTextures() {
    std::map<std::string, Image> t;
    // Shared atlases: one per instrument whose body material also serves its small pieces.
    auto atlas = [&](const char* name, std::map<Cell, Rgb> colours, uint32_t seed, bool grain = true) {
        AtlasPalette p;
        p.colours = std::move(colours);
        p.seed = seed;
        p.woodGrain = grain;
        t[name] = makeAtlas(p);
    };
    atlas("PianoBody.bmp", {{Cell::Body, rgb255(18, 16, 18)}, {Cell::BodyDark, rgb255(60, 30, 14)}, {Cell::Accent, rgb255(190, 150, 60)}}, 3, false);
    atlas("GuitarBody.bmp", {{Cell::Body, rgb255(214, 150, 70)}, {Cell::BodyDark, rgb255(110, 50, 20)}, {Cell::Accent, rgb255(25, 20, 18)}}, 4);
    atlas("BassBody.bmp", {{Cell::Body, rgb255(170, 30, 30)}, {Cell::BodyDark, rgb255(90, 45, 20)}, {Cell::Accent, rgb255(235, 230, 220)}}, 5, false);
    atlas("SitarBody.bmp", {{Cell::Body, rgb255(190, 110, 45)}, {Cell::BodyDark, rgb255(95, 45, 18)}, {Cell::Accent, rgb255(235, 225, 200)}}, 14);
    atlas("BanjoBody.bmp", {{Cell::Body, rgb255(160, 95, 45)}, {Cell::BodyDark, rgb255(70, 35, 15)}, {Cell::White, rgb255(242, 238, 226)}}, 15);
    atlas("ShamisenBody.bmp", {{Cell::Body, rgb255(120, 55, 25)}, {Cell::BodyDark, rgb255(30, 18, 12)}, {Cell::Ivory, rgb255(240, 232, 210)}, {Cell::Felt, rgb255(170, 30, 40)}}, 16);
    atlas("ViolinSkin.bmp", {{Cell::Body, rgb255(170, 75, 25)}, {Cell::BodyDark, rgb255(95, 40, 15)}}, 6);
    atlas("ViolaSkin.bmp", {{Cell::Body, rgb255(140, 60, 28)}, {Cell::BodyDark, rgb255(75, 32, 14)}}, 7);
    atlas("CelloSkin.bmp", {{Cell::Body, rgb255(155, 70, 30)}, {Cell::BodyDark, rgb255(85, 38, 16)}}, 8);
    atlas("DoubleBassSkin.bmp", {{Cell::Body, rgb255(120, 58, 26)}, {Cell::BodyDark, rgb255(68, 30, 12)}}, 9);
    atlas("XylophoneBar.bmp", {{Cell::Body, rgb255(196, 120, 70)}, {Cell::BodyDark, rgb255(150, 85, 45)}, {Cell::Felt, rgb255(235, 235, 225)}}, 10);
    atlas("GlockenspielBar.bmp", {{Cell::Body, rgb255(215, 218, 226)}, {Cell::BodyDark, rgb255(185, 188, 200)}, {Cell::Felt, rgb255(60, 60, 160)}}, 11, false);
    atlas("VibesBar.bmp", {{Cell::Body, rgb255(210, 190, 120)}, {Cell::BodyDark, rgb255(170, 150, 90)}, {Cell::Felt, rgb255(90, 40, 140)}}, 12, false);
    atlas("MarimbaBar.bmp", {{Cell::Body, rgb255(120, 50, 35)}, {Cell::BodyDark, rgb255(85, 35, 25)}, {Cell::Felt, rgb255(220, 170, 60)}}, 13);

    // Metals for sphere-mapped parts.
    t["Chrome.bmp"] = environment(128, rgb255(230, 235, 245), 1.1f);
    t["Brass.bmp"] = environment(128, rgb255(255, 200, 90), 1.15f);
    t["Bronze.bmp"] = environment(128, rgb255(230, 160, 70), 1.05f);
    t["Silver.bmp"] = environment(128, rgb255(200, 205, 215), 0.9f);
    t["GoldLacquer.bmp"] = environment(128, rgb255(250, 215, 120), 1.2f);

    // Woods and surfaces.
    t["Wood.bmp"] = wood(128, rgb255(205, 150, 90), rgb255(150, 95, 50), 21);
    t["DarkWood.bmp"] = wood(128, rgb255(110, 58, 28), rgb255(60, 30, 14), 22);
    t["RedWood.bmp"] = wood(128, rgb255(150, 45, 30), rgb255(95, 25, 18), 23);
    t["LightWood.bmp"] = wood(128, rgb255(230, 195, 140), rgb255(195, 150, 95), 24);
    t["HornSkin.bmp"] = environment(128, rgb255(240, 190, 80), 1.1f);
    t["DrumSkin.bmp"] = drumSkin(128);
    t["DrumShell.bmp"] = solid(64, rgb255(150, 20, 35), 0.35f, 25);
    // Fewer rings than the default nine give the shells broad bands.
    t["CongaShell.bmp"] = wood(128, rgb255(200, 110, 50), rgb255(140, 70, 30), 26, 4);
    t["TaikoShell.bmp"] = wood(128, rgb255(120, 30, 20), rgb255(70, 20, 12), 27, 3);
    t["Skin.bmp"] = solid(64, rgb255(232, 180, 145), 0.12f, 28);
    t["Black.bmp"] = solid(64, rgb255(24, 22, 24), 0.2f, 29);
    t["Felt.bmp"] = cloth(64, rgb255(150, 20, 30), 30);
    t["ChoirRobe.bmp"] = cloth(64, rgb255(80, 40, 120), 31);
    t["AccordionBody.bmp"] = solid(64, rgb255(170, 20, 30), 0.15f, 32);
    t["AccordionFold.bmp"] = cloth(64, rgb255(35, 30, 35), 33);
    t["StageFloor.bmp"] = stageFloor(256);
    // Eight columns are enough, as the colour changes only from row to row.
    t["ScreenGradient.bmp"] = gradient(8, 256, rgb255(38, 26, 70), rgb255(4, 3, 10));
    t["SongFillbar.bmp"] = fillBar();
    t["Label.bmp"] = solid(64, rgb255(230, 220, 120), 0.1f, 34);
    t["Tartan.bmp"] = tartan(64);
    t["Bamboo.bmp"] = bamboo(128);
    t["Grenadilla.bmp"] = wood(128, rgb255(40, 30, 28), rgb255(14, 10, 10), 36);
    t["Glass.bmp"] = environment(128, rgb255(110, 200, 140), 1.0f);

    // Harp strings.
    t["HarpStringWhite.bmp"] = stringTexture(16, rgb255(235, 230, 215));
    t["HarpStringRed.bmp"] = stringTexture(16, rgb255(210, 40, 35));
    t["HarpStringBlue.bmp"] = stringTexture(16, rgb255(50, 80, 210));
    t["HarpStringWhitePlaying.bmp"] = stringTexture(16, rgb255(255, 255, 200));
    t["HarpStringRedPlaying.bmp"] = stringTexture(16, rgb255(255, 110, 90));
    t["HarpStringBluePlaying.bmp"] = stringTexture(16, rgb255(130, 170, 255));

    // Puffs: one mask, four colours.
    t["SteamPuffMask.bmp"] = puff(64, {1, 1, 1}, true, 40);
    t["SteamPuff.bmp"] = puff(64, rgb255(235, 235, 240), false, 40);
    t["SteamPuff_Whistle.bmp"] = puff(64, rgb255(160, 220, 255), false, 40);
    t["SteamPuff_Pop.bmp"] = puff(64, rgb255(255, 200, 120), false, 40);
    t["SteamPuff_Harmonica.bmp"] = puff(64, rgb255(180, 255, 170), false, 40);
    t["Shadow.bmp"] = shadowMask(64);
    t["ShadowColour.bmp"] = solid(8, {0, 0, 0}, 0, 35);

    // Accordion keys at rest and pressed.
    t["AccordianKey.bmp"] = accordionKey(32, rgb255(245, 242, 232), 0.8f);
    t["AccordianKeyDown.bmp"] = accordionKey(32, rgb255(255, 215, 140), 0.8f);
    t["AccordianKeyBlack.bmp"] = accordionKey(32, rgb255(30, 28, 30), 1.6f);
    t["AccordianKeyBlackDown.bmp"] = accordionKey(32, rgb255(120, 70, 30), 1.3f);
    return t;
}

}  // namespace assetgen
