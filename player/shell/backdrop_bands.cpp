#include "player/shell/backdrop_bands.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "player/shell/gl_window.h"

bool findRowBands(const uint8_t* rgb, int width, int height, std::vector<RowBand>& bands) {
    bands.clear();
    if (width <= 0 || height <= 0) return false;
    const size_t rowBytes = size_t(width) * 3;
    for (int row = 0; row < height; ++row) {
        const uint8_t* line = rgb + size_t(row) * rowBytes;
        for (size_t x = 3; x < rowBytes; x += 3) {
            if (std::memcmp(line + x, line, 3) != 0) {
                bands.clear();
                return false;
            }
        }
        if (!bands.empty() && std::memcmp(bands.back().rgb, line, 3) == 0) {
            ++bands.back().rows;
        } else {
            RowBand band;
            band.firstRow = row;
            band.rows = 1;
            std::memcpy(band.rgb, line, 3);
            bands.push_back(band);
        }
    }
    return true;
}

bool BackdropBands::prepare(const std::function<void()>& drawBackdrop) {
    float projection[16];
    int viewport[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (known_ && std::memcmp(projection, projection_, sizeof projection) == 0 &&
        std::memcmp(viewport, viewport_, sizeof viewport) == 0)
        return !bands_.empty();
    std::memcpy(projection_, projection, sizeof projection);
    std::memcpy(viewport_, viewport, sizeof viewport);
    known_ = true;
    bands_.clear();
    const int width = viewport[2], height = viewport[3];
    if (width <= 0 || height <= 0) return false;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawBackdrop();
    finishRendering();   // a batch of its own, finished before the read-back
    GLint packBuffer = 0, packAlignment = 4;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> picture(size_t(width) * size_t(height) * 3);
    glReadPixels(viewport[0], viewport[1], width, height, GL_RGB, GL_UNSIGNED_BYTE, picture.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    return findRowBands(picture.data(), width, height, bands_);
}

void BackdropBands::draw() const {
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_FLAT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport_[2], 0, viewport_[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Pixel centres lie half way between whole window coordinates, so a quad from row y0 to row
    // y1 covers exactly the rows y0 .. y1 - 1, and neighbouring bands share no pixel.
    const GLfloat right = GLfloat(viewport_[2]);
    glBegin(GL_QUADS);
    for (const RowBand& band : bands_) {
        const GLfloat bottom = GLfloat(band.firstRow), top = GLfloat(band.firstRow + band.rows);
        glColor3ub(band.rgb[0], band.rgb[1], band.rgb[2]);
        glVertex2f(0, bottom);
        glVertex2f(right, bottom);
        glVertex2f(right, top);
        glVertex2f(0, top);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void BackdropBands::reset() {
    known_ = false;
    bands_.clear();
}
