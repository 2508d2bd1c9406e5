/*
 * Converts between the bytes of a MilkShape 3D file and a File struct in memory, in both
 * directions. The writer and the parser walk the same sequence: header, vertices, triangles,
 * groups, materials, animation settings, joints. A field added, dropped or moved in one must
 * change in the other too. Each list is preceded by a 16-bit count, which the writer checks before
 * narrowing and the parser checks against the bytes left before it allocates. References between
 * records are verified while parsing, and both directions report failure through an error string.
 */
#include "player/assets/ms3d_format.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"
#include "player/assets/archive.h"

namespace ms3d {
namespace {

// Appends values to a growing byte array, low byte first whatever the host's byte order: u32
// 0x11223344 comes out as 44 33 22 11. The wider writers are built on u8, so the order is decided
// in u16 and u32 alone.
class Writer {
public:
    std::vector<uint8_t> bytes;
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
    // Copies the float's bit pattern, so the value is stored exactly and not converted to an
    // integer.
    void f32(float f) { uint32_t u; std::memcpy(&u, &f, 4); u32(u); }
    void floats(const float* f, int n) { for (int i = 0; i < n; ++i) f32(f[i]); }
    // Fills exactly field bytes, cutting s so that at least one zero ends it: in a field of 8,
    // "abc" gives 3 characters and 5 zeros, and a 10-character name keeps 7. field must be at
    // least 1, or field - 1 wraps around.
    void text(const std::string& s, size_t field) {
        size_t n = std::min(s.size(), field - 1);
        bytes.insert(bytes.end(), s.begin(), s.begin() + n);
        bytes.insert(bytes.end(), field - n, 0);
    }
};

void readFloats(ByteReader& r, float* f, int n) { for (int i = 0; i < n; ++i) f[i] = r.f32le(); }

// Fails unless count records of recordSize bytes are left, so that a lying count never allocates.
bool fits(const ByteReader& r, size_t count, size_t recordSize) { return r.has(count * recordSize); }

}  // namespace

// Returns the whole file, or an empty vector with error set; error is left untouched on success. A
// joint's parent index is not stored, only its parentName, from which the parser finds the index
// again.
std::vector<uint8_t> writeMs3d(const File& file, std::string& error) {
    auto tooMany = [&error](const char* what, size_t n) {
        error = std::string("too many ") + what + " (" + std::to_string(n) + ") for the file's 16-bit count";
        return std::vector<uint8_t>{};
    };
    // Without these limits the cast to uint16_t would wrap: 65536 vertices would be written as a
    // count of 0, and a reader would take the vertex records for the next section.
    if (file.vertices.size() > 65535) return tooMany("vertices", file.vertices.size());
    if (file.triangles.size() > 65535) return tooMany("triangles", file.triangles.size());
    if (file.groups.size() > 65535) return tooMany("groups", file.groups.size());
    if (file.materials.size() > 65535) return tooMany("materials", file.materials.size());
    if (file.joints.size() > 65535) return tooMany("joints", file.joints.size());
    Writer w;
    w.bytes.insert(w.bytes.end(), kMagic, kMagic + sizeof kMagic);
    w.u32(uint32_t(file.version));
    w.u16(uint16_t(file.vertices.size()));
    for (const Vertex& v : file.vertices) {
        w.u8(v.flags);
        w.floats(v.position, 3);
        // Index -1 is stored as byte 255, which the parser's signed read turns back into -1; a
        // group's material goes the same way.
        w.u8(uint8_t(v.joint));
        w.u8(v.referenceCount);
    }
    w.u16(uint16_t(file.triangles.size()));
    for (const Triangle& t : file.triangles) {
        w.u16(t.flags);
        for (uint16_t v : t.vertices) w.u16(v);
        w.floats(&t.normals[0][0], 9);
        w.floats(t.s, 3);
        w.floats(t.t, 3);
        w.u8(t.smoothingGroup);
        w.u8(t.group);
    }
    w.u16(uint16_t(file.groups.size()));
    for (const Group& g : file.groups) {
        // This count belongs to one group, so it is tested here, after output has begun. The bytes
        // written so far are dropped, as tooMany returns a fresh empty vector.
        if (g.triangles.size() > 65535) return tooMany("triangles in a group", g.triangles.size());
        w.u8(g.flags);
        w.text(g.name, kNameSize);
        w.u16(uint16_t(g.triangles.size()));
        for (uint16_t t : g.triangles) w.u16(t);
        w.u8(uint8_t(g.material));
    }
    w.u16(uint16_t(file.materials.size()));
    for (const Material& m : file.materials) {
        w.text(m.name, kNameSize);
        w.floats(m.ambient, 4);
        w.floats(m.diffuse, 4);
        w.floats(m.specular, 4);
        w.floats(m.emissive, 4);
        w.f32(m.shininess);
        w.f32(m.transparency);
        w.u8(m.mode);
        w.text(m.texture, kTextureNameSize);
        w.text(m.alphaMap, kTextureNameSize);
    }
    w.f32(file.framesPerSecond);
    w.f32(file.currentTime);
    w.u32(uint32_t(file.totalFrames));
    w.u16(uint16_t(file.joints.size()));
    for (const Joint& j : file.joints) {
        if (j.rotationKeys.size() > 65535 || j.translationKeys.size() > 65535)
            return tooMany("keys in a joint", std::max(j.rotationKeys.size(), j.translationKeys.size()));
        // The two key counts stand together ahead of both key lists, rotation first.
        w.u8(j.flags);
        w.text(j.name, kNameSize);
        w.text(j.parentName, kNameSize);
        w.floats(j.rotation, 3);
        w.floats(j.translation, 3);
        w.u16(uint16_t(j.rotationKeys.size()));
        w.u16(uint16_t(j.translationKeys.size()));
        for (const Key& k : j.rotationKeys) { w.f32(k.time); w.floats(k.value, 3); }
        for (const Key& k : j.translationKeys) { w.f32(k.time); w.floats(k.value, 3); }
    }
    // bytes is a member of w and not a local itself, so without the move the return would copy the
    // whole file.
    return std::move(w.bytes);
}

// Resets out, then fills it section by section. On false, error holds the reason and out keeps
// whatever was read up to then, so callers should use it only on true.
bool parseMs3dFile(const uint8_t* data, size_t size, File& out, std::string& error) {
    out = File{};
    ByteReader r(data, size);
    auto cutShort = [&error, &r](const char* where) {
        error = std::string("the file ends early, in its ") + where + " (at byte " + std::to_string(r.position()) + ")";
        return false;
    };
    char magic[sizeof kMagic];
    r.bytes(magic, sizeof magic);
    out.version = r.s32le();
    // Must come before the comparison below: after a short read, magic may not hold bytes from the
    // file.
    if (r.failed()) return cutShort("header");
    if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        error = "not a MilkShape 3D file (it does not begin with \"MS3D000000\")";
        return false;
    }
    if (out.version < kMinVersion) {
        error = "MilkShape 3D version " + std::to_string(out.version) + " is not supported (3 or later is)";
        return false;
    }

    size_t count = r.u16le();
    if (!fits(r, count, kVertexSize)) return cutShort("vertices");
    out.vertices.resize(count);
    for (Vertex& v : out.vertices) {
        v.flags = r.u8();
        readFloats(r, v.position, 3);
        v.joint = r.s8();
        v.referenceCount = r.u8();
    }

    count = r.u16le();
    if (!fits(r, count, kTriangleSize)) return cutShort("triangles");
    out.triangles.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Triangle& t = out.triangles[i];
        t.flags = r.u16le();
        for (uint16_t& v : t.vertices) {
            v = r.u16le();
            // Vertices come earlier in the file, so the index can be checked at once. With 3
            // vertices, 0 to 2 pass and 3 fails.
            if (v >= out.vertices.size()) {
                error = "triangle " + std::to_string(i) + " uses vertex " + std::to_string(v) + " of " +
                        std::to_string(out.vertices.size());
                return false;
            }
        }
        readFloats(r, &t.normals[0][0], 9);
        readFloats(r, t.s, 3);
        readFloats(r, t.t, 3);
        t.smoothingGroup = r.u8();
        t.group = r.u8();
    }

    count = r.u16le();
    // The size of a group with no triangles: flags, name, triangle count and material. It is only
    // a lower bound, so each group's own list is checked again once its length is known.
    if (!fits(r, count, 1 + kNameSize + 2 + 1)) return cutShort("groups");
    out.groups.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Group& g = out.groups[i];
        g.flags = r.u8();
        g.name = r.fixedString(kNameSize);
        size_t n = r.u16le();
        if (!fits(r, n, 2)) return cutShort("groups");
        g.triangles.resize(n);
        for (uint16_t& t : g.triangles) {
            t = r.u16le();
            if (t >= out.triangles.size()) {
                error = "group " + std::to_string(i) + " uses triangle " + std::to_string(t) + " of " +
                        std::to_string(out.triangles.size());
                return false;
            }
        }
        g.material = r.s8();
    }
    // A long triangle list can use up bytes the first check had counted for later groups, so the
    // fixed fields read after it may still have run out.
    if (r.failed()) return cutShort("groups");

    count = r.u16le();
    if (!fits(r, count, kMaterialSize)) return cutShort("materials");
    out.materials.resize(count);
    for (Material& m : out.materials) {
        m.name = r.fixedString(kNameSize);
        readFloats(r, m.ambient, 4);
        readFloats(r, m.diffuse, 4);
        readFloats(r, m.specular, 4);
        readFloats(r, m.emissive, 4);
        m.shininess = r.f32le();
        m.transparency = r.f32le();
        m.mode = r.u8();
        m.texture = r.fixedString(kTextureNameSize);
        m.alphaMap = r.fixedString(kTextureNameSize);
    }

    out.framesPerSecond = r.f32le();
    out.currentTime = r.f32le();
    out.totalFrames = r.s32le();
    count = r.u16le();
    if (r.failed()) return cutShort("animation header");
    // Again a lower bound, since the keys vary per joint and are checked inside the loop.
    if (!fits(r, count, kJointFixedSize)) return cutShort("joints");
    out.joints.resize(count);
    for (Joint& j : out.joints) {
        j.flags = r.u8();
        j.name = r.fixedString(kNameSize);
        j.parentName = r.fixedString(kNameSize);
        readFloats(r, j.rotation, 3);
        readFloats(r, j.translation, 3);
        size_t rotationKeys = r.u16le();
        size_t translationKeys = r.u16le();
        if (!fits(r, rotationKeys + translationKeys, kKeySize)) return cutShort("joints");
        j.rotationKeys.resize(rotationKeys);
        j.translationKeys.resize(translationKeys);
        for (Key& k : j.rotationKeys) { k.time = r.f32le(); readFloats(r, k.value, 3); }
        for (Key& k : j.translationKeys) { k.time = r.f32le(); readFloats(r, k.value, 3); }
    }
    if (r.failed()) return cutShort("joints");

    // Parents are looked up only after all joints are read, so a child may stand before its parent
    // in the file. An empty parent name leaves the joint without one. Case is ignored, and among
    // joints of equal name the first wins.
    for (size_t j = 0; j < out.joints.size(); ++j) {
        Joint& joint = out.joints[j];
        if (joint.parentName.empty()) continue;
        for (size_t p = 0; p < out.joints.size(); ++p) {
            if (equalsIgnoringAsciiCase(out.joints[p].name.c_str(), joint.parentName.c_str())) {
                joint.parent = int(p);
                break;
            }
        }
        if (joint.parent < 0) {
            error = "joint \"" + joint.name + "\" names a parent \"" + joint.parentName + "\" that no joint has";
            return false;
        }
    }
    // Joints are the last section, so the vertices' joint indices can only be checked here. -1
    // means no joint: with 2 joints, -1, 0 and 1 pass. The size is cast to int because an unsigned
    // comparison would turn -1 into a huge index and reject it.
    for (size_t i = 0; i < out.vertices.size(); ++i) {
        int joint = out.vertices[i].joint;
        if (joint < -1 || joint >= int(out.joints.size())) {
            error = "vertex " + std::to_string(i) + " follows joint " + std::to_string(joint) + " of " +
                    std::to_string(out.joints.size());
            return false;
        }
    }
    return true;
}

}  // namespace ms3d
