// Keys, holes and fingers on a blown tube held upright, its mouth at the top and its tube running
// down along -y, keys and holes facing +z (away from the player, who stands at -z): shared by the
// woodwinds and the bagpipe's chanter.
#pragma once

#include <string>

#include "tools/assetgen/mesh_builder.h"
#include "tools/assetgen/model_kit.h"

namespace assetgen {

// Where a key or hole sits on a tube along -y: pad centre on the surface and its outward normal.
struct Spot {
    Vec3 at, normal;
    float pad;   // pad or hole radius
};

// A tube's radius at height y, for the spots on it.
using Profile = float (*)(float y);

// The spot at height y, angle degrees round the tube (0 = +z, 90 = +x), pad radius, on a tube
// whose axis is offset by centre.
Spot spotOn(Profile radius, float y, float angle, float pad, Vec3 centre = {});
// A key's or hole's place on a tube: height, angle round the tube (degrees), pad radius.
struct KeyPlace {
    float y, angle, pad;
};
inline Spot spotAt(Profile radius, const KeyPlace& p, Vec3 centre = {}) { return spotOn(radius, p.y, p.angle, p.pad, centre); }
// The key rod beside a spot, where its arm is hinged (towards +x of the pad, round the tube).
Vec3 hingeOf(Profile radius, const Spot& s, Vec3 centre = {});

// A key: a domed cup (a ring key: an open ring round a pearl-less hole) with its pad, on its hole
// when down or lifted clear when up, and an arm to the key rod.
void padKey(MeshBuilder& b, const Spot& s, Vec3 hinge, bool down, bool ring, const std::string& metal);
// A silver pad key hinged on the rod beside it; a ring key shows the open hole in its centre,
// holeShare of the pad across, in the colour hole.
void keyWithRing(MeshBuilder& b, Profile radius, const Spot& s, bool down, bool ring, Rgb hole, float holeShare);
// The dark opening of a hole on the tube's surface.
void holeMark(MeshBuilder& b, const Spot& s);
// A short chimney under a key's pad, standing out of the tube.
void chimney(MeshBuilder& b, const Spot& s);

// A finger from its knuckle at base to a pad lying on the spot's hole (down) or lifted off it
// (up), bending over the tube; radius r.
void fingerOnHole(MeshBuilder& b, int skin, int nail, const Spot& s, Vec3 base, float r, bool down);
// A finger model: skin and nail materials, one finger.
Mesh fingerModel(const Spot& s, Vec3 base, float r, bool down);
// Both hands behind a tube held upright: the upper (left) palm at height upper coming from +x,
// the lower (right) one at lower from -x.
Mesh palms(float upper, float lower, float size);

}  // namespace assetgen
