/*
 * Builds keys, holes, fingers and palms for upright blown tubes. A spot, made by spotOn from the
 * tube's radius, gives the surface point, outward normal and size that the other parts are placed
 * by. Parts that sit on the tube are drawn in a local frame set up by faceOut, between push and
 * pop, while arms and fingers are drawn straight from points. Geometry takes the builder's current
 * material, so materials are chosen before the shapes.
 */
#include "tools/assetgen/tone_holes.h"

#include <cmath>

namespace assetgen {

namespace {
// Turns the builder so that +y points along the spot's normal, at its centre moved out by lift.
void faceOut(MeshBuilder& b, const Spot& s, float lift) {
    // Only the normal's x and z are used, so it must be horizontal, as spotOn makes it. The tilt
    // by 90 degrees brings +y to +z, and the turn about y then swings that to the normal. The
    // caller restores the frame.
    const Vec3 c = s.at + s.normal * lift;
    b.translate(c.x, c.y, c.z);
    b.rotateY(std::atan2(s.normal.x, s.normal.z) * 180 / kPi);
    b.rotateX(90);
}

// A palm behind the tube (-z side) at height y, with the forearm going down and back; side
// +1 for a hand coming from +x, -1 from -x.
void palm(MeshBuilder& b, float y, float side, float size) {
    b.ellipsoid({side * 1.6f * size, y, -1.4f * size}, Vec3{0.75f, 1.5f, 1.2f} * size, 12, 8);
    const std::vector<float> arm{0.7f * size, 0.8f * size, 0.9f * size};
    b.tube({{side * 1.8f * size, y - 0.8f * size, -2.0f * size}, {side * 2.6f * size, y - 3.0f * size, -4.0f * size},
            {side * 3.4f * size, y - 6.5f * size, -7.0f * size}},
           0.75f * size, 10, true, &arm);
}
}  // namespace

Spot spotOn(Profile radius, float y, float angle, float pad, Vec3 centre) {
    const float a = angle * kPi / 180;
    // The normal stays horizontal even where the tube flares. An angle of 90 gives (1, 0, 0), a
    // point on the +x side.
    const Vec3 n{std::sin(a), 0, std::cos(a)};
    return {centre + n * radius(y) + Vec3{0, y, 0}, n, pad};
}

Vec3 hingeOf(Profile radius, const Spot& s, Vec3 centre) {
    // 0.8 radians, about 46 degrees, further round than the pad; the rod stands 0.18 clear of the
    // surface.
    const float a = std::atan2(s.normal.x, s.normal.z) + 0.8f;
    return centre + Vec3{std::sin(a), 0, std::cos(a)} * (radius(s.at.y) + 0.18f) + Vec3{0, s.at.y, 0};
}

void padKey(MeshBuilder& b, const Spot& s, Vec3 hinge, bool down, bool ring, const std::string& metal) {
    const float lift = down ? 0.06f : 0.4f;
    b.addMaterial(shiny("key", metal));
    b.push();
    faceOut(b, s, lift);
    if (ring) {
        b.torus(s.pad, 0.09f, 12, 4);
        b.cylinder(s.pad * 1.05f, -0.06f, 0.02f, 12, false);
    } else {
        b.lathe({{s.pad, 0}, {s.pad * 1.02f, 0.1f}, {s.pad * 0.75f, 0.2f}, {0, 0.24f}}, 12, false, false);
        b.torus(s.pad, 0.05f, 10, 3);
    }
    b.pop();
    // The arm joins two points given outside the pad's frame, so it comes after the pop.
    const Vec3 c = s.at + s.normal * lift;
    b.tube({c + s.normal * 0.1f, hinge + s.normal * 0.05f}, 0.06f, 5, true);
    b.addMaterial(coloured("pad", {0.86f, 0.8f, 0.66f}, 5));
    b.push();
    faceOut(b, s, lift);
    if (ring)
        b.torus(s.pad * 0.8f, 0.06f, 10, 3);   // the pad's rim seen through the ring
    else
        b.cylinder(s.pad * 0.94f, -0.08f, 0.0f, 10, true);
    b.pop();
}

void keyWithRing(MeshBuilder& b, Profile radius, const Spot& s, bool down, bool ring, Rgb hole, float holeShare) {
    // hingeOf gets no centre, so the tube's axis must pass through the origin.
    padKey(b, s, hingeOf(radius, s), down, ring, "Silver.bmp");
    if (ring) {
        b.addMaterial(coloured("hole", hole, 0));
        holeMark(b, Spot{s.at, s.normal, s.pad * holeShare});
    }
}

void holeMark(MeshBuilder& b, const Spot& s) {
    b.push();
    faceOut(b, s, 0.0f);
    // Stands 0.03 proud so the tube's surface does not cover it. The caller sets the material.
    b.cylinder(s.pad, -0.02f, 0.03f, 10, true);
    b.pop();
}

void chimney(MeshBuilder& b, const Spot& s) {
    b.push();
    // Starts 0.12 inside the tube and ends 0.02 outside, hiding the lower edge in the wall.
    faceOut(b, s, -0.12f);
    b.cylinder(s.pad * 0.85f, 0, 0.14f, 10, false);
    b.pop();
}

void fingerOnHole(MeshBuilder& b, int skin, int nail, const Spot& s, Vec3 base, float r, bool down) {
    // Down, the tip's centre is one tip radius (0.85 r) off the surface, so it just touches. Up
    // with r = 0.5 it is 1.4 away, leaving 0.975 free.
    const Vec3 pad = s.at + s.normal * (down ? r * 0.85f : r + 0.9f);
    const Vec3 middle = base + (pad - base) * 0.5f + s.normal * (down ? 0.9f : 1.3f);
    b.useMaterial(skin);
    const std::vector<float> radii{r, r * 0.92f, r * 0.82f};
    b.tube({base, middle, pad}, r, 8, false, &radii);
    // Balls at the three points round off the tube's open ends and its bend.
    b.ellipsoid(base, {r, r, r}, 8, 5);
    b.ellipsoid(middle, {r * 0.92f, r * 0.92f, r * 0.92f}, 8, 5);
    b.ellipsoid(pad, {r * 0.85f, r * 0.85f, r * 0.85f}, 8, 5);
    b.useMaterial(nail);
    const Vec3 along = normalized(pad - middle);
    const float n = r * 0.45f;
    b.ellipsoid(pad + s.normal * (r * 0.5f) - along * (r * 0.3f), {n, n, n}, 6, 4);
}

Mesh fingerModel(const Spot& s, Vec3 base, float r, bool down) {
    MeshBuilder b;
    const int skin = b.addMaterial(matte("skin", "Skin.bmp"));
    const int nail = b.addMaterial(coloured("nail", {0.93f, 0.78f, 0.74f}, 40));
    fingerOnHole(b, skin, nail, s, base, r, down);
    return b.take();
}

Mesh palms(float upper, float lower, float size) {
    MeshBuilder b;
    b.addMaterial(matte("skin", "Skin.bmp"));
    palm(b, upper, 1.0f, size);
    palm(b, lower, -1.0f, size);
    return b.take();
}

}  // namespace assetgen
