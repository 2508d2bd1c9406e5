/*
 * Builds small models in memory, turns them into bytes with writeMs3d, and reads those bytes back
 * with parseMs3dFile, so writer and parser are checked against each other. jointedModel adds a
 * two-joint skeleton to the shared quad model, and encode is the common path to bytes. Tests then
 * change either the model before encoding or the bytes after it, depending on whether the struct
 * can express the damage. Refusals are judged by the error text as well as by the false result.
 */
#include "player/assets/ms3d_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/assets/format_fixtures.h"

namespace {

// EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
// function that returns a vector. After a failed write the caller therefore carries on with empty
// bytes.
std::vector<uint8_t> encode(const ms3d::File& f) {
    std::string error;
    auto bytes = ms3d::writeMs3d(f, error);
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

ms3d::File jointedModel() {
    ms3d::File f = quadModel();
    ms3d::Joint root;
    root.name = "Root";
    root.translation[1] = 2;
    root.rotationKeys.push_back({0.5f, {1, 2, 3}});
    ms3d::Joint child;
    child.name = "Arm";
    child.parentName = "ROOT";  // another letter case
    child.rotation[2] = 0.5f;
    child.translationKeys.push_back({1.0f, {4, 5, 6}});
    child.translationKeys.push_back({2.0f, {7, 8, 9}});
    f.joints = {root, child};
    // Vertex 4 is the last of five, and index 1 is the last joint, so this is the highest joint
    // index the parser should accept here.
    f.vertices[4].joint = 1;
    return f;
}

TEST(Ms3dFormat, EveryFieldRoundTrips) {
    ms3d::File f = jointedModel();
    f.materials[0].alphaMap = ".\\mask.bmp";
    f.materials[0].shininess = 12.5f;
    f.triangles[1].normals[2][0] = 0.25f;
    auto bytes = encode(f);
    // In order: header, 5 vertices, 3 triangles, two groups of 36 bytes plus 2 per triangle index,
    // one material, 14 bytes before the joints, then joints of 93 bytes plus 16 per key. Root has
    // one key and Arm has two, which gives 994 bytes. Adding an element to the model means
    // changing this sum.
    size_t expected = 14 + 2 + 5 * 15 + 2 + 3 * 70 + 2 + (36 + 2 * 2) + (36 + 1 * 2) + 2 + 361 + 14 +
                      (93 + 16) + (93 + 32);
    EXPECT_EQ(bytes.size(), expected);

    ms3d::File back;
    std::string error;
    ASSERT_TRUE(ms3d::parseMs3dFile(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.version, 4);
    ASSERT_EQ(back.vertices.size(), 5u);
    EXPECT_EQ(back.vertices[2].position[1], 1.0f);
    EXPECT_EQ(back.vertices[4].joint, 1);
    ASSERT_EQ(back.triangles.size(), 3u);
    EXPECT_EQ(back.triangles[1].vertices[2], 3);
    EXPECT_EQ(back.triangles[1].normals[2][0], 0.25f);
    EXPECT_EQ(back.triangles[0].t[2], 0.0f);
    ASSERT_EQ(back.groups.size(), 2u);
    EXPECT_EQ(back.groups[0].name, "quad");
    EXPECT_EQ(back.groups[0].triangles, (std::vector<uint16_t>{0, 1}));
    EXPECT_EQ(back.groups[1].material, -1);
    ASSERT_EQ(back.materials.size(), 1u);
    EXPECT_EQ(back.materials[0].texture, "Wood.bmp");
    EXPECT_EQ(back.materials[0].alphaMap, ".\\mask.bmp");
    EXPECT_EQ(back.materials[0].shininess, 12.5f);
    EXPECT_EQ(back.materials[0].diffuse[0], 0.8f);
    ASSERT_EQ(back.joints.size(), 2u);
    EXPECT_EQ(back.joints[0].parent, -1);
    // The parent index is worked out while parsing: "ROOT" matches "Root" at index 0, whereas Root
    // names no parent and gets -1.
    EXPECT_EQ(back.joints[1].parent, 0);
    EXPECT_EQ(back.joints[1].rotation[2], 0.5f);
    ASSERT_EQ(back.joints[0].rotationKeys.size(), 1u);
    EXPECT_EQ(back.joints[0].rotationKeys[0].value[2], 3.0f);
    ASSERT_EQ(back.joints[1].translationKeys.size(), 2u);
    EXPECT_EQ(back.joints[1].translationKeys[1].time, 2.0f);
    EXPECT_EQ(back.joints[1].translationKeys[1].value[0], 7.0f);
}

TEST(Ms3dFormat, VersionsAndTrailingSections) {
    for (int32_t version : {2, 3, 4, 5}) {
        ms3d::File f = quadModel();
        f.version = version;
        auto bytes = encode(f);
        // Later versions append comment and extra sections after the joints; they are not read.
        bytes.insert(bytes.end(), {1, 0, 0, 0, 9, 9, 9});
        ms3d::File back;
        std::string error;
        EXPECT_EQ(ms3d::parseMs3dFile(bytes.data(), bytes.size(), back, error), version >= 3) << version;
        if (version < 3) { EXPECT_NE(error.find("version 2"), std::string::npos) << error; }
    }
}

TEST(Ms3dFormat, EveryTruncationFailsCleanly) {
    auto bytes = encode(jointedModel());
    // The loop stops one short of the full size, so even a file lacking only the last byte of
    // Arm's final key must fail, and with a message.
    for (size_t length = 0; length < bytes.size(); ++length) {
        ms3d::File back;
        std::string error;
        EXPECT_FALSE(ms3d::parseMs3dFile(bytes.data(), length, back, error)) << length;
        EXPECT_FALSE(error.empty()) << length;
    }
}

TEST(Ms3dFormat, IndicesOutOfRangeAndUnknownParentsAreRefused) {
    struct Case { const char* what; void (*change)(ms3d::File&); const char* reason; };
    // Each index equals its count, the first value out of range, except -7, which checks the
    // signed side. The writer has to encode these broken models without complaint, or encode would
    // fail first.
    const Case cases[] = {
        {"magic", [](ms3d::File&) {}, "MS3D000000"},
        {"vertex index = V", [](ms3d::File& f) { f.triangles[0].vertices[1] = 5; }, "uses vertex 5 of 5"},
        {"triangle index = T", [](ms3d::File& f) { f.groups[1].triangles[0] = 3; }, "uses triangle 3 of 3"},
        {"joint index = J", [](ms3d::File& f) { f.vertices[0].joint = 2; }, "follows joint 2 of 2"},
        {"joint index below -1", [](ms3d::File& f) { f.vertices[0].joint = -7; }, "follows joint -7"},
        {"unknown parent", [](ms3d::File& f) { f.joints[1].parentName = "Nobody"; }, "\"Nobody\""},
    };
    for (const Case& c : cases) {
        ms3d::File f = jointedModel();
        c.change(f);
        auto bytes = encode(f);
        // The magic is patched in the encoded bytes, since its case leaves the model unchanged;
        // offset 3 holds the 'D'.
        if (std::strcmp(c.what, "magic") == 0) bytes[3] = 'X';
        ms3d::File back;
        std::string error;
        EXPECT_FALSE(ms3d::parseMs3dFile(bytes.data(), bytes.size(), back, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(Ms3dFormat, MaterialIndexAtOrAboveTheCountIsKept) {
    ms3d::File f = quadModel();
    // The model has one material, so 7 is far out of range, yet parsing succeeds. Code that looks
    // up a group's material must check the index itself.
    f.groups[0].material = 7;
    auto bytes = encode(f);
    ms3d::File back;
    std::string error;
    ASSERT_TRUE(ms3d::parseMs3dFile(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.groups[0].material, 7);
}

}  // namespace
