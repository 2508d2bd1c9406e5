// The backdrop drawn as bands of rows of one colour. The backdrop lies behind everything and is
// drawn with the identity model-view matrix, so its picture depends only on the projection and the
// viewport; for the stage's gradient every row of it is one colour. Drawn as a model it costs the
// software renderer a lit, textured, depth-tested pass over the whole window (most of it failing the
// depth test behind the floor and the band, which costs nearly as much as passing). So the backdrop
// is drawn once, read back and cut into runs of rows of one colour, and each frame starts with those
// runs as flat-coloured quads, with no texture, lighting or depth test, instead of clearing the
// colour buffer and drawing the backdrop later. A backdrop whose rows are not each of one colour is
// drawn as a model, as before. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "player/shell/floor_cover.h"

// A run of window rows [firstRow, firstRow + rows) of one colour (rows counted from the bottom).
struct RowBand {
    int firstRow = 0, rows = 0;
    uint8_t rgb[3] = {0, 0, 0};
};

// Cuts a width x height RGB picture (rows bottom first, packed) into runs of rows of one colour;
// false (and no bands) when some row holds more than one colour.
bool findRowBands(const uint8_t* rgb, int width, int height, std::vector<RowBand>& bands);

class BackdropBands {
public:
    // True when the backdrop can be cleared as bands in the current viewport and projection. When
    // either changed since the last call, draws the backdrop alone through drawBackdrop into the back
    // buffer as a batch of its own and reads it back (the frame drawn next clears it all again).
    bool prepare(const std::function<void()>& drawBackdrop);
    // Draws the backdrop over the viewport, run by run, as flat-coloured quads that leave the
    // depth buffer alone; the GL state is left as it was. Only after prepare returned true. The
    // pixels cover (one record per viewport row, as floorCoverRows gives them) says another
    // opaque drawing will cover are left out, give or take a few for whole quads; an empty cover
    // or one of another height leaves out none.
    void draw(const std::vector<RowCover>& cover = {}) const;
    // Forgets the bands: the next prepare reads the backdrop back again.
    void reset();

private:
    float projection_[16] = {};
    int viewport_[4] = {0, 0, 0, 0};
    bool known_ = false;      // projection_ and viewport_ hold the last prepare's
    std::vector<RowBand> bands_;   // cover the viewport; empty when its rows are not each one colour
};
