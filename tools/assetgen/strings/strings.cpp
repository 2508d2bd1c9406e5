// Guitar, bass, bowed strings, harp, string ensemble, pizzicato strings and choir.
//
// Guitar and bass: the strings lie in the plane z = 0 (the front, +z, faces the audience); the
// still string model hangs from its nut end down to -34.7 (guitar) or -46.081 (bass), the
// vibrating model rises from the saddle end up the same length, so that the draw's scaling by
// the finger's share joins them at the finger. Bowed strings: string length 15, nut at y = 8.837,
// bridge at y = -6.162, in violin units; cello and double bass are drawn scaled from the same
// units. Harp strings rise 72 units along +y before their per-string scale. Body, strings,
// finger and bow of one instrument share the atlas of the body's first material.
#include <cmath>
#include <iterator>
#include <utility>

#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"

namespace assetgen {

namespace {
// Fretted instruments.
struct FrettedShape {
    const char* atlas;
    float scale;       // string length
    float nutY;        // string top
    float nutHalf;     // fretboard half width at the nut
    float endHalf;     // at its body end
    float boardEndY;   // where the fretboard ends over the body
    BoutShape body;
    float bodyBack;    // z of the body's back
    int pegsPerSide[2];
};

const FrettedShape kGuitar{"GuitarBody.bmp", 34.7f, 16.595f, 0.95f, 1.35f, -3.0f,
                           {-16.5f, 10.0f, 7.5f, -3.5f, 7.8f, 5.5f, 6.3f}, -5.5f, {3, 3}};
const FrettedShape kBass{"BassBody.bmp", 46.081f, 19.492f, 0.95f, 1.55f, -8.0f,
                         {-26.5f, 10.5f, 7.5f, -13.5f, 8.5f, 5.5f, 7.2f}, -2.9f, {0, 4}};

void fretboard(MeshBuilder& b, const FrettedShape& s) {
    float y0 = s.boardEndY, y1 = s.nutY;
    Vec3 bottom[4] = {{-s.endHalf, y0, -0.4f}, {s.endHalf, y0, -0.4f}, {s.nutHalf, y1, -0.4f}, {-s.nutHalf, y1, -0.4f}};
    Vec3 top[4] = {{-s.endHalf, y0, -0.12f}, {s.endHalf, y0, -0.12f}, {s.nutHalf, y1, -0.12f}, {-s.nutHalf, y1, -0.12f}};
    // Seen from +z the face order above is counter-clockwise.
    b.useRegion(atlasRegion(Cell::Black));
    hexahedron(b, bottom, top);
    // Neck behind the board.
    b.useRegion(atlasRegion(Cell::BodyDark));
    Vec3 nb[4] = {{-s.endHalf, y0, -1.6f}, {s.endHalf, y0, -1.6f}, {s.nutHalf, y1, -1.3f}, {-s.nutHalf, y1, -1.3f}};
    Vec3 nt[4] = {bottom[0], bottom[1], bottom[2], bottom[3]};
    hexahedron(b, nb, nt);
    // Frets and inlays.
    auto halfAt = [&](float y) { return s.nutHalf + (s.endHalf - s.nutHalf) * (s.nutY - y) / (s.nutY - s.boardEndY); };
    for (int n = 1; n <= 22; ++n) {
        float y = s.nutY - s.scale * (1 - std::pow(2.0f, -float(n) / 12));
        if (y < s.boardEndY + 0.2f) break;
        float w = halfAt(y);
        b.useRegion(atlasRegion(Cell::Steel));
        b.box({-w, y - 0.06f, -0.12f}, {w, y + 0.06f, -0.03f});
        if (n == 3 || n == 5 || n == 7 || n == 9 || n == 12 || n == 15 || n == 17) {
            float ym = y + s.scale * (std::pow(2.0f, -float(n - 1) / 12) - std::pow(2.0f, -float(n) / 12)) * 0.5f;
            b.useRegion(atlasRegion(Cell::Ivory));
            for (float x : n == 12 ? std::vector<float>{-0.45f, 0.45f} : std::vector<float>{0.0f}) {
                b.translated(x, ym, -0.12f, [&] { b.rotateX(90); b.cylinder(0.16f, 0, 0.01f, 8, true); });
            }
        }
    }
    // Nut.
    b.useRegion(atlasRegion(Cell::Ivory));
    b.box({-s.nutHalf, s.nutY - 0.05f, -0.4f}, {s.nutHalf, s.nutY + 0.3f, 0.0f});
}

void headstock(MeshBuilder& b, const FrettedShape& s) {
    b.push();
    b.translate(0, s.nutY + 0.3f, -0.4f);
    b.rotateX(-12);
    b.useRegion(atlasRegion(Cell::BodyDark));
    float len = s.pegsPerSide[0] == 0 ? 9.0f : 7.5f;
    Vec3 bottom[4] = {{-s.nutHalf, 0, -0.6f}, {s.nutHalf, 0, -0.6f}, {1.5f, len, -0.6f}, {-1.5f, len, -0.6f}};
    Vec3 top[4] = {{-s.nutHalf, 0, 0}, {s.nutHalf, 0, 0}, {1.5f, len, 0}, {-1.5f, len, 0}};
    hexahedron(b, bottom, top);
    b.useRegion(atlasRegion(Cell::Chrome));
    for (int side = 0; side < 2; ++side) {
        int n = s.pegsPerSide[side];
        float dir = side == 0 ? -1.0f : 1.0f;
        for (int i = 0; i < n; ++i) {
            float y = 1.5f + float(i) * (len - 2.5f) / float(std::max(n - 1, 1));
            b.tube({{dir * 1.3f, y, -0.3f}, {dir * 2.3f, y, -0.3f}}, 0.16f, 6, true);
            b.translated(dir * 2.5f, y, -0.3f, [&] { b.ellipsoid({0, 0, 0}, {0.25f, 0.45f, 0.15f}, 6, 4); });
            b.translated(dir * 0.9f, y, 0, [&] { b.rotateX(90); b.cylinder(0.22f, 0, 0.25f, 8, true); });
        }
    }
    b.pop();
}

// A closed outline through the given points, rounded by a Catmull-Rom curve (steps per span).
std::vector<Vec2> roundedOutline(const std::vector<Vec2>& points, int steps) {
    std::vector<Vec2> out;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p0 = points[(i + n - 1) % n], p1 = points[i], p2 = points[(i + 1) % n], p3 = points[(i + 2) % n];
        for (int k = 0; k < steps; ++k) {
            const float t = float(k) / float(steps), t2 = t * t, t3 = t2 * t;
            auto at = [&](float a, float b, float c, float d) {
                return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
            };
            out.push_back({at(p0.x, p1.x, p2.x, p3.x), at(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    return out;
}

// The electric bass's solid body: offset double cutaway, the horn on the low-string side (−x)
// reaching further up the neck than the other. Counter-clockwise from the bottom.
std::vector<Vec2> solidBassOutline() {
    return roundedOutline({{0.0f, -31.6f},  {4.6f, -31.0f},  {7.9f, -28.9f},  {9.1f, -25.6f},  {8.5f, -22.2f},
                           {7.3f, -19.8f},  {7.5f, -17.0f},  {8.2f, -14.2f},  {7.9f, -11.6f},  {6.6f, -11.0f},
                           {5.3f, -12.0f},  {3.6f, -13.4f},  {2.0f, -12.4f},  {1.7f, -10.0f},  {0.0f, -9.4f},
                           {-1.7f, -9.6f},  {-2.4f, -8.6f},  {-3.8f, -6.9f},  {-5.5f, -6.2f},  {-6.7f, -7.0f},
                           {-7.1f, -9.2f},  {-7.2f, -12.5f}, {-7.0f, -15.5f}, {-7.2f, -18.6f}, {-8.6f, -21.8f},
                           {-9.2f, -25.6f}, {-8.0f, -28.9f}, {-4.6f, -31.0f}},
                          5);
}

Mesh frettedBody(const FrettedShape& s, bool guitar) {
    MeshBuilder b;
    b.addMaterial(lacquered("body", s.atlas));
    b.useRegion(atlasRegion(Cell::Body));
    b.extrude(guitar ? boutOutline(s.body, 40) : solidBassOutline(), s.bodyBack, -0.4f);
    if (guitar) {
        // Sound hole with a rosette, bridge and saddle.
        b.useRegion(atlasRegion(Cell::Accent));
        b.push();
        b.translate(0, -6.5f, -0.4f);
        b.rotateX(90);
        b.cylinder(2.3f, 0, 0.02f, 20, true);
        b.useRegion(atlasRegion(Cell::Ivory));
        b.torus(2.7f, 0.16f, 24, 4);
        b.pop();
        b.useRegion(atlasRegion(Cell::BodyDark));
        b.box({-3.2f, -19.3f, -0.4f}, {3.2f, -17.6f, -0.05f});
        // Binding around the top.
        b.useRegion(atlasRegion(Cell::Ivory));
        auto outline = boutOutline(s.body, 40);
        for (size_t i = 0; i < outline.size(); ++i) {
            Vec2 a = outline[i], c = outline[(i + 1) % outline.size()];
            b.tube({{a.x, a.y, -0.45f}, {c.x, c.y, -0.45f}}, 0.08f, 4, false);
        }
    } else {
        // Pickguard, pickups and the bridge plate of the bass.
        b.useRegion(atlasRegion(Cell::Accent));
        std::vector<Vec2> guard = roundedOutline({{-3.5f, -23.5f}, {2.6f, -23.0f}, {5.2f, -19.5f}, {4.6f, -13.5f},
                                                  {2.0f, -10.8f}, {-2.0f, -10.0f}, {-5.2f, -11.0f}, {-6.2f, -17.0f},
                                                  {-5.6f, -21.5f}},
                                                 3);
        b.extrude(guard, -0.4f, -0.3f);
        b.useRegion(atlasRegion(Cell::Black));
        b.box({-2.2f, -21, -0.3f}, {0.2f, -19.2f, -0.12f});
        b.box({-0.2f, -22.6f, -0.3f}, {2.2f, -20.8f, -0.12f});
        // The pickups sit just under the strings, a pole piece under each string: two strings over each
        // half of the split pickup.
        b.useRegion(atlasRegion(Cell::Chrome));
        const float poleX[4] = {-1.72f, -0.78f, 0.32f, 1.27f}, poleY[4] = {-20.1f, -20.1f, -21.7f, -21.7f};
        for (int k = 0; k < 4; ++k) {
            b.translated(poleX[k], poleY[k], -0.12f, [&] { b.rotateX(90); b.cylinder(0.2f, 0, 0.04f, 8, true); });
        }
        b.useRegion(atlasRegion(Cell::Chrome));
        b.box({-2.5f, -27.6f, -0.4f}, {2.5f, -26.0f, -0.05f});
        for (int k = 0; k < 3; ++k) {
            b.push();
            b.translate(4.0f, -29.0f + 1.6f * float(k), -0.3f);
            b.rotateX(90);
            b.cylinder(0.45f, 0, 0.5f, 10, true);
            b.pop();
        }
    }
    b.useRegion(atlasRegion(Cell::Ivory));
    b.box({-2.0f, s.nutY - s.scale - 0.15f, -0.4f}, {2.0f, s.nutY - s.scale + 0.15f, 0.0f});  // saddle
    fretboard(b, s);
    headstock(b, s);
    return b.take();
}

// Still strings hang down from the nut end; vibrating ones rise from the saddle end.
Mesh stringModel(const char* atlas, Cell cell, float length, float radius, int frame, float amplitude) {
    MeshBuilder b;
    b.addMaterial(lacquered("string", atlas));
    b.useRegion(atlasRegion(cell));
    if (frame < 0) {
        b.push();
        b.translate(0, -length, 0);
        stringAlongY(b, length, radius, 0, 0);
        b.pop();
    } else {
        stringAlongY(b, length, radius, vibrationAmplitude(frame, amplitude), vibrationHarmonic(frame, amplitude));
    }
    return b.take();
}

// A curled finger pressing a string at the origin (the string plane z = 0): the pad on the
// string, a nail on the tip, and three bones with their joints arching up (+z) and over the
// neck's low-string edge (−x) to the knuckle, where the hand goes behind the neck.
Mesh fingerTip(const char* atlas, float size) {
    MeshBuilder b;
    b.addMaterial(lacquered("finger", atlas));
    b.useRegion(atlasRegion(Cell::Skin));
    const Vec3 tip{0, 0, 0.3f * size}, dip{-0.3f * size, 0.05f * size, 1.0f * size},
        pip{-1.15f * size, 0.1f * size, 1.5f * size}, knuckle{-2.2f * size, 0.15f * size, 1.15f * size},
        palm{-2.7f * size, 0.2f * size, 0.1f * size};
    b.ellipsoid(tip, {0.27f * size, 0.34f * size, 0.3f * size}, 10, 6);
    b.tube({tip, dip}, 0.25f * size, 8, false);
    b.tube({dip, pip}, 0.28f * size, 8, false);
    b.tube({pip, knuckle}, 0.31f * size, 8, false);
    b.tube({knuckle, palm}, 0.42f * size, 8, true);
    for (const auto& [joint, radius] : {std::pair{dip, 0.27f}, {pip, 0.3f}, {knuckle, 0.36f}}) {
        b.translated(joint.x, joint.y, joint.z, [&] { b.sphere(radius * size, 8, 5); });
    }
    b.useRegion(atlasRegion(Cell::Ivory));
    b.ellipsoid({0.08f * size, 0.0f, 0.52f * size}, {0.17f * size, 0.22f * size, 0.08f * size}, 8, 4);
    return b.take();
}

// Bowed strings, in violin units.
struct BowedShape {
    const char* atlas;
    BoutShape body;
    float rib;       // depth of the ribs
    float endpin;    // length of the endpin below the body (0: none)
    bool bassBuild;  // sloping shoulders, a flat back and metal tuning machines
};
const BowedShape kViolin{"ViolinSkin.bmp", {-9.4f, 4.7f, 4.3f, -0.2f, 3.8f, 3.0f, 2.5f}, 1.4f, 0, false};
const BowedShape kCello{"CelloSkin.bmp", {-9.4f, 4.9f, 4.3f, -0.3f, 4.0f, 3.1f, 2.7f}, 2.8f, 7, false};
// The double bass: its bouts (lower bout, waist, widest point of the upper bout) outlined below.
const BowedShape kDoubleBass{"DoubleBassSkin.bmp", {-9.0f, 5.2f, 4.7f, -1.6f, 4.0f, 4.2f, 3.5f}, 3.6f, 4, true};

// The double bass's outline: a broad lower bout, shallow C-bouts, and shoulders that slope
// straight from the widest point of the upper bout into the neck.
std::vector<Vec2> slopingShoulderOutline() {
    // Half width by height, bottom to top.
    static const Vec2 side[] = {{0.3f, -13.7f}, {2.4f, -13.35f}, {3.7f, -12.6f}, {4.6f, -11.4f}, {5.1f, -10.0f},
                                {5.2f, -9.0f},  {5.0f, -7.7f},   {4.5f, -6.6f},  {3.85f, -5.5f}, {3.55f, -4.5f},
                                {3.65f, -3.5f}, {3.95f, -2.5f},  {4.05f, -1.6f}, {3.8f, -0.7f},  {3.2f, 0.4f},
                                {2.4f, 1.6f},   {1.6f, 2.7f},    {1.0f, 3.4f},   {0.3f, 3.7f}};
    std::vector<Vec2> out;
    for (const Vec2& p : side) out.push_back(p);
    for (int i = int(std::size(side)) - 2; i > 0; --i) out.push_back({-side[i].x, side[i].y});
    return out;
}

// Metal tuning machines on both sides of the pegbox: a plate, a gear and a key for each string.
void tuningMachines(MeshBuilder& b) {
    b.useRegion(atlasRegion(Cell::Chrome));
    for (float side : {-1.0f, 1.0f}) {
        b.box({side * 0.5f, 9.3f, -0.55f}, {side * 0.56f, 11.4f, 0.15f});
        for (int i = 0; i < 2; ++i) {
            const float y = 9.8f + 0.9f * float(i);
            b.translated(side * 0.56f, y, -0.2f, [&] { b.rotateZ(-side * 90); b.cylinder(0.32f, 0, 0.12f, 10, true); });
            b.tube({{side * 0.56f, y, -0.2f}, {side * 1.1f, y, -0.2f}}, 0.07f, 6, true);
            b.translated(side * 1.25f, y, -0.2f, [&] { b.ellipsoid({0, 0, 0}, {0.12f, 0.3f, 0.22f}, 8, 4); });
        }
    }
}

Mesh bowedBody(const BowedShape& s) {
    MeshBuilder b;
    b.addMaterial(lacquered("body", s.atlas));
    auto outline = s.bassBuild ? slopingShoulderOutline() : boutOutline(s.body, 40);
    b.useRegion(atlasRegion(Cell::Body));
    b.extrude(outline, -s.rib, 0.05f);
    // Arched top and back plates.
    b.push();
    b.translate(0, 0, 0.05f);
    b.scale(0.97f, 0.985f, 1);
    b.extrude(outline, 0, 0.22f);
    b.pop();
    b.translated(0, (s.body.lowerY + s.body.upperY) * 0.5f, 0.25f, [&] {
        b.ellipsoid({0, 0, 0}, {3.2f, 8.5f, 0.25f}, 12, 6);
    });
    // f-holes.
    b.useRegion(atlasRegion(Cell::Black));
    for (float side : {-1.0f, 1.0f}) {
        b.push();
        b.translate(side * 1.75f, -6.0f, 0.45f);
        b.rotateZ(side * 8);
        b.box({-0.1f, -1.6f, 0}, {0.1f, 1.6f, 0.05f});
        b.pop();
    }
    // Neck, fingerboard, tailpiece, bridge.
    b.useRegion(atlasRegion(Cell::BodyDark));
    b.box({-0.45f, 2.6f, -0.9f}, {0.45f, 8.9f, 0.3f});
    b.useRegion(atlasRegion(Cell::Black));
    Vec3 fb[4] = {{-0.85f, -2.5f, 0.55f}, {0.85f, -2.5f, 0.55f}, {0.45f, 8.84f, 0.3f}, {-0.45f, 8.84f, 0.3f}};
    Vec3 ft[4] = {{-0.85f, -2.5f, 1.0f}, {0.85f, -2.5f, 1.0f}, {0.45f, 8.84f, 0.55f}, {-0.45f, 8.84f, 0.55f}};
    hexahedron(b, fb, ft);
    Vec3 tb[4] = {{-0.5f, -12.6f, 0.3f}, {0.5f, -12.6f, 0.3f}, {0.95f, -7.3f, 0.5f}, {-0.95f, -7.3f, 0.5f}};
    Vec3 tt[4] = {{-0.5f, -12.6f, 0.6f}, {0.5f, -12.6f, 0.6f}, {0.95f, -7.3f, 0.9f}, {-0.95f, -7.3f, 0.9f}};
    hexahedron(b, tb, tt);
    b.useRegion(atlasRegion(Cell::Ivory));
    b.box({-0.5f, 8.84f, 0.3f}, {0.5f, 9.05f, 0.62f});  // nut
    b.useRegion(atlasRegion(Cell::Hair));
    b.box({-1.1f, -6.28f, 0.3f}, {1.1f, -6.06f, 1.6f});  // bridge
    // Pegbox, pegs and scroll.
    b.useRegion(atlasRegion(Cell::BodyDark));
    b.box({-0.5f, 9.05f, -0.7f}, {0.5f, 11.6f, 0.35f});
    b.translated(0, 12.2f, -0.15f, [&] { b.rotateZ(90); b.torus(0.6f, 0.3f, 12, 6); });
    if (s.bassBuild) tuningMachines(b);
    b.useRegion(atlasRegion(Cell::Black));
    for (int i = 0; i < (s.bassBuild ? 0 : 4); ++i) {
        float y = 9.5f + 0.55f * float(i);
        float side = (i % 2) ? 1.0f : -1.0f;
        b.tube({{0, y, -0.2f}, {side * 1.4f, y, -0.2f}}, 0.12f, 6, true);
        b.translated(side * 1.5f, y, -0.2f, [&] { b.ellipsoid({0, 0, 0}, {0.15f, 0.35f, 0.25f}, 6, 4); });
    }
    if (s.endpin > 0) {
        b.useRegion(atlasRegion(Cell::Steel));
        float bottom = s.body.lowerY - s.body.lowerRy;
        b.tube({{0, bottom, -s.rib * 0.5f}, {0, bottom - s.endpin, -s.rib * 0.5f}}, 0.12f, 6, true);
    }
    return b.take();
}

Mesh violinBow() {
    MeshBuilder b;
    b.addMaterial(lacquered("bow", "ViolinSkin.bmp"));
    b.useRegion(atlasRegion(Cell::Hair));
    b.box({-13, -0.15f, -0.04f}, {15, 0.15f, 0.04f});
    b.useRegion(atlasRegion(Cell::BodyDark));
    b.tube({{-14.5f, 0, 0.9f}, {-5, 0, 0.55f}, {5, 0, 0.5f}, {15.6f, 0, 0.8f}}, 0.12f, 6, true);
    b.useRegion(atlasRegion(Cell::Black));
    b.box({-14.8f, -0.3f, -0.05f}, {-12.6f, 0.3f, 1.0f});
    b.useRegion(atlasRegion(Cell::Ivory));
    b.box({15.0f, -0.2f, -0.05f}, {15.7f, 0.2f, 1.0f});
    return b.take();
}

// Harp: frame built around the strings' own bottom and top points.
const float kNeckHeights[47] = {69.010f, 68.606f, 68.093f, 67.471f, 66.877f, 65.850f, 64.687f, 63.417f, 62.336f, 61.147f,
                                60.012f, 59.066f, 58.363f, 57.552f, 56.958f, 56.417f, 55.877f, 55.417f, 55.039f, 54.687f,
                                54.282f, 53.904f, 53.552f, 53.174f, 52.877f, 52.633f, 52.336f, 52.201f, 52.066f, 51.958f,
                                51.931f, 51.985f, 52.034f, 52.094f, 52.194f, 52.314f, 52.414f, 52.694f, 52.974f, 53.254f,
                                53.614f, 54.154f, 54.594f, 54.894f, 55.134f, 55.114f, 55.114f};

void harpStringEnds(int r, Vec3& bottom, Vec3& top) {
    float i = float(r);
    float y = i / 47 * 42 + 4.738f, z = -0.75f * i - 4;
    float neck = kNeckHeights[r] - (i / 47 * 4.5f + 1);
    float scale = ((1 - i / 47) * 42 + (neck - 42)) / 72;
    float len = 72 * scale;
    bottom = {0, y, z};
    top = {0, y + len * std::cos(4 * kPi / 180), z + len * std::sin(4 * kPi / 180)};
}

Mesh harpFrame() {
    MeshBuilder b;
    Vec3 b0, t0, b46, t46;
    harpStringEnds(0, b0, t0);
    harpStringEnds(46, b46, t46);
    // Soundbox under the strings' feet, widening towards the bass.
    b.addMaterial(lacquered("soundbox", "LightWood.bmp"));
    Vec3 away = normalized({0, -34.5f, -42});  // from the soundboard into the box
    std::vector<Vec3> path;
    std::vector<float> radii;
    for (int r = -4; r <= 50; r += 3) {
        Vec3 bot, top;
        harpStringEnds(std::min(std::max(r, 0), 46), bot, top);
        float extra = float(r - std::min(std::max(r, 0), 46));
        bot = bot + Vec3{0, 0.9f * extra, -0.75f * extra};
        float radius = 3.4f - 2.0f * float(std::min(std::max(r, 0), 46)) / 46;
        path.push_back(bot + away * (radius * 0.92f));
        radii.push_back(radius);
    }
    b.tube(path, 1, 12, true, &radii);
    b.addMaterial(lacquered("soundboard", "Wood.bmp"));
    std::vector<Vec3> board;
    for (int r = -2; r <= 48; r += 2) {
        Vec3 bot, top;
        int rc = std::min(std::max(r, 0), 46);
        harpStringEnds(rc, bot, top);
        float extra = float(r - rc);
        board.push_back(bot + Vec3{0, 0.9f * extra, -0.75f * extra});
    }
    b.tube(board, 0.4f, 6, true);
    // Column, base and neck, gilded.
    b.addMaterial(coloured("gilt", {0.9f, 0.7f, 0.25f}, 70));
    float columnZ = 3.2f, columnTop = t0.y + 3.5f;
    b.tube({{0, -3, columnZ}, {0, columnTop, columnZ}}, 1.3f, 12, true);
    b.push();
    b.translate(0, columnTop, columnZ);
    b.sphere(2.0f, 10, 6);
    b.translate(0, -columnTop + 1.0f, 0);
    b.torus(1.6f, 0.5f, 12, 5);
    b.pop();
    std::vector<Vec3> neck{{0, columnTop - 1, columnZ - 0.5f}};
    for (int r = 0; r <= 46; r += 3) {
        Vec3 bot, top;
        harpStringEnds(r, bot, top);
        neck.push_back(top + Vec3{0, 1.4f, 0});
    }
    Vec3 bot46, top46;
    harpStringEnds(46, bot46, top46);
    neck.push_back(top46 + Vec3{0, 1.4f, -2.0f});
    neck.push_back(path.back() + Vec3{0, 2, 0});
    b.tube(neck, 1.2f, 10, true);
    b.addMaterial(lacquered("base", "DarkWood.bmp"));
    b.box({-4.5f, -3.6f, -9}, {4.5f, -1.2f, 5});
    // Pedals along the base.
    b.addMaterial(coloured("pedals", {0.85f, 0.7f, 0.3f}, 70));
    for (int i = 0; i < 7; ++i) b.box({-4.4f + 1.25f * float(i), -3.2f, 5}, {-3.8f + 1.25f * float(i), -2.8f, 6.5f});
    return b.take();
}

Mesh harpString(int frame) {
    MeshBuilder b;
    MeshMaterial m = lacquered("string", "HarpStringWhite.bmp");
    if (frame >= 0) m.emissive[0] = m.emissive[1] = m.emissive[2] = 0.7f;
    b.addMaterial(m);
    float a = frame >= 0 ? 0.6f : 0.0f;
    stringAlongY(b, 72, frame >= 0 ? 0.2f : 0.14f, frame >= 0 ? vibrationAmplitude(frame, a) : 0, frame >= 0 ? vibrationHarmonic(frame, a) : 0);
    return b.take();
}

// String ensemble and pizzicato: a slim upright instrument (about two units wide, so that twelve
// of them stand side by side on the ring 2.1 units apart) holding one string at z = 1.2 from y = 4
// to 70; the ensemble's bow slides along its own y axis and crosses the string at y = 45 with its
// hair at x = 0. The pizzicato holder is scaled in y to 18..40 units by the draw; both stand on a
// spike long enough to reach the floor from every row's height (24 units below the ensemble's
// origin, 60 model units below the pizzicato's).
Mesh stageHolder(bool pizzicato) {
    MeshBuilder b;
    // Body with a waist, deep ribs behind the top plate at z = 0.
    const BoutShape body = pizzicato ? BoutShape{11, 1.05f, 11, 30, 0.8f, 8, 0.68f}
                                     : BoutShape{8, 1.0f, 8, 22, 0.82f, 6.5f, 0.62f};
    b.addMaterial(lacquered("body", pizzicato ? "RedWood.bmp" : "Wood.bmp"));
    // They stand on the stage ring, some 50 pixels wide in the nearest view: a coarse outline.
    b.extrude(boutOutline(body, 20), pizzicato ? -6.0f : -4.5f, 0);
    const float bodyTop = body.upperY + body.upperRy;
    // Fingerboard under the string, neck behind it, pegbox and scroll.
    b.addMaterial(lacquered("board", "Black.bmp"));
    b.box({-0.3f, bodyTop - 8, 0}, {0.3f, 66, 0.85f});
    b.box({-0.28f, 6, 0}, {0.28f, 9.5f, 0.75f});   // tailpiece
    b.addMaterial(lacquered("neck", pizzicato ? "RedWood.bmp" : "Wood.bmp"));
    b.box({-0.3f, bodyTop - 1, -1.4f}, {0.3f, 70, 0});
    b.box({-0.36f, 66, -1.2f}, {0.36f, 71.5f, 0.6f});
    b.translated(0, 72.6f, -0.3f, [&] { b.rotateZ(90); b.torus(0.9f, 0.38f, 8, 4); });
    b.addMaterial(coloured("pegs", {0.08f, 0.05f, 0.03f}, 20));
    for (float y : {67.0f, 69.0f}) b.box({-0.9f, y, -0.6f}, {0.9f, y + 0.6f, 0.0f});
    // Bridge under the string and the f-holes beside it.
    b.addMaterial(coloured("bridge", {0.93f, 0.85f, 0.66f}, 10));
    b.box({-0.75f, 12, 0}, {0.75f, 12.6f, 1.3f});
    b.addMaterial(coloured("fholes", {0.05f, 0.03f, 0.02f}, 0));
    for (float x : {-0.62f, 0.62f}) b.box({x - 0.08f, 10.5f, 0}, {x + 0.08f, 15.5f, 0.04f});
    // Spike down to the floor, with a small foot.
    b.addMaterial(coloured("spike", {0.72f, 0.72f, 0.76f}, 70));
    const float spike = pizzicato ? 60.0f : 24.0f;
    b.tube({{0, 0.5f, -2.2f}, {0, -spike, -2.2f}}, pizzicato ? 0.45f : 0.28f, 6, true);
    return b.take();
}

Mesh stageString(int frame) {
    MeshBuilder b;
    b.addMaterial(coloured("string", {0.92f, 0.9f, 0.82f}, 60));
    b.push();
    b.translate(0, 4, 1.2f);
    float a = frame >= 0 ? 0.7f : 0.0f;
    stringAlongY(b, 66, 0.14f, frame >= 0 ? vibrationAmplitude(frame, a) : 0, frame >= 0 ? vibrationHarmonic(frame, a) : 0);
    b.pop();
    return b.take();
}

// The bow: hair along y through x = 0 just in front of the string, the stick beside it, the frog
// at the lower end.
Mesh stageBow() {
    MeshBuilder b;
    b.addMaterial(coloured("hair", {0.97f, 0.95f, 0.88f}, 5));
    b.box({-0.3f, -11, 1.45f}, {0.3f, 12, 1.65f});
    b.addMaterial(lacquered("stick", "DarkWood.bmp"));
    b.tube({{0, -12, 2.4f}, {0, 0, 2.05f}, {0, 12.5f, 2.4f}, {0, 13, 1.6f}}, 0.3f, 6, true);
    b.box({-0.35f, -12.6f, 1.4f}, {0.35f, -10.4f, 2.5f});
    b.addMaterial(coloured("screw", {0.85f, 0.75f, 0.4f}, 60));
    b.box({-0.2f, -13.2f, 1.9f}, {0.2f, -12.6f, 2.3f});
    return b.take();
}

// A singer in a robe, facing +z, head at y = 4: eyes that look out, brows, nose, cheeks, ears, an
// open singing mouth; hands hold a music folder.
// The singers stand on the stage ring, never nearer than about 120 units to a camera view, where
// a face is some 30 pixels across: the small parts of the face are made of few facets.
Mesh choirSinger() {
    MeshBuilder b;
    b.addMaterial(matte("robe", "ChoirRobe.bmp"));
    b.lathe({{6.5f, -30}, {5.5f, -20}, {4.4f, -8}, {4.6f, -2}, {3.2f, 0}, {1.4f, 0.8f}}, 16, true, true);
    b.tube({{-4.2f, -3, 0}, {-4.5f, -10, 1.5f}, {-1.5f, -12, 4}}, 1.1f, 8, true);  // arms to the folder
    b.tube({{4.2f, -3, 0}, {4.5f, -10, 1.5f}, {1.5f, -12, 4}}, 1.1f, 8, true);
    b.addMaterial(coloured("stole", {0.92f, 0.76f, 0.25f}, 30));
    for (float x : {-1.6f, 1.6f}) {
        const float side = x < 0 ? -1.0f : 1.0f;
        b.tube({{x + side * 0.3f, -0.2f, 2.6f}, {x, -8, 4.35f}, {x * 0.9f, -24, 5.25f}}, 0.55f, 6, true);
    }
    b.addMaterial(coloured("collar", {0.97f, 0.95f, 0.9f}, 10));
    b.translated(0, 0.2f, 0, [&] { b.torus(2.2f, 0.6f, 12, 4); });
    b.addMaterial(matte("skin", "Skin.bmp"));
    b.cylinder(1.1f, 0, 2, 8, false);
    b.ellipsoid({0, 4, 0}, {2.6f, 3.1f, 2.7f}, 12, 7);
    b.ellipsoid({0, 3.55f, 2.65f}, {0.38f, 0.6f, 0.45f}, 6, 4);   // nose
    for (float x : {-2.55f, 2.55f}) b.ellipsoid({x, 4.0f, 0.1f}, {0.35f, 0.75f, 0.5f}, 6, 4);   // ears
    b.ellipsoid({-1.5f, -12, 4.4f}, {0.7f, 0.6f, 0.7f}, 6, 3);
    b.ellipsoid({1.5f, -12, 4.4f}, {0.7f, 0.6f, 0.7f}, 6, 3);
    b.addMaterial(coloured("cheeks", {0.95f, 0.58f, 0.52f}, 0));
    for (float x : {-1.45f, 1.45f}) b.ellipsoid({x, 3.1f, 2.0f}, {0.6f, 0.42f, 0.3f}, 6, 3);
    b.addMaterial(coloured("hair", {0.25f, 0.14f, 0.07f}, 10));
    b.ellipsoid({0, 5.35f, -0.45f}, {2.8f, 2.35f, 2.7f}, 12, 6);
    b.ellipsoid({0, 3.6f, -1.3f}, {2.5f, 2.6f, 1.6f}, 8, 4);   // back of the head
    b.ellipsoid({0.3f, 6.45f, 1.3f}, {2.1f, 0.7f, 1.25f}, 6, 3);  // fringe
    b.addMaterial(coloured("eyes", {0.98f, 0.98f, 0.96f}, 30));
    for (float x : {-0.95f, 0.95f}) b.ellipsoid({x, 4.6f, 2.2f}, {0.48f, 0.36f, 0.35f}, 6, 3);
    b.addMaterial(coloured("pupils", {0.1f, 0.08f, 0.12f}, 60));
    for (float x : {-0.95f, 0.95f}) b.ellipsoid({x, 4.55f, 2.5f}, {0.22f, 0.25f, 0.12f}, 6, 3);
    b.addMaterial(coloured("brows", {0.2f, 0.1f, 0.05f}, 0));
    for (float side : {-1.0f, 1.0f})
        b.tube({{side * 0.45f, 5.4f, 2.5f}, {side * 0.95f, 5.62f, 2.45f}, {side * 1.45f, 5.45f, 2.15f}}, 0.12f, 4, true);
    b.addMaterial(coloured("mouth", {0.25f, 0.04f, 0.05f}, 0));
    b.ellipsoid({0, 2.3f, 2.4f}, {0.48f, 0.5f, 0.3f}, 6, 3);   // open, singing
    b.addMaterial(coloured("lips", {0.78f, 0.42f, 0.4f}, 20));
    b.translated(0, 2.3f, 2.52f, [&] { b.rotateX(90); b.torus(0.5f, 0.1f, 8, 3); });
    b.addMaterial(coloured("folder", {0.08f, 0.08f, 0.12f}, 20));
    b.translated(0, -10.5f, 4.6f, [&] { b.rotateX(-35); b.box({-3.2f, -2.2f, -0.15f}, {3.2f, 2.2f, 0.15f}); });
    return b.take();
}
}  // namespace

void addStringModels(RecipeList& list) {
    list.push_back({"Harp.ms3d", harpFrame});
    list.push_back({"HarpString.ms3d", [] { return harpString(-1); }});
    addNumbered(list, "HarpStringPlaying", 5, harpString);
    list.push_back({"StageStringHolder.ms3d", [] { return stageHolder(false); }});
    list.push_back({"PizzicatoStringHolder.ms3d", [] { return stageHolder(true); }});
    list.push_back({"StageStringBow.ms3d", stageBow});
    list.push_back({"StageString.ms3d", [] { return stageString(-1); }});
    addNumbered(list, "StageStringBottom", 5, stageString);
    list.push_back({"Violin.ms3d", [] { return bowedBody(kViolin); }});
    list.push_back({"Cello.ms3d", [] { return bowedBody(kCello); }});
    list.push_back({"DoubleBass.ms3d", [] { return bowedBody(kDoubleBass); }});
    list.push_back({"ViolinString.ms3d", [] { return stringModel("ViolinSkin.bmp", Cell::Steel, 15, 0.045f, -1, 0); }});
    addNumbered(list, "ViolinStringPlayed", 5,
                [](int f) { return stringModel("ViolinSkin.bmp", Cell::Steel, 15, 0.045f, f, 0.09f); });
    list.push_back({"ViolinFinger.ms3d", [] { return fingerTip("ViolinSkin.bmp", 0.8f); }});
    list.push_back({"ViolinBow.ms3d", violinBow});
    list.push_back({"StageChoir.ms3d", choirSinger});
    list.push_back({"Bass.ms3d", [] { return frettedBody(kBass, false); }});
    list.push_back({"BassString.ms3d", [] { return stringModel("BassBody.bmp", Cell::Bronze, 46.081f, 0.1f, -1, 0); }});
    addNumbered(list, "BassStringBottom", 5,
                [](int f) { return stringModel("BassBody.bmp", Cell::Bronze, 46.081f, 0.1f, f, 0.16f); });
    list.push_back({"BassNoteFinger.ms3d", [] { return fingerTip("BassBody.bmp", 1.1f); }});
    list.push_back({"Guitar.ms3d", [] { return frettedBody(kGuitar, true); }});
    list.push_back({"GuitarStringHigh.ms3d", [] { return stringModel("GuitarBody.bmp", Cell::Steel, 34.7f, 0.05f, -1, 0); }});
    list.push_back({"GuitarStringLow.ms3d", [] { return stringModel("GuitarBody.bmp", Cell::Bronze, 34.7f, 0.075f, -1, 0); }});
    addNumbered(list, "GuitarLowStringBottom", 5,
                [](int f) { return stringModel("GuitarBody.bmp", Cell::Bronze, 34.7f, 0.075f, f, 0.12f); });
    addNumbered(list, "GuitarHighStringBottom", 5,
                [](int f) { return stringModel("GuitarBody.bmp", Cell::Steel, 34.7f, 0.05f, f, 0.1f); });
    list.push_back({"GuitarNoteFinger.ms3d", [] { return fingerTip("GuitarBody.bmp", 1.0f); }});
}

}  // namespace assetgen
