// The MilkShape 3D binary model file (".ms3d"): its records in memory, a writer and a parser.
//
// File layout (little-endian, records packed without alignment):
//   header     "MS3D000000" (10 bytes), version (int32, 3 or more; the writer emits 4)
//   vertices   uint16 count, records of 15 bytes: flags u8, x y z f32, joint s8 (-1 none), refs u8
//   triangles  uint16 count, records of 70 bytes: flags u16, 3 vertex indices u16, 3 normals
//              (9 f32, corner by corner), s of the 3 corners (3 f32), t of the 3 corners (3 f32),
//              smoothing group u8, group index u8
//   groups     uint16 count, records: flags u8, name 32, uint16 n, n triangle indices u16,
//              material index s8 (-1 = none)
//   materials  uint16 count, records of 361 bytes: name 32, ambient diffuse specular emissive
//              (4 x 4 f32 RGBA), shininess f32, transparency f32, mode u8, texture 128,
//              alpha map 128 (names zero-terminated)
//   animation  frames per second f32, current time f32, total frames int32, uint16 joint count
//   joints     records: flags u8, name 32, parent name 32 ("" = root), rotation 3 f32 (Euler
//              radians about x, y, z), translation 3 f32, uint16 rotation key count R, uint16
//              translation key count K, then R + K keys of 16 bytes: time f32 (seconds), value 3 f32
//   anything after the joints (comments, later versions' extra sections) is not read
//
// Coordinate conventions: positions are in the player's drawing units, right-handed, y up, with
// the model's origin at the point the drawing code places and pivots it. A joint's rotation and
// translation are relative to its parent; its rotation matrix is Rz * Ry * Rx applied to column
// vectors (x first). Texture coordinates are as MilkShape stores them: t = 0 is the TOP row of
// the picture (the last row a bottom-up BMP stores); the player's loader turns t into 1 - t.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ms3d {

constexpr char kMagic[10] = {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0'};
constexpr int32_t kMinVersion = 3;          // older versions are refused
constexpr int32_t kWriteVersion = 4;
constexpr size_t kHeaderSize = 14;
constexpr size_t kVertexSize = 15;
constexpr size_t kTriangleSize = 70;
constexpr size_t kMaterialSize = 361;
constexpr size_t kJointFixedSize = 93;       // a joint record without its keys
constexpr size_t kKeySize = 16;
constexpr size_t kNameSize = 32;             // group, material and joint names
constexpr size_t kTextureNameSize = 128;     // material texture and alpha-map names

struct Vertex {
    uint8_t flags = 0;
    float position[3] = {0, 0, 0};
    int8_t joint = -1;              // index of the joint the vertex follows; -1 = none
    uint8_t referenceCount = 0;
};

struct Triangle {
    uint16_t flags = 0;
    uint16_t vertices[3] = {0, 0, 0};
    float normals[3][3] = {};       // one normal per corner
    float s[3] = {0, 0, 0};
    float t[3] = {0, 0, 0};         // as stored: 0 = top of the picture
    uint8_t smoothingGroup = 1;
    uint8_t group = 0;
};

struct Group {
    uint8_t flags = 0;
    std::string name;               // at most 31 bytes are stored
    std::vector<uint16_t> triangles;
    int8_t material = -1;           // -1 (255 in the file) = no material
};

struct Material {
    std::string name;
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float emissive[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 0.0f;
    float transparency = 1.0f;
    uint8_t mode = 0;
    std::string texture;            // colour texture file name, as stored; may be empty
    std::string alphaMap;           // alpha-mask file name, as stored; may be empty
};

struct Key {
    float time = 0.0f;              // seconds
    float value[3] = {0, 0, 0};
};

struct Joint {
    uint8_t flags = 0;
    std::string name;
    std::string parentName;         // empty = root; matched to a joint name ignoring ASCII case
    float rotation[3] = {0, 0, 0};
    float translation[3] = {0, 0, 0};
    std::vector<Key> rotationKeys;
    std::vector<Key> translationKeys;
    int parent = -1;                // filled by parseMs3dFile from parentName; ignored by the writer
};

struct File {
    int32_t version = kWriteVersion;
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    std::vector<Group> groups;
    std::vector<Material> materials;
    float framesPerSecond = 24.0f;
    float currentTime = 0.0f;
    int32_t totalFrames = 0;
    std::vector<Joint> joints;
};

// Encodes file. Names longer than their fields are cut (leaving room for the zero). Returns an
// empty vector, with the reason in error, when a count does not fit its 16-bit field.
std::vector<uint8_t> writeMs3d(const File& file, std::string& error);

// Parses the bytes of an MS3D file into out, reading every record in order. Fails, with the reason
// in error, on a wrong magic, a version below 3, bytes that end before the counts are satisfied, a
// vertex joint index that is neither -1 nor below the joint count, a triangle vertex index not
// below the vertex count, a group triangle index not below the triangle count, or a parent name
// that matches no joint.
bool parseMs3dFile(const uint8_t* data, size_t size, File& out, std::string& error);

}  // namespace ms3d
