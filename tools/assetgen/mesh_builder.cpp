/*
 * Builds indexed triangle meshes out of simple solids placed by a running transform. The solid
 * methods work out corners, normals and texture coordinates in local space and hand them through
 * triangle, flatTriangle or quad to emit, which applies the current transform, texture region and
 * material group and gets shared indices from vertex. Those settings act on what is drawn after
 * them, so transforms, materials and regions must be set before the solid they are meant for. A
 * builder also takes on the screen scale in force when it is constructed; with a positive scale,
 * solids too small to see are dropped and round ones get fewer segments.
 */
#include "tools/assetgen/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>

namespace assetgen {

namespace {
float rad(float degrees) { return degrees * kPi / 180.0f; }

// A coarse round solid keeps its outline this close to the true curve, in pixels.
constexpr float kOutlineTolerancePixels = 0.25f;
// Solids whose box is smaller than this on screen (its diagonal) are left out of a coarse level.
constexpr float kSmallestFeaturePixels = 0.6f;
// Round solids of this many segments or fewer are deliberate shapes (a hexagon, a square), kept
// as they are unless their radius on screen is below kDeliberateShapePixels; no round solid of a
// coarse level has fewer than kFewestSegments.
constexpr int kDeliberateSegments = 6;
constexpr float kDeliberateShapePixels = 1.5f;
constexpr int kFewestSegments = 4;
float screenScaleInForce = 0;   // pixels per model unit for new builders; 0 = full detail

// Vertex identity for sharing: the exact float bits of the position and the joint.
uint32_t bits(float f) {
    if (f == 0.0f) f = 0.0f;  // -0 and +0 share a vertex
    uint32_t u;
    // Copying the bytes reads the bit pattern without breaking C++ aliasing rules. Keys made this
    // way match only on equal bits, so points that differ by a rounding error stay separate
    // vertices.
    std::memcpy(&u, &f, 4);
    return u;
}
}  // namespace

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A vector too short to have a direction yields +y, which avoids a division by zero and still
// gives callers a unit vector.
Vec3 normalized(Vec3 a) {
    float l = std::sqrt(dot(a, a));
    if (l < 1e-12f) return {0, 1, 0};
    return a * (1.0f / l);
}

// The fourth column of m holds the translation, which is added after the 3 x 3 part has turned and
// scaled the point.
Vec3 Affine::point(Vec3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}
// Leaves the translation out, since a direction has no place, and does not restore unit length:
// under a scale of 2 the result is twice as long.
Vec3 Affine::direction(Vec3 d) const {
    return {m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z, m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
            m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z};
}
Vec3 Affine::normal(Vec3 n) const {
    // Inverse transpose of the 3 x 3 block through the cofactor matrix (the determinant's scale
    // drops out in the normalisation; its sign is kept so that mirrored solids stay outward).
    const float(*a)[4] = m;
    float c[3][3] = {
        {a[1][1] * a[2][2] - a[1][2] * a[2][1], a[1][2] * a[2][0] - a[1][0] * a[2][2], a[1][0] * a[2][1] - a[1][1] * a[2][0]},
        {a[0][2] * a[2][1] - a[0][1] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1]},
        {a[0][1] * a[1][2] - a[0][2] * a[1][1], a[0][2] * a[1][0] - a[0][0] * a[1][2], a[0][0] * a[1][1] - a[0][1] * a[1][0]}};
    // Expansion along the first row, reusing the cofactors. Only the sign is needed below.
    float det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
    Vec3 r{c[0][0] * n.x + c[0][1] * n.y + c[0][2] * n.z, c[1][0] * n.x + c[1][1] * n.y + c[1][2] * n.z,
           c[2][0] * n.x + c[2][1] * n.y + c[2][2] * n.z};
    // Worked case: scale (-1, 1, 1) has the cofactor diagonal (1, -1, -1) and determinant -1. The
    // normal (1, 0, 0) first comes out unchanged, and this flip makes it (-1, 0, 0), which is
    // outward for the face that now lies on the -x side.
    if (det < 0) r = r * -1.0f;
    return normalized(r);
}

// The product applies b first and then a. The fourth row is implied as 0 0 0 1, so a's own
// translation enters only column 3.
Affine operator*(const Affine& a, const Affine& b) {
    Affine r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float v = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
            if (j == 3) v += a.m[i][3];
            r.m[i][j] = v;
        }
    }
    return r;
}

// Remembers the scale it replaces and puts it back on destruction, so nested scopes work as long
// as they end in the reverse order of their creation.
ScreenScale::ScreenScale(float pixelsPerUnit) : previous_(screenScaleInForce) { screenScaleInForce = pixelsPerUnit; }
ScreenScale::~ScreenScale() { screenScaleInForce = previous_; }

// The scale is copied once here. A ScreenScale that starts or ends later does not change the
// detail of a builder that already exists.
MeshBuilder::MeshBuilder() : pixelsPerUnit_(screenScaleInForce) {}

// Each column of the 3 x 3 part is the image of a unit axis, so its length is the stretch along
// that axis. Taking the largest keeps enough segments for the widest direction of an uneven scale:
// scale (2, 1, 3) gives 3.
float MeshBuilder::axisScale() const {
    float largest = 0;
    for (int c = 0; c < 3; ++c) {
        const float length = std::sqrt(xf_.m[0][c] * xf_.m[0][c] + xf_.m[1][c] * xf_.m[1][c] + xf_.m[2][c] * xf_.m[2][c]);
        largest = std::max(largest, length);
    }
    return largest;
}

// Picks the segment count for a round solid from its radius on screen, where arc is the share of a
// full turn. For example, radius 1 at 5 pixels per unit with 16 segments asked for needs ceil(pi *
// sqrt(5 / 0.5)) = 10, so 10 are used; at 20 pixels per unit it would need 20, and the 16 asked
// for are kept.
int MeshBuilder::segmentsFor(float radius, int segments, float arc) const {
    if (pixelsPerUnit_ <= 0) return segments;
    const float pixels = std::fabs(radius) * axisScale() * pixelsPerUnit_;
    if (segments <= kDeliberateSegments && pixels >= kDeliberateShapePixels) return segments;
    // A regular n-gon of radius r strays r (1 - cos(pi / n)), about r pi^2 / (2 n^2), from its circle.
    const float share = std::min(arc, 1.0f);
    // The deviation formula above solved for n, with the tolerance as the deviation; a partial arc
    // needs only its share of the full circle's segments.
    const float needed = std::ceil(kPi * std::sqrt(pixels / (2 * kOutlineTolerancePixels)) * share);
    // The minimum shrinks with the arc too, but not below 2, so a short arc still bends: a quarter
    // turn gives ceil(4 * 0.25) = 1, raised to 2.
    const int fewest = std::max(2, int(std::ceil(kFewestSegments * share)));
    // Written as a negation so that a NaN also keeps the requested count. The conversion to int
    // below is then reached only by values smaller than segments.
    if (!(needed < float(segments))) return segments;
    // The outer min keeps the minimum from adding detail: a tiny solid asked for with 3 segments
    // stays at 3 rather than rising to 4.
    return std::min(segments, std::max(fewest, int(needed)));
}

// Measures the box after the current transform, as the diagonal of its axis-aligned bounds in
// model space. All eight corners are needed because a rotation can make any of them the extreme
// one. At 2 pixels per unit, a cube of side 0.1 has a diagonal of about 0.17 units or 0.35 pixels,
// and is dropped.
bool MeshBuilder::belowAPixel(Vec3 lo, Vec3 hi) const {
    if (pixelsPerUnit_ <= 0) return false;
    Vec3 min, max;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose hi or lo for x, y and z: corner 5 is (hi.x, lo.y, hi.z).
        const Vec3 p = xf_.point({(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z});
        min = corner == 0 ? p : Vec3{std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = corner == 0 ? p : Vec3{std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    const Vec3 size = max - min;
    return std::sqrt(dot(size, size)) * pixelsPerUnit_ < kSmallestFeaturePixels;
}

// Appends without looking for an equal material, so adding the same one twice gives two indices.
// The new material becomes the current one.
int MeshBuilder::addMaterial(const MeshMaterial& material) {
    mesh_.materials.push_back(material);
    int index = int(mesh_.materials.size()) - 1;
    useMaterial(index);
    return index;
}

// Makes the group of this material current, creating it on first use. Returning to an earlier
// material therefore adds to its existing group instead of starting a second one. A negative index
// stands for no material; any other must be a valid position in mesh_.materials.
void MeshBuilder::useMaterial(int index) {
    for (size_t g = 0; g < mesh_.groups.size(); ++g) {
        if (mesh_.groups[g].material == index) {
            group_ = int(g);
            return;
        }
    }
    MeshGroup group;
    group.name = index >= 0 ? mesh_.materials[size_t(index)].name : "plain";
    group.material = index;
    mesh_.groups.push_back(group);
    group_ = int(mesh_.groups.size()) - 1;
}

void MeshBuilder::push() { stack_.push_back(xf_); }
// Needs a matching push, as the stack must not be empty. Only the transform comes back: the
// material, texture region and joint stay as they were last set.
void MeshBuilder::pop() {
    xf_ = stack_.back();
    stack_.pop_back();
}
// Transforms multiply on the right, so the latest one acts on points first, within the frame set
// up so far. Calling translate(5, 0, 0) and then scaling by 2 takes x = 1 to 7; the other order
// takes it to 12.
void MeshBuilder::translate(float x, float y, float z) {
    Affine t;
    t.m[0][3] = x;
    t.m[1][3] = y;
    t.m[2][3] = z;
    xf_ = xf_ * t;
}
void MeshBuilder::rotateX(float degrees) { rotateInPlane(1, 2, degrees); }
void MeshBuilder::rotateY(float degrees) { rotateInPlane(2, 0, degrees); }
void MeshBuilder::rotateZ(float degrees) { rotateInPlane(0, 1, degrees); }
// A positive angle turns the axis from towards the axis to. rotateY passes (2, 0) rather than (0,
// 2) so that all three follow the right-hand rule, with z turning towards x.
void MeshBuilder::rotateInPlane(int from, int to, float degrees) {
    Affine r;
    float c = std::cos(rad(degrees)), s = std::sin(rad(degrees));
    r.m[from][from] = c; r.m[from][to] = -s; r.m[to][from] = s; r.m[to][to] = c;
    xf_ = xf_ * r;
}
void MeshBuilder::scale(float x, float y, float z) {
    Affine s;
    s.m[0][0] = x; s.m[1][1] = y; s.m[2][2] = z;
    xf_ = xf_ * s;
}

// Returns the index of the vertex at an already transformed position, adding it if it is new. The
// joint is part of the key, so touching parts on different joints keep their own vertices. Normals
// and texture coordinates are stored per triangle corner, so sharing a position does not smooth an
// edge or join textures.
uint16_t MeshBuilder::vertex(Vec3 p) {
    auto& index = vertexIndex_;
    VertexKey key{bits(p.x), bits(p.y), bits(p.z), joint_};
    auto found = index.find(key);
    if (found != index.end()) return found->second;
    // Indices are 16 bits wide. The test comes after the lookup, so a full mesh can still reuse
    // the vertices it has.
    if (mesh_.vertices.size() >= 65535) throw std::runtime_error("model has too many vertices");
    MeshVertex v;
    v.position = p;
    v.joint = joint_;
    mesh_.vertices.push_back(v);
    uint16_t i = uint16_t(mesh_.vertices.size() - 1);
    index.emplace(key, i);
    return i;
}

// The single point where triangles enter the mesh. Positions are stored transformed, so later
// changes to the transform do not move them.
void MeshBuilder::emit(Vec3 p[3], Vec3 n[3], Vec2 uv[3]) {
    if (group_ < 0) useMaterial(-1);
    // Skip corners that collapsed onto each other (cone tips, poles): they draw nothing.
    Vec3 w[3];
    for (int i = 0; i < 3; ++i) w[i] = xf_.point(p[i]);
    Vec3 area = cross(w[1] - w[0], w[2] - w[0]);
    // The cross product is twice the triangle's area, so this compares a squared length, after
    // scaling. Returning before vertex is called leaves no unused vertices behind.
    if (dot(area, area) < 1e-14f) return;
    if (mesh_.triangles.size() >= 65535) throw std::runtime_error("model has too many triangles");
    MeshTriangle t;
    for (int i = 0; i < 3; ++i) {
        t.vertex[i] = vertex(w[i]);
        t.normal[i] = xf_.normal(n[i]);
        // Maps 0..1 into the current region: with s0 = 0.25 and s1 = 0.5, a u of 0.5 becomes
        // 0.375.
        t.s[i] = region_.s0 + (region_.s1 - region_.s0) * uv[i].x;
        t.t[i] = region_.t0 + (region_.t1 - region_.t0) * uv[i].y;
    }
    mesh_.triangles.push_back(t);
    // Groups hold triangle indices rather than triangles, so the triangle must be appended first
    // for size - 1 to be its index.
    mesh_.groups[size_t(group_)].triangles.push_back(uint16_t(mesh_.triangles.size() - 1));
}

void MeshBuilder::triangle(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 n0, Vec3 n1, Vec3 n2, Vec2 uv0, Vec2 uv1, Vec2 uv2) {
    Vec3 p[3] = {p0, p1, p2};
    Vec3 n[3] = {n0, n1, n2};
    Vec2 uv[3] = {uv0, uv1, uv2};
    emit(p, n, uv);
}

// The normal follows the winding: corners that run counter-clockwise as seen from outside give an
// outward one.
void MeshBuilder::flatTriangle(Vec3 p0, Vec3 p1, Vec3 p2, Vec2 uv0, Vec2 uv1, Vec2 uv2) {
    Vec3 n = normalized(cross(p1 - p0, p2 - p0));
    triangle(p0, p1, p2, n, n, n, uv0, uv1, uv2);
}

// Corners run counter-clockwise from the bottom left as seen from the front. The second texture
// coordinate grows downwards, so p0 gets (0, 1) and p3, above it, gets (0, 0).
void MeshBuilder::quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
    flatTriangle(p0, p1, p2, {0, 1}, {1, 1}, {1, 0});
    flatTriangle(p0, p2, p3, {0, 1}, {1, 0}, {0, 0});
}

// Expects lo below hi on each axis; swapping the two on a single axis would turn the faces inward.
// Each face spans the whole current texture region.
void MeshBuilder::box(Vec3 lo, Vec3 hi) {
    if (belowAPixel(lo, hi)) return;
    Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                 {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    quad(c[4], c[5], c[6], c[7]);  // +z
    quad(c[1], c[0], c[3], c[2]);  // -z
    quad(c[5], c[1], c[2], c[6]);  // +x
    quad(c[0], c[4], c[7], c[3]);  // -x
    quad(c[7], c[6], c[2], c[3]);  // +y
    quad(c[0], c[1], c[5], c[4]);  // -y
}

// Turns a profile of (radius, height) points about the y axis, starting at +z and moving towards
// +x. The profile must run from bottom to top, because the normals, the winding and the caps take
// the first point as the bottom. A partial arc leaves its two cut sides open. Fewer than two
// points or three segments draw nothing.
void MeshBuilder::lathe(const std::vector<Vec2>& profile, int segments, bool capBottom, bool capTop,
                        float arcDegrees, float startDegrees) {
    if (profile.size() < 2 || segments < 3) return;
    float widest = 0, bottom = profile[0].y, top = profile[0].y;
    for (const Vec2& p : profile) {
        widest = std::max(widest, std::fabs(p.x));
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    // The box is that of a full turn, so a partial arc is measured no smaller than it is.
    if (belowAPixel({-widest, bottom, -widest}, {widest, top, widest})) return;
    segments = segmentsFor(widest, segments, arcDegrees / 360);
    // Profile normals from neighbouring slopes (smooth along the profile).
    size_t n = profile.size();
    std::vector<Vec2> pn(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = profile[i > 0 ? i - 1 : i], b = profile[i + 1 < n ? i + 1 : i];
        float dr = b.x - a.x, dy = b.y - a.y;
        float l = std::sqrt(dr * dr + dy * dy);
        // The slope (dr, dy) turned by a quarter gives the outward normal: a cone narrowing from
        // radius 3 to 0 over height 4 has the slope (-3, 4) and the normal (0.8, 0.6). The end
        // points use their one neighbour, and coinciding points fall back to straight outwards.
        pn[i] = l > 0 ? Vec2{dy / l, -dr / l} : Vec2{1, 0};
    }
    float total = 0;
    // Distance along the profile, so that the texture is spread by length and unevenly spaced
    // points do not stretch it.
    std::vector<float> along(n, 0);
    for (size_t i = 1; i < n; ++i) {
        float dr = profile[i].x - profile[i - 1].x, dy = profile[i].y - profile[i - 1].y;
        total += std::sqrt(dr * dr + dy * dy);
        along[i] = total;
    }
    auto at = [&](size_t i, int k, Vec3& p, Vec3& nn) {
        float a = rad(startDegrees + arcDegrees * float(k) / float(segments));
        float ca = std::cos(a), sa = std::sin(a);
        p = {profile[i].x * sa, profile[i].y, profile[i].x * ca};
        nn = {pn[i].x * sa, pn[i].y, pn[i].x * ca};
    };
    for (int k = 0; k < segments; ++k) {
        float u0 = float(k) / float(segments), u1 = float(k + 1) / float(segments);
        for (size_t i = 0; i + 1 < n; ++i) {
            float v0 = total > 0 ? 1 - along[i] / total : 0, v1 = total > 0 ? 1 - along[i + 1] / total : 0;
            Vec3 a, b, c, d, na, nb, nc, nd;
            at(i, k, a, na);
            at(i, k + 1, b, nb);
            at(i + 1, k + 1, c, nc);
            at(i + 1, k, d, nd);
            // Where a ring has shrunk to a point, at a pole or a cone tip, one of these two
            // triangles has no area and emit drops it.
            triangle(a, b, c, na, nb, nc, {u0, v0}, {u1, v0}, {u1, v1});
            triangle(a, c, d, na, nc, nd, {u0, v0}, {u1, v1}, {u0, v1});
        }
    }
    // A fan around the axis at profile point i, textured as a disc that fills the region whatever
    // the radius. A profile that ends on the axis needs no cap. The bottom swaps its rim corners
    // so that it faces down.
    auto cap = [&](size_t i, bool top) {
        float r = profile[i].x;
        if (r <= 0) return;
        Vec3 centre{0, profile[i].y, 0};
        Vec3 nn{0, top ? 1.0f : -1.0f, 0};
        for (int k = 0; k < segments; ++k) {
            float a0 = rad(startDegrees + arcDegrees * float(k) / float(segments));
            float a1 = rad(startDegrees + arcDegrees * float(k + 1) / float(segments));
            Vec3 p0{r * std::sin(a0), centre.y, r * std::cos(a0)}, p1{r * std::sin(a1), centre.y, r * std::cos(a1)};
            Vec2 t0{0.5f + 0.5f * std::sin(a0), 0.5f + 0.5f * std::cos(a0)};
            Vec2 t1{0.5f + 0.5f * std::sin(a1), 0.5f + 0.5f * std::cos(a1)};
            if (top)
                triangle(centre, p0, p1, nn, nn, nn, {0.5f, 0.5f}, t0, t1);
            else
                triangle(centre, p1, p0, nn, nn, nn, {0.5f, 0.5f}, t1, t0);
        }
    };
    if (capBottom) cap(0, false);
    if (capTop) cap(n - 1, true);
}

// A two-point profile, so y0 must lie below y1 for the wall to face outwards.
void MeshBuilder::cylinder(float radius, float y0, float y1, int segments, bool caps) {
    lathe({{radius, y0}, {radius, y1}}, segments, caps, caps);
}

void MeshBuilder::cone(float radius0, float radius1, float y0, float y1, int segments, bool caps) {
    lathe({{radius0, y0}, {radius1, y1}}, segments, caps, caps);
}

void MeshBuilder::sphere(float radius, int segments, int rings) {
    ellipsoid({0, 0, 0}, {radius, radius, radius}, segments, rings);
}

// Draws a unit sphere under a scale by the radii; the normals stay correct because Affine::normal
// uses the inverse transpose.
void MeshBuilder::ellipsoid(Vec3 c, Vec3 r, int segments, int rings) {
    // Rings follow the segments the lathe below will take (half a turn against a whole one).
    push();
    translate(c.x, c.y, c.z);
    // Measured before the scale is applied, since the radii are already passed in here; with the
    // scale in place they would count twice.
    const int coarse = segmentsFor(std::max(std::fabs(r.x), std::max(std::fabs(r.y), std::fabs(r.z))), segments);
    pop();
    // Rings are cut only if the segments were: 16 segments reduced to 10 leave at most 5 rings,
    // and no more than were asked for.
    if (coarse < segments) rings = std::max(2, std::min(rings, (coarse + 1) / 2));
    std::vector<Vec2> profile;
    for (int i = 0; i <= rings; ++i) {
        // Runs from the lower pole to the upper one, the order lathe expects. The poles close the
        // shape, so it needs no caps.
        float a = -kPi / 2 + kPi * float(i) / float(rings);
        profile.push_back({std::cos(a), std::sin(a)});
    }
    push();
    translate(c.x, c.y, c.z);
    scale(r.x, r.y, r.z);
    lathe(profile, segments, false, false);
    pop();
}

// A ring around the y axis that starts at +z, with the tube's section turned by the inner loop. An
// arc of less than a full turn leaves both ends open.
void MeshBuilder::torus(float ringRadius, float tubeRadius, int segments, int sides, float arcDegrees) {
    const float outer = std::fabs(ringRadius) + std::fabs(tubeRadius);
    if (belowAPixel({-outer, -tubeRadius, -outer}, {outer, tubeRadius, outer})) return;
    // The outer edge is the longest outline on screen, so it decides the segment count.
    segments = segmentsFor(outer, segments, arcDegrees / 360);
    sides = segmentsFor(tubeRadius, sides);
    for (int k = 0; k < segments; ++k) {
        float a0 = rad(arcDegrees * float(k) / float(segments)), a1 = rad(arcDegrees * float(k + 1) / float(segments));
        for (int j = 0; j < sides; ++j) {
            float b0 = 2 * kPi * float(j) / float(sides), b1 = 2 * kPi * float(j + 1) / float(sides);
            auto at = [&](float a, float b, Vec3& p, Vec3& nn) {
                Vec3 radial{std::sin(a), 0, std::cos(a)};
                // The offset direction from the tube's centre line is also the surface normal, so
                // one vector serves both.
                nn = radial * std::cos(b) + Vec3{0, std::sin(b), 0};
                p = radial * ringRadius + nn * tubeRadius;
            };
            Vec3 p00, p10, p11, p01, n00, n10, n11, n01;
            at(a0, b0, p00, n00);
            at(a1, b0, p10, n10);
            at(a1, b1, p11, n11);
            at(a0, b1, p01, n01);
            float u0 = float(k) / float(segments), u1 = float(k + 1) / float(segments);
            float v0 = float(j) / float(sides), v1 = float(j + 1) / float(sides);
            triangle(p00, p10, p11, n00, n10, n11, {u0, v0}, {u1, v0}, {u1, v1});
            triangle(p00, p11, p01, n00, n11, n01, {u0, v0}, {u1, v1}, {u0, v1});
        }
    }
}

// Sweeps a circle along a path of at least two points. If radii is given, it replaces radius point
// by point and must have an entry for each path point.
void MeshBuilder::tube(const std::vector<Vec3>& path, float radius, int sides, bool caps, const std::vector<float>* radii) {
    size_t n = path.size();
    if (n < 2) return;
    // Starts from radius even when radii is given, so the size test and the side count follow the
    // larger of them.
    float thickest = radius;
    if (radii != nullptr)
        for (float r : *radii) thickest = std::max(thickest, r);
    Vec3 lo = path[0], hi = path[0];
    for (const Vec3& p : path) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // The path's own box may have no thickness, as for a straight line along an axis, so it is
    // widened by the radius on every side.
    const Vec3 margin{thickest, thickest, thickest};
    if (belowAPixel(lo - margin, hi + margin)) return;
    sides = segmentsFor(thickest, sides);
    // Parallel-transport frames along the path, so that the tube does not twist.
    std::vector<Vec3> tangent(n), side(n), up(n);
    for (size_t i = 0; i < n; ++i) {
        // An inner point takes the direction between its two neighbours, which tilts its ring
        // halfway into the bend so that both adjoining pieces share it.
        Vec3 a = path[i > 0 ? i - 1 : 0], b = path[i + 1 < n ? i + 1 : n - 1];
        tangent[i] = normalized(b - a);
    }
    // The reference must not run parallel to the path, or the cross product would vanish. A path
    // that starts nearly vertical uses x instead of y.
    Vec3 ref = std::fabs(tangent[0].y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    side[0] = normalized(cross(tangent[0], ref));
    up[0] = cross(side[0], tangent[0]);
    for (size_t i = 1; i < n; ++i) {
        // Removes from the previous side vector its part along the new tangent, which keeps the
        // ring's starting point as close as possible to the last one. Each frame depends on the
        // one before, so the loop must run in path order.
        Vec3 s = side[i - 1] - tangent[i] * dot(side[i - 1], tangent[i]);
        side[i] = normalized(s);
        up[i] = cross(side[i], tangent[i]);
    }
    auto r = [&](size_t i) { return radii ? (*radii)[i] : radius; };
    float total = 0;
    std::vector<float> along(n, 0);
    for (size_t i = 1; i < n; ++i) {
        Vec3 d = path[i] - path[i - 1];
        total += std::sqrt(dot(d, d));
        along[i] = total;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        for (int k = 0; k < sides; ++k) {
            float b0 = 2 * kPi * float(k) / float(sides), b1 = 2 * kPi * float(k + 1) / float(sides);
            auto ring = [&](size_t j, float b, Vec3& p, Vec3& nn) {
                nn = side[j] * std::cos(b) + up[j] * std::sin(b);
                p = path[j] + nn * r(j);
            };
            Vec3 p00, p01, p11, p10, n00, n01, n11, n10;
            ring(i, b0, p00, n00);
            ring(i, b1, p01, n01);
            ring(i + 1, b1, p11, n11);
            ring(i + 1, b0, p10, n10);
            float u0 = float(k) / float(sides), u1 = float(k + 1) / float(sides);
            float v0 = total > 0 ? along[i] / total : 0, v1 = total > 0 ? along[i + 1] / total : 1;
            triangle(p00, p10, p11, n00, n10, n11, {u0, v0}, {u0, v1}, {u1, v1});
            triangle(p00, p11, p01, n00, n11, n01, {u0, v0}, {u1, v1}, {u1, v0});
        }
    }
    if (caps) {
        for (int end = 0; end < 2; ++end) {
            size_t j = end == 0 ? 0 : n - 1;
            // Caps face away from the tube: against the tangent at the start and along it at the
            // end, with the winding swapped to match.
            Vec3 nn = tangent[j] * (end == 0 ? -1.0f : 1.0f);
            for (int k = 0; k < sides; ++k) {
                float b0 = 2 * kPi * float(k) / float(sides), b1 = 2 * kPi * float(k + 1) / float(sides);
                Vec3 p0 = path[j] + (side[j] * std::cos(b0) + up[j] * std::sin(b0)) * r(j);
                Vec3 p1 = path[j] + (side[j] * std::cos(b1) + up[j] * std::sin(b1)) * r(j);
                if (end == 0)
                    triangle(path[j], p0, p1, nn, nn, nn, {0.5f, 0.5f}, {1, 0}, {1, 1});
                else
                    triangle(path[j], p1, p0, nn, nn, nn, {0.5f, 0.5f}, {1, 1}, {1, 0});
            }
        }
    }
}

// Makes a prism from a polygon in the xy plane. The outline must be counter-clockwise and must not
// cross itself, and z0 must lie below z1; the ear test and the outward sides rely on this.
void MeshBuilder::extrude(const std::vector<Vec2>& polygon, float z0, float z1) {
    size_t n = polygon.size();
    if (n < 3) return;
    float minX = polygon[0].x, maxX = minX, minY = polygon[0].y, maxY = minY;
    for (const Vec2& p : polygon) {
        minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
    }
    if (belowAPixel({minX, minY, std::min(z0, z1)}, {maxX, maxY, std::max(z0, z1)})) return;
    auto uv = [&](Vec2 p) {
        // Texture coordinates come from the outline's bounding box, with y flipped so that the top
        // edge gets 0. The lower limit on the divisor covers an outline without width or height.
        return Vec2{(p.x - minX) / std::max(maxX - minX, 1e-6f), 1 - (p.y - minY) / std::max(maxY - minY, 1e-6f)};
    };
    // Caps by ear clipping (the polygons here are simple outlines).
    std::vector<size_t> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = i;
    auto crossAt = [&](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    size_t guard = 0;
    // Each pass cuts one convex corner off both caps. In the square (0, 0), (4, 0), (4, 2), (0,
    // 2), the first corner has a cross product of 8 and (4, 2) lies outside its triangle, so it is
    // cut and the other three corners form the last triangle.
    while (idx.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            Vec2 a = polygon[idx[(i + idx.size() - 1) % idx.size()]], b = polygon[idx[i]], c = polygon[idx[(i + 1) % idx.size()]];
            // Skips corners that bend inward, and straight ones, whose triangle would be empty.
            if (crossAt(a, b, c) <= 0) continue;
            bool inside = false;
            for (size_t j : idx) {
                Vec2 p = polygon[j];
                // Compares positions rather than indices, so a repeated outline point that
                // coincides with a corner of the ear does not block it.
                if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) || (p.x == c.x && p.y == c.y)) continue;
                if (crossAt(a, b, p) >= 0 && crossAt(b, c, p) >= 0 && crossAt(c, a, p) >= 0) { inside = true; break; }
            }
            if (inside) continue;
            flatTriangle({a.x, a.y, z1}, {b.x, b.y, z1}, {c.x, c.y, z1}, uv(a), uv(b), uv(c));
            // The lower cap uses the same triangle in reverse order, so that it faces -z.
            flatTriangle({a.x, a.y, z0}, {c.x, c.y, z0}, {b.x, b.y, z0}, uv(a), uv(c), uv(b));
            idx.erase(idx.begin() + long(i));
            clipped = true;
            // The erase has shifted the indices, so the search starts again from the first corner.
            break;
        }
        // With no ear left to cut, the caps keep what they have so far, and the sides below are
        // still drawn.
        if (!clipped) break;
    }
    if (idx.size() == 3) {
        Vec2 a = polygon[idx[0]], b = polygon[idx[1]], c = polygon[idx[2]];
        flatTriangle({a.x, a.y, z1}, {b.x, b.y, z1}, {c.x, c.y, z1}, uv(a), uv(b), uv(c));
        flatTriangle({a.x, a.y, z0}, {c.x, c.y, z0}, {b.x, b.y, z0}, uv(a), uv(c), uv(b));
    }
    for (size_t i = 0; i < n; ++i) {
        // The modulo joins the last point back to the first. Each edge gets its own flat quad with
        // the full texture region.
        Vec2 a = polygon[i], b = polygon[(i + 1) % n];
        quad({a.x, a.y, z0}, {b.x, b.y, z0}, {b.x, b.y, z1}, {a.x, a.y, z1});
    }
}

}  // namespace assetgen
