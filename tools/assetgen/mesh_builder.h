// In-memory model of the asset generator and the solids it is built from.
// A MeshBuilder keeps a transform stack, a current material and a current texture region; every
// solid it adds is placed by the transform, lands in the material's group and takes texture
// coordinates inside the region. The result converts to the MilkShape file form in model_export.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace assetgen {

constexpr float kPi = 3.14159265358979f;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
Vec3 normalized(Vec3 a);  // a / |a|, or (0, 1, 0) for a zero vector

struct Vec2 {
    float x = 0, y = 0;
};

// Affine transform, row-major 3 x 4 (rotation/scale block, then translation column).
struct Affine {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    Vec3 point(Vec3 p) const;       // with translation
    Vec3 direction(Vec3 d) const;   // without translation
    Vec3 normal(Vec3 n) const;      // by the inverse transpose, normalised
};
Affine operator*(const Affine& a, const Affine& b);  // apply b first, then a

// A material as stored in the model file.
struct MeshMaterial {
    std::string name;
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {0, 0, 0, 1};
    float emissive[4] = {0, 0, 0, 1};
    float shininess = 0;
    std::string texture;   // colour texture file name, empty for none
    std::string alphaMap;  // alpha-mask texture file name, empty for none
};

struct MeshTriangle {
    uint16_t vertex[3] = {0, 0, 0};
    Vec3 normal[3];
    float s[3] = {0, 0, 0};
    float t[3] = {0, 0, 0};  // as in the file: 0 at the top row of the picture
};

struct MeshGroup {
    std::string name;
    int material = -1;  // -1: no material
    std::vector<uint16_t> triangles;
};

struct MeshJoint {
    std::string name;
    std::string parent;  // empty for a root
    Vec3 rotation;       // radians
    Vec3 translation;
};

struct MeshVertex {
    Vec3 position;
    int8_t joint = -1;
};

// One model, ready to be written.
struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<MeshTriangle> triangles;
    std::vector<MeshGroup> groups;
    std::vector<MeshMaterial> materials;
    std::vector<MeshJoint> joints;
};

// How finely the next builders make their solids. Full detail (scale 0) by default. A coarser
// version of a model is built for a given size on screen, in pixels per model unit: round solids
// then take only as many segments as keep their outline within a fraction of a pixel of the true
// curve, and solids smaller than a pixel are left out. Segment counts of 6 or fewer (a deliberate
// hexagon, a square) are kept as they are.
class ScreenScale {
public:
    explicit ScreenScale(float pixelsPerUnit);   // in force until this object goes away
    ~ScreenScale();
    ScreenScale(const ScreenScale&) = delete;
    ScreenScale& operator=(const ScreenScale&) = delete;

private:
    float previous_;
};

// A rectangle of the texture, in file texture coordinates (s right, t down).
struct Region {
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
};

class MeshBuilder {
public:
    MeshBuilder();
    // Materials: add one and make it current; adding solids then fills its group.
    int addMaterial(const MeshMaterial& material);
    void useMaterial(int index);
    void useRegion(Region region) { region_ = region; }  // texture area for the next solids
    Region region() const { return region_; }
    void bindJoint(int8_t joint) { joint_ = joint; }     // joint of the next vertices (-1 none)
    void addJoint(const MeshJoint& joint) { mesh_.joints.push_back(joint); }

    // Transform stack: the new transform is applied to the solids before the current one.
    void push();
    void pop();
    void translate(float x, float y, float z);
    void rotateX(float degrees);
    void rotateY(float degrees);
    void rotateZ(float degrees);
    void scale(float x, float y, float z);
    void scale(float s) { scale(s, s, s); }
    // Runs build() with the transform moved by (x, y, z) (and whatever build turns), then
    // restores the transform.
    template <class Build>
    void translated(float x, float y, float z, Build&& build) {
        push();
        translate(x, y, z);
        build();
        pop();
    }

    // One triangle with corner normals and local texture coordinates (0..1 across the region).
    void triangle(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 n0, Vec3 n1, Vec3 n2, Vec2 uv0, Vec2 uv1, Vec2 uv2);
    void flatTriangle(Vec3 p0, Vec3 p1, Vec3 p2, Vec2 uv0, Vec2 uv1, Vec2 uv2);
    // A flat quad p0 p1 p2 p3 (counter-clockwise seen from its front).
    void quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3);

    // Solids (all in the current transform):
    void box(Vec3 lo, Vec3 hi);                                   // axis-aligned box
    // Surface of revolution about y through profile points (radius, y), from bottom to top;
    // capBottom/capTop close the ends with flat discs. arc < 360 leaves an open sector.
    void lathe(const std::vector<Vec2>& profile, int segments, bool capBottom, bool capTop,
               float arcDegrees = 360, float startDegrees = 0);
    void cylinder(float radius, float y0, float y1, int segments, bool caps = true);
    void cone(float radius0, float radius1, float y0, float y1, int segments, bool caps = true);
    void sphere(float radius, int segments, int rings);
    // Ellipsoid centred on c with radii r.
    void ellipsoid(Vec3 c, Vec3 r, int segments, int rings);
    // Torus about y: ring radius R, tube radius r, optional arc.
    void torus(float ringRadius, float tubeRadius, int segments, int sides, float arcDegrees = 360);
    // Tube of radius r swept along a polyline path (with radius per point when radii is given).
    void tube(const std::vector<Vec3>& path, float radius, int sides, bool caps = true,
              const std::vector<float>* radii = nullptr);
    // Prism: polygon (counter-clockwise in x/y) extruded from z0 to z1, with caps.
    void extrude(const std::vector<Vec2>& polygon, float z0, float z1);

    const Mesh& mesh() const { return mesh_; }
    Mesh take() {
        vertexIndex_.clear();
        return std::move(mesh_);
    }

private:
    // Turns the axis `from` towards the axis `to` (0 x, 1 y, 2 z) by degrees.
    void rotateInPlane(int from, int to, float degrees);
    // Segments enough for a circle of radius (model units, before the transform) drawn at the
    // current screen scale; arc is the share of a full turn the segments span.
    int segmentsFor(float radius, int segments, float arc = 1) const;
    // True when the box lo..hi (before the transform) would be smaller than a pixel on screen.
    bool belowAPixel(Vec3 lo, Vec3 hi) const;
    float axisScale() const;   // the transform's largest stretch of a unit length

    float pixelsPerUnit_;      // the screen scale in force when the builder was made; 0 = full detail
    using VertexKey = std::tuple<uint32_t, uint32_t, uint32_t, int>;
    uint16_t vertex(Vec3 p);
    void emit(Vec3 p[3], Vec3 n[3], Vec2 uv[3]);

    Mesh mesh_;
    std::vector<Affine> stack_;
    Affine xf_;
    int group_ = -1;
    Region region_;
    int8_t joint_ = -1;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t, int>, uint16_t> vertexIndex_;  // shared vertices
};

}  // namespace assetgen
