// Which pixels of each window row the stage floor's top is sure to cover, so that the backdrop,
// drawn first, can leave them out: the floor (drawn later, opaque, over a cleared depth buffer)
// writes every one of them again, or an instrument in front of it does. Pure geometry, no GL.
#pragma once

#include <vector>

class Model;

// The floor's top face in the model's own coordinates: a flat convex outline at height y,
// counter-clockwise seen from above (x, z pairs).
struct FloorTop {
    float y = 0;
    std::vector<float> x, z;
};

// The top face of the floor model: the convex outline of the highest vertices of its first
// material, which must together make one flat face without holes (the stage's planks). False when
// the model has no such material.
bool floorTopOf(const Model& floor, FloorTop& top);

// A row's covered pixels: those whose centres lie in (left, right), in window x; none when
// left >= right.
struct RowCover {
    float left = 0, right = 0;
};

// For each row of the viewport (bottom row first), the pixels the floor's top covers when drawn
// with the given model-view matrix (the floor's placement included), projection and viewport
// (column-major, as GL keeps them), with margin pixels left out at each end for rounding. Rows it
// does not reach get nothing; so do all rows when the eye is below the face (it is culled) or a
// matrix is not finite.
void floorCoverRows(const FloorTop& top, const float modelView[16], const float projection[16], const int viewport[4],
                    float margin, std::vector<RowCover>& rows);
