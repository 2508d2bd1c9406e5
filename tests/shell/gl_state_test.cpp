// The window and the fixed GL state on SDL's offscreen driver, read back with glGet.
#include "player/shell/gl_window.h"

#include "platform/window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {
bool enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }
}  // namespace

// Each test gets its own window and GL context, so state changed by one test can't reach the next.
class GLStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An archive with no entries: the font pictures are missing.
        archive = std::tmpfile();
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks archive for null before closing it.
        ASSERT_NE(archive, nullptr);
        std::fwrite("\0\0\0\0", 1, 4, archive);
        ASSERT_TRUE(createGLWindow("Korvane", 64, 48, 32, 75, false, archive, {}));
    }
    void TearDown() override {
        killGLWindow();
        EXPECT_FALSE(windowIsOpen());
        if (archive) std::fclose(archive);
    }
    FILE* archive = nullptr;
};

TEST_F(GLStateTest, InitialStateEveryFrameReliesOn) {
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[3], 0.5f);
    GLfloat depthClear = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClear);
    EXPECT_EQ(depthClear, 1.0f);
    GLint value = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &value);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(enabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    EXPECT_TRUE(enabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    // The sphere-map mode is stored apart from the enable flags checked below: coordinates are
    // generated only while GL_TEXTURE_GEN_S and GL_TEXTURE_GEN_T are on, so the mode is set up but
    // idle.
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &value);
    EXPECT_EQ(value, GL_SPHERE_MAP);
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &value);
    EXPECT_EQ(value, GL_SPHERE_MAP);
    EXPECT_FALSE(enabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(enabled(GL_TEXTURE_GEN_T));
    EXPECT_TRUE(enabled(GL_NORMALIZE));
    GLfloat specular[4];
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    EXPECT_EQ(specular[0], 1.0f);
    EXPECT_EQ(specular[3], 1.0f);
    EXPECT_TRUE(enabled(GL_LIGHT0));
    EXPECT_TRUE(enabled(GL_LIGHT1));
    // Light 2 stays off until setStartViewAndLights(), as the last test checks.
    EXPECT_FALSE(enabled(GL_LIGHT2));
    EXPECT_TRUE(enabled(GL_LIGHTING));
    EXPECT_TRUE(enabled(GL_CULL_FACE));
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    // GL keeps an error until it is read, so this also catches one left by createGLWindow() or by
    // the queries above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLStateTest, ProjectionAndViewport) {
    // Cotangent of half a 45 degree vertical field of view, about 2.4142. GL matrices are
    // column-major, so 0, 5 and 10 are diagonal elements: 2.4142 / (64 / 48) = 1.8107 across,
    // 2.4142 up, and a depth term for planes at 0.1 and 4000.
    const float focal = 1.0f / std::tan(22.5f * 3.14159265f / 180.0f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[0], focal / (64.0f / 48.0f), 1e-5);
    EXPECT_NEAR(projection[5], focal, 1e-5);
    EXPECT_NEAR(projection[10], -(4000.0f + 0.1f) / (4000.0f - 0.1f), 1e-5);

    // The aspect becomes 64 / 1, so element 0 is about 0.0377 rather than the result of a division
    // by zero.
    resizeGLScene(64, 0);  // a height of 0 counts as 1
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[0], focal / 64.0f, 1e-5);
    EXPECT_TRUE(std::isfinite(projection[5]));
}

TEST_F(GLStateTest, StartViewAndTheThreeLights) {
    setStartViewAndLights();
    EXPECT_TRUE(enabled(GL_LIGHT2));
    GLfloat v[4];
    // Positions are stored in eye coordinates of the start view (eye 0,50,50 looking at 0,0,0).
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    // GL transforms a light's position by the modelview matrix current when it is set, so the view
    // must come first. With y up, world (15, 75, 5) gives x = 15, y = (75 - 5) / sqrt(2) = 49.50
    // and z = (75 + 5 - 100) / sqrt(2) = -14.14.
    EXPECT_NEAR(v[0], 15.0f, 1e-3);
    EXPECT_NEAR(v[1], 70.0f * std::sqrt(0.5f), 1e-3);
    EXPECT_NEAR(v[2], -20.0f * std::sqrt(0.5f), 1e-3);
    // A w of 1 makes the light positional; 0 would make it directional.
    EXPECT_EQ(v[3], 1.0f);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
    EXPECT_EQ(v[0], 0.5f);
    EXPECT_EQ(v[2], 1.0f);
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, v);
    EXPECT_FLOAT_EQ(v[0], 0.025f);
    glGetLightfv(GL_LIGHT2, GL_AMBIENT, v);
    EXPECT_FLOAT_EQ(v[0], 0.25f);
    glGetLightfv(GL_LIGHT2, GL_SPECULAR, v);
    EXPECT_EQ(v[0], 0.0f) << "only light 0 has a specular colour";

    clearGLBuffersTwice();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
