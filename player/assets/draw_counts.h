// What the models have handed to GL, counted as they draw: for measuring what a frame costs.
// Main thread only (written by the model draws, read and cleared by whoever measures).
#pragma once

#include <cstdint>

// Running totals since the last clear.
struct DrawCounts {
    int64_t triangles = 0;      // triangles submitted (a two-pass slot counts twice)
    int64_t draws = 0;          // geometry submissions: display lists called or meshes drawn immediately
    int64_t materials = 0;      // material colour sets (five glMaterial calls each)
    int64_t textureBinds = 0;   // glBindTexture calls
    int64_t modelDraws = 0;     // Model draw calls (draw, drawSphereMapped, drawGeometry)
    int64_t culledTriangles = 0; // triangles left out because the model lay wholly outside the view
};

// The totals; the model draws add to them.
inline DrawCounts drawCounts;

// The difference of two totals.
DrawCounts operator-(const DrawCounts& later, const DrawCounts& earlier);
// Adds one total to another.
DrawCounts& operator+=(DrawCounts& sum, const DrawCounts& part);
