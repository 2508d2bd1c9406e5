/*
 * Subtracts and adds draw counters field by field, so the cost of a stretch of drawing is the
 * totals after it minus a copy taken before.
 */
#include "player/assets/draw_counts.h"

DrawCounts operator-(const DrawCounts& later, const DrawCounts& earlier) {
    // Starts at zero, so a counter not subtracted below would show no difference.
    DrawCounts d;
    d.triangles = later.triangles - earlier.triangles;
    d.draws = later.draws - earlier.draws;
    d.materials = later.materials - earlier.materials;
    d.textureBinds = later.textureBinds - earlier.textureBinds;
    d.modelDraws = later.modelDraws - earlier.modelDraws;
    d.culledTriangles = later.culledTriangles - earlier.culledTriangles;
    return d;
}

DrawCounts& operator+=(DrawCounts& sum, const DrawCounts& part) {
    sum.triangles += part.triangles;
    sum.draws += part.draws;
    sum.materials += part.materials;
    sum.textureBinds += part.textureBinds;
    sum.modelDraws += part.modelDraws;
    sum.culledTriangles += part.culledTriangles;
    return sum;
}
