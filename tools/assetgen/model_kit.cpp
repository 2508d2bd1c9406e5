/*
 * Supplies the shared pieces from which model recipes are put together. The list helpers store
 * closures, so a mesh is built only when its recipe is run. The material presets return plain
 * values that take effect once handed to a MeshBuilder, and the solids go into the caller's
 * builder under its current transform and material; only the floor shadow brings its own material.
 * The outline and vibration helpers merely compute numbers for the caller to pass on to a solid.
 */
#include "tools/assetgen/model_kit.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {
void set4(float* d, float r, float g, float b, float a = 1) { d[0] = r; d[1] = g; d[2] = b; d[3] = a; }

// A textured material lit in grey: ambient, diffuse and specular levels and the shininess.
MeshMaterial greyLit(const std::string& name, const std::string& texture, float ambient, float diffuse,
                     float specular, float shininess) {
    // Emissive is not set here and keeps its default of black, so the surface shows only the light
    // that falls on it.
    MeshMaterial m;
    m.name = name;
    set4(m.ambient, ambient, ambient, ambient);
    set4(m.diffuse, diffuse, diffuse, diffuse);
    set4(m.specular, specular, specular, specular);
    m.shininess = shininess;
    m.texture = texture;
    return m;
}
}  // namespace

// Each closure holds its own copy of build and i, because it runs after this call has returned.
// Only the file name counts from first: with first = 1 and count = 3 the names end in 1 to 3 while
// build gets 0 to 2.
void addNumbered(RecipeList& list, const std::string& stem, int count, const std::function<Mesh(int)>& build, int first) {
    for (int i = 0; i < count; ++i) list.push_back({stem + std::to_string(first + i) + ".ms3d", [build, i] { return build(i); }});
}

// Up and Down alternate in the list: Up0, Down0, Up1, Down1.
void addKeyPairs(RecipeList& list, const std::string& stem, int count, Mesh (*key)(int, bool)) {
    for (int k = 0; k < count; ++k) {
        list.push_back({stem + "Up" + std::to_string(k) + ".ms3d", [key, k] { return key(k, false); }});
        list.push_back({stem + "Down" + std::to_string(k) + ".ms3d", [key, k] { return key(k, true); }});
    }
}

MeshMaterial lacquered(const std::string& name, const std::string& texture) {
    MeshMaterial m = greyLit(name, texture, 0.45f, 0.9f, 0.55f, 50);
    m.specular[2] = 0.5f;   // a touch warm
    return m;
}

MeshMaterial matte(const std::string& name, const std::string& texture) {
    return greyLit(name, texture, 0.5f, 0.9f, 0.05f, 5);
}

MeshMaterial shiny(const std::string& name, const std::string& texture) {
    return greyLit(name, texture, 0.7f, 0.8f, 1, 90);
}

MeshMaterial coloured(const std::string& name, Rgb c, float shininess) {
    MeshMaterial m;
    m.name = name;
    set4(m.ambient, c.r * 0.5f, c.g * 0.5f, c.b * 0.5f);
    set4(m.diffuse, c.r, c.g, c.b);
    // Shininess also picks the highlight strength: 0 gives a faint 0.05, a positive value 0.6.
    float s = shininess > 0 ? 0.6f : 0.05f;
    set4(m.specular, s, s, s);
    m.shininess = shininess;
    return m;
}

MeshMaterial glowing(const std::string& name, const std::string& texture) {
    MeshMaterial m;
    m.name = name;
    set4(m.ambient, 0, 0, 0);
    set4(m.diffuse, 0, 0, 0);
    set4(m.emissive, 1, 1, 1);
    m.texture = texture;
    return m;
}

MeshMaterial alphaMapped(const std::string& name, const std::string& colour, const std::string& mask) {
    // Both passes modulate their picture by the lit material, so it must light to plain white.
    MeshMaterial m;
    m.name = name;
    set4(m.ambient, 0, 0, 0);
    set4(m.diffuse, 0, 0, 0);
    set4(m.specular, 0, 0, 0);
    set4(m.emissive, 1, 1, 1);
    m.texture = colour;
    m.alphaMap = mask;
    return m;
}

MeshMaterial shadowMaterial() { return alphaMapped("shadow", "ShadowColour.bmp", "Shadow.bmp"); }

void hexahedron(MeshBuilder& b, const Vec3 bottom[4], const Vec3 top[4]) {
    // The bottom corners run counter-clockwise seen from above, so they are taken backwards to
    // make this face look down.
    b.quad(bottom[3], bottom[2], bottom[1], bottom[0]);
    b.quad(top[0], top[1], top[2], top[3]);
    for (int i = 0; i < 4; ++i) {
        // Wraps round, so the last side joins corner 3 to corner 0.
        int j = (i + 1) % 4;
        b.quad(bottom[i], bottom[j], top[j], top[i]);
    }
}

// Samples the half width at steps + 1 evenly spaced heights, then mirrors it to the left. The
// radii lowerRy and upperRy and steps must not be 0, as all three are divisors.
std::vector<Vec2> boutOutline(const BoutShape& s, int steps) {
    float y0 = s.lowerY - s.lowerRy, y1 = s.upperY + s.upperRy;
    auto halfWidth = [&](float y) {
        auto ell = [](float y, float c, float rx, float ry) {
            float t = (y - c) / ry;
            return t * t < 1 ? rx * std::sqrt(1 - t * t) : 0.0f;
        };
        // The wider ellipse wins where both overlap. The waist is a lower limit strictly between
        // the two centres, and 0.3 is one everywhere, so where both ellipses give 0 the outline is
        // still 0.6 wide.
        float w = std::max(ell(y, s.lowerY, s.lowerRx, s.lowerRy), ell(y, s.upperY, s.upperRx, s.upperRy));
        if (y > s.lowerY && y < s.upperY) w = std::max(w, s.waist);
        return std::max(w, 0.3f);
    };
    std::vector<Vec2> right, out;
    for (int i = 0; i <= steps; ++i) {
        float y = y0 + (y1 - y0) * float(i) / float(steps);
        right.push_back({halfWidth(y), y});
    }
    for (const Vec2& p : right) out.push_back(p);                                      // up the right side
    for (auto it = right.rbegin(); it != right.rend(); ++it) out.push_back({-it->x, it->y});  // down the left
    // Drop the duplicated ends (top and bottom points appear on both sides).
    std::vector<Vec2> clean;
    for (const Vec2& p : out)
        if (clean.empty() || std::fabs(clean.back().x - p.x) + std::fabs(clean.back().y - p.y) > 1e-4f) clean.push_back(p);
    return clean;
}

void flare(MeshBuilder& b, float y0, float length, float r0, float r1, int segments, int steps) {
    std::vector<Vec2> p;
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / float(steps);
        // The cube keeps the tube narrow for long and opens it late: from 0.5 to 4.5, the radius
        // halfway along is 0.5 + 4 * 0.125 = 1.0.
        float r = r0 + (r1 - r0) * std::pow(t, 3.0f);
        p.push_back({r, y0 + length * t});
    }
    // A rolled lip, 4 percent wider than r1, which makes the bell reach 0.15 beyond length.
    p.push_back({r1 * 1.04f, y0 + length + 0.15f});
    b.lathe(p, segments, false, false);
    // Inside of the bell, darker by facing inwards.
    std::vector<Vec2> inside;
    // Walking the profile from top to bottom turns the faces inwards; the smaller radius keeps
    // this skin inside the outer one.
    for (auto it = p.rbegin(); it != p.rend(); ++it) inside.push_back({it->x * 0.93f, it->y - 0.05f});
    b.lathe(inside, segments, false, false);
}

// The shadow material stays current afterwards, so choose another before adding more solids. The
// corner order makes the quad face up when x0 < x1 and z0 < z1.
void shadowQuad(MeshBuilder& b, float x0, float z0, float x1, float z1) {
    b.addMaterial(shadowMaterial());
    b.quad({x0, 0.1f, z1}, {x1, 0.1f, z1}, {x1, 0.1f, z0}, {x0, 0.1f, z0});
}

// Frame indexes the table unchecked and must be 0 to 4; frame 3 with a = 2 gives -1.
float vibrationAmplitude(int frame, float a) {
    static const float k[5] = {0.0f, 0.5f, 1.0f, -0.5f, -1.0f};
    return k[frame] * a;
}

float vibrationHarmonic(int frame, float a) {
    // Frame 0 has no main swing but the largest harmonic, so the string still shows a slight S
    // there.
    static const float k[5] = {0.18f, -0.1f, 0.05f, 0.1f, -0.05f};
    return k[frame] * a;
}

void stringAlongY(MeshBuilder& b, float length, float radius, float amplitude, float harmonic) {
    std::vector<Vec3> path;
    // A straight string needs a single segment; a bent one gets 12 to look curved.
    const int steps = (amplitude != 0 || harmonic != 0) ? 12 : 1;
    for (int i = 0; i <= steps; ++i) {
        float f = float(i) / float(steps);
        // Both sines vanish at the ends, so these stay at x = 0. The harmonic is also zero in the
        // middle and pushes the two halves opposite ways.
        float x = amplitude * std::sin(kPi * f) + harmonic * std::sin(2 * kPi * f);
        path.push_back({x, length * f, 0});
    }
    b.tube(path, radius, 4, false);
}

void hand(MeshBuilder& b, const float curl[5], float spread, bool left) {
    float side = left ? -1.0f : 1.0f;  // thumb side
    // Palm and wrist.
    b.ellipsoid({0, 0, 0}, {1.7f, 0.55f, 1.9f}, 10, 6);
    b.tube({{0, 0, 1.2f}, {0, 0.05f, 3.2f}}, 0.85f, 8, true);
    // Four fingers: index, middle, ring, little, from the thumb side outwards.
    const float lengths[4] = {2.4f, 2.7f, 2.5f, 2.0f};
    for (int f = 0; f < 4; ++f) {
        float x = side * (1.1f - 0.72f * float(f));
        // Fans the fingers about the gap between middle and ring: a spread of 10 gives 15, 5, -5
        // and -15 degrees before side is applied.
        float yaw = side * spread * (1.5f - float(f)) * kPi / 180;
        float c = curl[f + 1] * 1.4f;  // total bend in radians over the three joints
        std::vector<Vec3> path{{x, 0, -1.5f}};
        Vec3 p = path[0];
        float angle = 0;
        for (int j = 0; j < 3; ++j) {
            // The bend adds up along the finger: at full curl the segments tilt down by about
            // 0.47, 0.93 and 1.4 radians, each keeping its length.
            angle += c / 3;
            float seg = lengths[f] / 3;
            p = p + Vec3{std::sin(yaw) * seg * std::cos(angle), -std::sin(angle) * seg, -std::cos(yaw) * seg * std::cos(angle)};
            path.push_back(p);
        }
        b.tube(path, 0.3f - 0.02f * float(f), 6, true);
    }
    // Thumb: out to the side and forward.
    float c = curl[0] * 1.2f;
    Vec3 base{side * 1.5f, -0.1f, 0.2f};
    Vec3 mid = base + Vec3{side * 0.9f, -0.3f - 0.5f * c, -0.9f};
    // Curling lowers the tip and draws it in: at full curl c is 1.2 and the sideways step becomes
    // side * -0.12.
    Vec3 tip = mid + Vec3{side * (0.6f - 0.6f * c), -0.3f - 0.6f * c, -0.9f + 0.3f * c};
    b.tube({base, mid, tip}, 0.33f, 6, true);
}

}  // namespace assetgen
