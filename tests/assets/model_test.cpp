#include "player/assets/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "player/assets/archive.h"
#include "player/assets/bmp_format.h"
#include "player/assets/draw_counts.h"
#include "player/assets/texture.h"
#include "tests/assets/format_fixtures.h"
#include "tests/assets/gl_context.h"

GlContext& gl() {
    static GlContext context;
    return context;
}

namespace {

std::vector<std::string> reported;
void recordFailure(const char* text, const char* caption) { reported.push_back(std::string(caption) + "|" + text); }

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl().ok()) << gl().error();
        reported.clear();
        setModelLoadFailureHandler(recordFailure);
        // One window unit per model unit: window x = x + 10, y = y + 10.
        glViewport(0, 0, 20, 20);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }
    void TearDown() override { setModelLoadFailureHandler(nullptr); }

    static std::unique_ptr<Ms3dModel> parse(const ms3d::File& file, bool expectOk = true, bool deferLists = false) {
        std::string error;
        auto bytes = ms3d::writeMs3d(file, error);
        auto model = std::make_unique<Ms3dModel>();
        model->deferLists = deferLists;
        EXPECT_EQ(model->parseMs3d(bytes.data(), bytes.size(), "Test.ms3d"), expectOk) << model->loadError;
        return model;
    }
};

// The quad model with a root joint and a child joint (parent named in another letter case); the
// apex vertex follows the child and its normal is stored 3 units long.
ms3d::File skinnedModel() {
    ms3d::File f = quadModel();
    ms3d::Joint root;
    root.name = "Base";
    root.translation[0] = 1;
    root.translation[1] = 2;
    root.rotation[1] = 0.7f;
    ms3d::Joint child;
    child.name = "Tip";
    child.parentName = "bASE";
    child.rotation[0] = -0.4f;
    child.rotation[2] = 1.1f;
    child.translation[2] = 0.5f;
    child.rotationKeys.push_back({0.25f, {1, 2, 3}});
    f.joints = {root, child};
    f.vertices[4].joint = 1;
    f.vertices[1].joint = 0;
    f.triangles[2].normals[2][0] = 0;
    f.triangles[2].normals[2][1] = 3;
    f.triangles[2].normals[2][2] = 0;
    f.triangles[0].normals[1][2] = 0;  // a zero-length normal on a joint-bound corner
    return f;
}

TEST_F(ModelTest, VersionsAndFailuresReportTheMessageOnce) {
    for (int32_t version : {2, 3, 4}) {
        ms3d::File f = quadModel();
        f.version = version;
        reported.clear();
        auto model = parse(f, version >= 3);
        if (version < 3) {
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_EQ(reported[0], "Error|Couldn't load the model Test.ms3d");
            EXPECT_TRUE(model->slots.empty());  // display lists are not built
        } else {
            EXPECT_TRUE(reported.empty());
            EXPECT_EQ(model->triangles.size(), 3u);
            EXPECT_TRUE(model->usesDisplayLists());
        }
    }
    ms3d::File unmatched = skinnedModel();
    unmatched.joints[1].parentName = "Nowhere";
    reported.clear();
    auto model = parse(unmatched, false);
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_NE(model->loadError.find("Nowhere"), std::string::npos);
}

TEST_F(ModelTest, LoadFromArchiveFindsByNameAndReportsCorruptFilesWithTheStoredName) {
    std::string error;
    auto good = ms3d::writeMs3d(quadModel(), error);
    std::vector<uint8_t> archive;
    ASSERT_TRUE(buildArchive({{"CowBell.ms3d", good}, {"Broken.ms3d", {'M', 'S', '3', 'D'}}}, archive, error));
    auto stream = streamWith(archive);
    std::vector<ArchiveEntry> entries;
    ASSERT_TRUE(readArchiveDirectory(stream.get(), entries, error)) << error;

    Ms3dModel found, missing, broken;
    EXPECT_TRUE(found.loadFromArchive("cowbell.MS3D", stream.get(), entries));
    EXPECT_EQ(found.vertices.size(), 5u);
    EXPECT_FALSE(missing.loadFromArchive("Nothing.ms3d", stream.get(), entries));
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(broken.loadFromArchive("BROKEN.ms3d", stream.get(), entries));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "Error|Couldn't load the model Broken.ms3d");
}

TEST_F(ModelTest, FieldsAreStoredAsTheLoaderPromises) {
    auto model = parse(skinnedModel());
    // The fixture stores t = 1 - y in the file; the loader turns it back into y.
    EXPECT_FLOAT_EQ(model->triangles[0].t[0], 0.0f);
    EXPECT_FLOAT_EQ(model->triangles[0].t[2], 1.0f);
    EXPECT_EQ(model->meshes[0].triangleCount, 2);
    EXPECT_EQ(model->meshes[1].material, -1);
    ASSERT_EQ(model->joints.size(), 2u);
    EXPECT_EQ(model->joints[0].parent, -1);
    EXPECT_EQ(model->joints[1].parent, 0);
    ASSERT_EQ(model->joints[1].rotationKeys.size(), 1u);
    EXPECT_EQ(model->joints[1].rotationKeys[0].joint, 1);
    EXPECT_FLOAT_EQ(model->joints[1].rotationKeys[0].time, 250.0f);
    // Material slots: slot 0 from the group without a material, slot 1 from material 0.
    EXPECT_EQ(model->slotUsed, (std::vector<uint8_t>{1, 1}));
}

TEST(TextureNames, CleaningSkipsLeadingDotsAndBackslashesOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"..\\..\\wood.bmp", "wood.bmp"}, {".\\", ".\\"}, {"", ""}, {"textures\\skin.bmp", "textures\\skin.bmp"},
        {"Wood.bmp", "Wood.bmp"}, {"..", ".."}, {".\\a\\..\\b.bmp", "a\\..\\b.bmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanTextureName(c.first), c.second) << c.first;
}

TEST_F(ModelTest, MeshesWithAMaterialIndexAtOrAboveTheCountAreNeverDrawn) {
    ms3d::File f = quadModel();
    f.groups[0].material = 1;  // M = 1
    auto model = parse(f);
    EXPECT_EQ(model->slotUsed, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(captureFeedback([&] { model->draw(); }).polygons, 1);
    EXPECT_EQ(captureFeedback([&] { model->drawGeometry(); }).polygons, 1);
    model->slots[0].displayList = 0;  // the immediate path draws the same
    ASSERT_FALSE(model->usesDisplayLists());
    EXPECT_EQ(captureFeedback([&] { model->draw(); }).polygons, 1);
    EXPECT_EQ(captureFeedback([&] { model->drawGeometry(); }).polygons, 1);
}

TEST_F(ModelTest, JointBoundVerticesAreDrawnWhereStoredWithUnitNormals) {
    ms3d::File f = skinnedModel();
    auto model = parse(f);
    // The bound vertices were moved into joint space at load.
    EXPECT_GT(std::fabs(model->vertices[4].position[0] - f.vertices[4].position[0]) +
                  std::fabs(model->vertices[4].position[2] - f.vertices[4].position[2]), 0.1f);
    // Slot 0 holds the bare triangle 0, 1, 4; slot 1 the quad.
    const auto& bare = model->slots[0].vertices;
    ASSERT_EQ(bare.size(), 3u);
    EXPECT_EQ(model->slots[0].triangleCount, 1);
    for (int corner = 0; corner < 3; ++corner)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(bare[corner].position[i], f.vertices[f.triangles[2].vertices[corner]].position[i], 1e-5);
    EXPECT_NEAR(bare[2].normal[1], 1.0f, 1e-5);  // stored (0, 3, 0), bound: drawn unit length
    EXPECT_NEAR(bare[2].normal[0], 0.0f, 1e-5);
    EXPECT_EQ(bare[0].normal[2], 1.0f);          // unbound: kept as stored
    const auto& quad = model->slots[1].vertices;
    EXPECT_EQ(quad[1].normal[0], 0.0f);          // zero-length normal of a bound vertex stays zero
    EXPECT_EQ(quad[1].normal[1], 0.0f);
    EXPECT_EQ(quad[1].normal[2], 0.0f);
    EXPECT_FALSE(std::isnan(quad[1].normal[0]));

    // GL sees the stored positions, through the lists and through the immediate path alike.
    auto expectStored = [&](const Feedback& fed) {
        ASSERT_EQ(fed.polygons, 3);
        // draw order: slot 0 (triangle 2), then slot 1 (triangles 0 and 1)
        const int order[3] = {2, 0, 1};
        for (int p = 0; p < 3; ++p)
            for (int corner = 0; corner < 3; ++corner) {
                const auto& v = f.vertices[f.triangles[order[p]].vertices[corner]].position;
                const auto& seen = fed.corners[p * 3 + corner];
                EXPECT_NEAR(seen[0], v[0] + 10, 1e-3);
                EXPECT_NEAR(seen[1], v[1] + 10, 1e-3);
            }
    };
    expectStored(captureFeedback([&] { model->draw(); }));
    model->slots[1].displayList = 0;
    ASSERT_FALSE(model->usesDisplayLists());
    expectStored(captureFeedback([&] { model->draw(); }));
}

TEST_F(ModelTest, DeferredListsAreCompiledAtTheFirstDrawAndDrawTheSame) {
    const ms3d::File f = skinnedModel();
    auto now = parse(f);
    const Feedback expected = captureFeedback([&] { now->draw(); });
    ASSERT_EQ(expected.polygons, 3);

    // Each draw operation compiles what is pending before it draws, and draws what the model loaded
    // with its lists at once draws.
    const std::function<void(Model&)> draws[] = {[](Model& m) { m.draw(); }, [](Model& m) { m.drawGeometry(); }};
    for (const auto& drawIt : draws) {
        auto later = parse(f, true, true);
        EXPECT_TRUE(later->hasPendingLists());
        EXPECT_TRUE(later->slots[1].arrayBuilt) << "the arrays are built at load, only the lists wait";
        EXPECT_EQ(later->slots[1].displayList, 0u);
        const Feedback seen = captureFeedback([&] { drawIt(*later); });
        EXPECT_FALSE(later->hasPendingLists());
        EXPECT_TRUE(later->usesDisplayLists());
        ASSERT_EQ(seen.polygons, expected.polygons);
        for (size_t i = 0; i < expected.corners.size(); ++i)
            for (int k = 0; k < 2; ++k) EXPECT_NEAR(seen.corners[i][k], expected.corners[i][k], 1e-4);
    }

    // Lists do not nest: drawn while another list is being compiled, the model goes into that list
    // in immediate mode and keeps its own lists for later.
    auto later = parse(f, true, true);
    const GLuint outer = glGenLists(1);
    glNewList(outer, GL_COMPILE);
    later->draw();
    glEndList();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(later->hasPendingLists());
    EXPECT_EQ(captureFeedback([&] { glCallList(outer); }).polygons, expected.polygons);
    later->compilePendingLists();
    EXPECT_TRUE(later->usesDisplayLists());
    glDeleteLists(outer, 1);
}

TEST_F(ModelTest, SlotZeroOnlyModelRestoresTexturingAndIgnoresApplyFirstMaterial) {
    ms3d::File f = quadModel();
    f.groups[0].material = -1;
    f.materials.clear();
    auto model = parse(f);
    EXPECT_EQ(model->slotUsed, (std::vector<uint8_t>{1}));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    for (bool texturing : {false, true}) {
        Model::restoreTexturing(texturing);
        glBindTexture(GL_TEXTURE_2D, texture);
        const GLfloat diffuse[4] = {0.1f, 0.2f, 0.3f, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);

        EXPECT_EQ(captureFeedback([&] { model->draw(); }).polygons, 3);
        EXPECT_EQ(bool(glIsEnabled(GL_TEXTURE_2D)), texturing);

        EXPECT_EQ(model->applyFirstMaterial(), texturing);
        EXPECT_EQ(bool(glIsEnabled(GL_TEXTURE_2D)), texturing);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), texture);
        GLfloat now[4];
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, now);
        EXPECT_FLOAT_EQ(now[1], 0.2f);
    }
    glDeleteTextures(1, &texture);
}

// The colour at window pixel (10, 10), inside the quad of the quad model.
std::vector<int> pixelInsideQuad(Model& model) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(1, 1, 1);
    model.draw();
    uint8_t rgba[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

TEST_F(ModelTest, SlotZeroDrawsUntexturedAndATexturedMaterialWithItsTexture) {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    std::vector<uint8_t> redPixels;
    for (int i = 0; i < 16; ++i) redPixels.insert(redPixels.end(), {255, 0, 0});
    GLuint red = makeTextureFromBmp(writeBmp24(4, 4, redPixels));
    ASSERT_NE(red, 0u);
    ms3d::File f = quadModel();
    f.groups[0].material = -1;
    auto bare = parse(f);
    glEnable(GL_TEXTURE_2D);  // with the red texture bound
    EXPECT_EQ(pixelInsideQuad(*bare), (std::vector<int>{255, 255, 255}));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    auto textured = parse(quadModel());
    textured->materials[0].texture = red;
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(pixelInsideQuad(*textured), (std::vector<int>{255, 0, 0}));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glDeleteTextures(1, &red);
}

TEST_F(ModelTest, FirstMaterialSharedByGeometryDrawsThenTexturingIsRestored) {
    ms3d::File f = quadModel();
    f.materials[0].diffuse[1] = 0.625f;
    auto model = parse(f);
    model->materials[0].texture = 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    model->materials[0].texture = texture;
    bool saved = model->applyFirstMaterial();
    EXPECT_FALSE(saved);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture);
    GLfloat diffuse[4];
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[1], 0.625f);
    EXPECT_EQ(captureFeedback([&] { model->drawGeometry(); model->drawGeometry(); }).polygons, 6);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));  // drawGeometry changes no enable
    Model::restoreTexturing(saved);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    glDeleteTextures(1, &texture);
}

// The colour pass adds the colour texture times the lit colour; with a black colour texture (the
// floor shadows) it would add nothing, and is left out.
TEST_F(ModelTest, AlphaMaterialDrawsTwoPassesAndLeavesBlendOffDepthOn) {
  for (bool blackColour : {false, true}) {
    SCOPED_TRACE(blackColour ? "black colour texture" : "grey colour texture");
    ms3d::File f = quadModel();
    f.materials[0].alphaMap = "..\\Mask.bmp";
    std::string error;
    std::vector<uint8_t> archive;
    auto picture = writeBmp24(4, 4, std::vector<uint8_t>(48, 200));
    auto colour = writeBmp24(4, 4, std::vector<uint8_t>(48, blackColour ? 0 : 200));
    ASSERT_TRUE(buildArchive({{"Wood.bmp", colour}, {"mask.bmp", picture}}, archive, error));
    auto stream = streamWith(archive);
    std::vector<ArchiveEntry> entries;
    ASSERT_TRUE(readArchiveDirectory(stream.get(), entries, error));
    auto model = parse(f);
    EXPECT_EQ(model->materials[0].alphaFile, "Mask.bmp");
    model->loadTexturesFromArchive(stream.get(), entries);
    ASSERT_NE(model->materials[0].texture, 0u);
    ASSERT_NE(model->materials[0].alphaTexture, 0u);
    for (bool immediate : {false, true}) {
        if (immediate) model->slots[1].displayList = 0;
        for (bool before : {false, true}) {
            if (before) { glEnable(GL_BLEND); glDisable(GL_DEPTH_TEST); }
            else { glDisable(GL_BLEND); glEnable(GL_DEPTH_TEST); }
            // slot 0: one triangle; slot 1: two triangles, drawn twice (once for a black colour)
            EXPECT_EQ(captureFeedback([&] { model->draw(); }).polygons, 1 + 2 * (blackColour ? 1 : 2)) << immediate;
            EXPECT_FALSE(glIsEnabled(GL_BLEND));
            EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
            GLint bound = 0, source = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(GLuint(bound), model->materials[0].texture);  // the colour pass binds last
            glGetIntegerv(GL_BLEND_SRC, &source);
            EXPECT_EQ(source, GL_ONE);
        }
    }
    model->drawSphereMapped();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
  }
}

TEST_F(ModelTest, ReplaceTextureNameIgnoresCaseAndTouchesOnlyColourNames) {
    ms3d::File f = quadModel();
    ms3d::Material other = f.materials[0];
    other.texture = "Brass.bmp";
    other.alphaMap = "HarpStringWhite.bmp";
    ms3d::Material blank = f.materials[0];
    blank.texture = "";
    f.materials[0].texture = "HarpStringWhite.bmp";
    f.materials.push_back(other);
    f.materials.push_back(blank);
    auto model = parse(f);
    model->replaceTextureName("harpstringWHITE.BMP", "HarpStringRed.bmp");
    model->replaceTextureName("", "Never.bmp");
    EXPECT_EQ(model->materials[0].textureFile, "HarpStringRed.bmp");
    EXPECT_EQ(model->materials[1].textureFile, "Brass.bmp");
    EXPECT_EQ(model->materials[1].alphaFile, "HarpStringWhite.bmp");
    EXPECT_EQ(model->materials[2].textureFile, "");
}

TEST_F(ModelTest, ModelWithoutJointsLoadsAndEmptyNamesLoadNoTexture) {
    ms3d::File f = quadModel();
    f.materials[0].texture = "";
    auto model = parse(f);
    EXPECT_TRUE(model->joints.empty());
    model->loadTexturesFromArchive(nullptr, {});
    EXPECT_EQ(model->materials[0].texture, 0u);
    EXPECT_EQ(model->materials[0].alphaTexture, 0u);
}

}  // namespace

namespace {

// A model that lies wholly outside the view volume hands no geometry to GL, and leaves the same
// material and texturing behind as one that is drawn; one that reaches into the view, even with
// every corner of its box outside, is drawn whole.
TEST_F(ModelTest, AModelWhollyOutsideTheViewIsLeftOutAndLeavesTheSameStateBehind) {
    struct Case {
        const char* name;
        bool perspective;        // else the fixture's orthographic box: x, y and eye z from -10 to 10
        float move[3];
        float scale[3];
        bool seen;
    };
    const Case cases[] = {
        {"in the middle", false, {0, 0, 0}, {1, 1, 1}, true},
        {"reaching in from the right", false, {9.5f, 0, 0}, {1, 1, 1}, true},
        {"right of the view", false, {10.5f, 0, 0}, {1, 1, 1}, false},
        {"left of the view", false, {-11.5f, 0, 0}, {1, 1, 1}, false},
        {"above the view", false, {0, 10.5f, 0}, {1, 1, 1}, false},
        {"below the view", false, {0, -11.5f, 0}, {1, 1, 1}, false},
        {"nearer than the near plane", false, {0, 0, 10.5f}, {1, 1, 1}, false},
        {"beyond the far plane", false, {0, 0, -12.5f}, {1, 1, 1}, false},
        {"larger than the view on every side", false, {-50, -50, -1}, {100, 100, 1}, true},
        {"in front of the eye", true, {0, 0, -5}, {1, 1, 1}, true},
        {"behind the eye", true, {0, 0, 5}, {1, 1, 1}, false},
    };
    ms3d::File f = quadModel();
    f.materials[0].diffuse[1] = 0.375f;
    auto model = parse(f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        if (c.perspective) {
            glLoadIdentity();
            glFrustum(-1, 1, -1, 1, 1, 100);
        }
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(c.move[0], c.move[1], c.move[2]);
        glScalef(c.scale[0], c.scale[1], c.scale[2]);
        for (bool full : {true, false}) {
            const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1};
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
            glDisable(GL_TEXTURE_2D);
            const DrawCounts before = drawCounts;
            const int polygons = captureFeedback([&] { full ? model->draw() : model->drawGeometry(); }).polygons;
            const DrawCounts counted = drawCounts - before;
            EXPECT_EQ(polygons > 0, c.seen) << (full ? "draw" : "drawGeometry");
            EXPECT_EQ(counted.triangles, c.seen ? 3 : 0);
            EXPECT_EQ(counted.culledTriangles, c.seen ? 0 : 3);
            GLfloat diffuse[4];
            glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
            EXPECT_FLOAT_EQ(diffuse[1], full ? 0.375f : 0.5f) << "the material draw sets, seen or not";
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        }
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
}

}  // namespace

namespace {

// The polygons' corners in window coordinates, sorted: the same set whatever order they came in.
std::vector<std::vector<float>> sortedCorners(const Feedback& fed) {
    std::vector<std::vector<float>> corners = fed.corners;
    std::sort(corners.begin(), corners.end());
    return corners;
}

// Copies drawn material by material show the same polygons as one draw per copy, with each
// material set once for all copies instead of once per copy; a copy outside the view is left out;
// the matrix stack, the last material and texturing are left as the draws leave them. A model with
// an alpha-masked material (blended, drawn without the depth test) is drawn copy by copy.
TEST_F(ModelTest, CopiesDrawTheSamePolygonsAsOneDrawEachWithEachMaterialSetOnce) {
    struct Case {
        const char* name;
        std::vector<float> xs;   // each copy's x offset; the fixture's view spans x from -10 to 10
        bool alphaMasked;
        int seenCopies;
    };
    const Case cases[] = {
        {"three copies in view", {-6, 0, 5}, false, 3},
        {"one copy right of the view", {-6, 11, 5}, false, 2},
        {"every copy outside the view", {-14, 11, 12}, false, 0},
        {"no copy", {}, false, 0},
        {"an alpha-masked material", {-6, 0, 5}, true, 3},
    };
    // The quad model plus a fourth triangle of a second, untextured material: slots 0, 1 and 2.
    ms3d::File f = quadModel();
    ms3d::Triangle extra = f.triangles[1];
    extra.vertices[0] = 3;
    extra.vertices[1] = 4;
    extra.vertices[2] = 0;
    f.triangles.push_back(extra);
    ms3d::Group painted;
    painted.name = "painted";
    painted.triangles = {3};
    painted.material = 1;
    f.groups.push_back(painted);
    ms3d::Material paint;
    paint.name = "paint";
    paint.diffuse[1] = 0.625f;
    f.materials.push_back(paint);
    auto model = parse(f);
    ASSERT_TRUE(model->usesDisplayLists());
    GLuint mask = 0;
    glGenTextures(1, &mask);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->materials[0].alphaTexture = c.alphaMasked ? mask : 0;
        const int count = int(c.xs.size());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, -3, 0);   // a matrix of its own that the copies build on
        GLfloat before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        auto place = [&c](int k) { glTranslatef(c.xs[size_t(k)], 0, 0); };
        const Feedback oneByOne = captureFeedback([&] {
            for (int k = 0; k < count; ++k) {
                glPushMatrix();
                place(k);
                model->draw();
                glPopMatrix();
            }
        });
        const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
        glEnable(GL_TEXTURE_2D);
        const DrawCounts start = drawCounts;
        const Feedback copies = captureFeedback([&] { model->drawCopies(count, place); });
        const DrawCounts counted = drawCounts - start;
        EXPECT_EQ(copies.polygons, oneByOne.polygons);
        EXPECT_EQ(sortedCorners(copies), sortedCorners(oneByOne));
        const int perCopy = c.alphaMasked ? 6 : 4;   // the masked slot's two triangles drawn twice
        EXPECT_EQ(copies.polygons, perCopy * c.seenCopies);
        EXPECT_EQ(counted.modelDraws, count);
        EXPECT_EQ(counted.culledTriangles, 4 * (count - c.seenCopies));
        const int materialSets = count == 0 ? 0 : (c.alphaMasked ? 2 * count : 2);
        EXPECT_EQ(counted.materials, materialSets);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        EXPECT_TRUE(std::equal(before, before + 16, after)) << "the model-view matrix is left as it was";
        GLfloat diffuse[4];
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        EXPECT_FLOAT_EQ(diffuse[1], count == 0 ? 0.5f : 0.625f) << "the last material is left set";
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
    }
    model->drawCopiesSphereMapped(2, [](int k) { glTranslatef(float(k), 0, 0); });
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    glDeleteTextures(1, &mask);
    glLoadIdentity();
}

}  // namespace

namespace {

// The quad model with its coarser levels: level 1 keeps one of the quad's two triangles and the
// bare one (2 triangles), level 2 the one quad triangle alone (1).
ms3d::File coarserQuadModel(int level) {
    ms3d::File f = quadModel();
    f.groups[0].triangles = {0};
    if (level == 2) f.groups[1].triangles.clear();
    return f;
}

std::vector<uint8_t> ms3dBytes(const ms3d::File& f) {
    std::string error;
    return ms3d::writeMs3d(f, error);
}

// The fixture's view shows one pixel per unit, so the quad model (a 1 x 1 x 2 box seen along z)
// covers a 1.41-pixel diagonal at scale 1.
int trianglesDrawnAtScale(Model& model, float scale, bool geometryOnly = false) {
    glLoadIdentity();
    glScalef(scale, scale, scale);
    const DrawCounts before = drawCounts;
    geometryOnly ? model.drawGeometry() : model.draw();
    glLoadIdentity();
    return int((drawCounts - before).triangles);
}

}  // namespace

// A model takes its coarser levels from the archive beside it, under their level names; a level
// that is corrupt or that does not fit the model (other materials) is left out, reporting nothing.
TEST_F(ModelTest, DetailLevelsComeFromTheArchiveAndOnlyThoseThatFitAreTaken) {
    ms3d::File otherMaterials = coarserQuadModel(2);
    otherMaterials.materials.push_back(otherMaterials.materials[0]);
    struct Case {
        const char* name;
        std::vector<ArchiveFile> levels;
        size_t taken;
    };
    const Case cases[] = {
        {"both levels", {{"Quad.lod1.ms3d", ms3dBytes(coarserQuadModel(1))}, {"Quad.lod2.ms3d", ms3dBytes(coarserQuadModel(2))}}, 2},
        {"a corrupt level", {{"Quad.lod1.ms3d", {'M', 'S', '3', 'D'}}, {"Quad.lod2.ms3d", ms3dBytes(coarserQuadModel(2))}}, 1},
        {"other materials", {{"Quad.lod1.ms3d", ms3dBytes(otherMaterials)}}, 0},
        {"none", {}, 0},
    };
    for (bool enabled : {true, false}) {
        setDetailLevelsEnabled(enabled);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (enabled ? "" : ", levels off"));
            std::vector<ArchiveFile> files = {{"Quad.ms3d", ms3dBytes(quadModel())}};
            files.insert(files.end(), c.levels.begin(), c.levels.end());
            std::vector<uint8_t> archive;
            std::string error;
            ASSERT_TRUE(buildArchive(files, archive, error)) << error;
            auto stream = streamWith(archive);
            std::vector<ArchiveEntry> entries;
            ASSERT_TRUE(readArchiveDirectory(stream.get(), entries, error)) << error;
            Ms3dModel model;
            EXPECT_TRUE(model.loadFromArchive("Quad.ms3d", stream.get(), entries));
            EXPECT_EQ(model.detailLevelCount(), enabled ? c.taken : 0u) << "with the levels off, none is read";
            EXPECT_TRUE(reported.empty());
        }
    }
    setDetailLevelsEnabled(false);
}

// Each draw takes the coarsest level whose size limit the model's size on screen is within. An
// instance goes to a coarser level only once it is clearly below the limit (85 %), and back to the
// finer one as soon as it is above it, so that a size near a limit does not flicker between
// levels. The n-th draw of a frame is taken as the same instance as the n-th of the frame before.
TEST_F(ModelTest, EachDrawTakesTheLevelItsSizeOnScreenCallsForWithAMarginAgainstFlicker) {
    setDetailLevelsEnabled(true);
    auto model = parse(quadModel());
    auto level1 = parse(coarserQuadModel(1), true, true);
    auto level2 = parse(coarserQuadModel(2), true, true);
    ASSERT_TRUE(model->addDetailLevel(*level2, 4));   // in any order: kept finest first
    ASSERT_TRUE(model->addDetailLevel(*level1, 10));
    struct Step {
        float scale;     // the diagonal on screen is 1.41 x scale pixels
        int triangles;   // 3 full, 2 level 1, 1 level 2
    };
    const Step steps[] = {
        {20, 3},    // 28.3 px
        {5, 2},     // 7.1 px: below 85 % of level 1's 10 px
        {6.5, 2},   // 9.2 px: still within level 1's limit
        {7.5, 3},   // 10.6 px: past it
        {6.5, 3},   // 9.2 px: not yet clearly below it
        {2, 1},     // 2.8 px: level 2 (both limits with their margins)
        {2.6, 1},   // 3.7 px: still within level 2's 4 px
        {3, 2},     // 4.2 px: past level 2, within level 1
    };
    for (bool geometryOnly : {false, true}) {
        SCOPED_TRACE(geometryOnly ? "drawGeometry" : "draw");
        for (const Step& step : steps) {
            beginDetailFrame();
            EXPECT_EQ(trianglesDrawnAtScale(*model, step.scale, geometryOnly), step.triangles) << "scale " << step.scale;
        }
    }
    // Two instances in one frame keep a level each, and copies pick theirs one by one.
    beginDetailFrame();
    EXPECT_EQ(trianglesDrawnAtScale(*model, 20), 3);
    EXPECT_EQ(trianglesDrawnAtScale(*model, 2), 1);
    beginDetailFrame();
    const DrawCounts before = drawCounts;
    model->drawCopies(3, [](int k) { const float s = k == 1 ? 20.0f : 2.0f; glScalef(s, s, s); });
    EXPECT_EQ((drawCounts - before).triangles, 1 + 3 + 1);
    // Switched off (the default), every draw is at full detail.
    setDetailLevelsEnabled(false);
    beginDetailFrame();
    EXPECT_EQ(trianglesDrawnAtScale(*model, 2), 3);
}
