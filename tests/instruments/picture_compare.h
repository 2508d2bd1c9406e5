// Looking at an instrument drawn alone in a picture test: the camera and light, comparing two
// pictures, and keeping a picture for a person to look at.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/shell/gl_test_context.h"

// With KORVANE_PICTURE_DIR set, keeps a picture there as a PPM file named name.ppm.
inline void keepPicture(const Picture& picture, const char* name) {
    const char* dir = std::getenv("KORVANE_PICTURE_DIR");
    if (dir == nullptr) return;
    FILE* out = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (out == nullptr) return;
    std::fprintf(out, "P6 %d %d 255\n", picture.width, picture.height);
    for (int y = picture.height - 1; y >= 0; --y) std::fwrite(picture.at(0, y), 3, size_t(picture.width), out);
    std::fclose(out);
}

// Pixels whose colour differs between two pictures of one size by more than 24 in sum.
inline int differingPixels(const Picture& a, const Picture& b) {
    int n = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        n += std::abs(int(a.rgb[i]) - b.rgb[i]) + std::abs(int(a.rgb[i + 1]) - b.rgb[i + 1]) +
                 std::abs(int(a.rgb[i + 2]) - b.rgb[i + 2]) > 24;
    return n;
}

// Clears a width x height picture and looks from eye at target, with one light over the viewer.
inline void beginPicture(int width, int height, float eyeX, float eyeY, float eyeZ, float atX, float atY, float atZ) {
    glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(width) / height, 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    gluLookAt(eyeX, eyeY, eyeZ, atX, atY, atZ, 0, 1, 0);
}

// Where a camera looks from and at.
struct PictureCamera {
    float eye[3], at[3];
};

// draw() seen from camera in a width x height picture of gl's window, with shiny parts
// sphere-mapped as the player sets them.
template <class Draw>
Picture drawnPicture(GlTestContext& gl, int width, int height, const PictureCamera& camera, Draw&& draw) {
    beginPicture(width, height, camera.eye[0], camera.eye[1], camera.eye[2], camera.at[0], camera.at[1], camera.at[2]);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    draw();
    glFinish();
    return readPicture(gl);
}
