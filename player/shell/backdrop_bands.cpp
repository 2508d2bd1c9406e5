#include "player/shell/backdrop_bands.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "player/shell/gl_window.h"

namespace {
// Partly covered rows are drawn this many at a time: fewer quads against fewer pixels drawn twice.
constexpr int kRowsPerQuad = 8;
}  // namespace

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

void BackdropBands::draw(const std::vector<RowCover>& cover) const {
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
    // y1 covers exactly the rows y0 .. y1 - 1, and neighbouring bands share no pixel. Where rows
    // are partly covered, a few rows at a time get a quad left and right of the cover all of them
    // share (some covered pixels drawn too: they are drawn over again).
    const bool covered = cover.size() == size_t(viewport_[3]);
    const GLfloat right = GLfloat(viewport_[2]);
    auto quad = [](GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1) {
        glVertex2f(x0, y0);
        glVertex2f(x1, y0);
        glVertex2f(x1, y1);
        glVertex2f(x0, y1);
    };
    glBegin(GL_QUADS);
    for (const RowBand& band : bands_) {
        glColor3ub(band.rgb[0], band.rgb[1], band.rgb[2]);
        for (int first = band.firstRow, end = band.firstRow + band.rows; first < end;) {
            const int last = covered ? std::min(end, first + kRowsPerQuad) : end;
            float shownLeft = 0, shownRight = right;   // the pixels every row of the run leaves uncovered: x < left, x > right
            for (int row = first; covered && row < last; ++row) {
                const RowCover& c = cover[size_t(row)];
                if (!(c.left < c.right)) {
                    shownLeft = right;
                    break;
                }
                shownLeft = std::max(shownLeft, c.left);
                shownRight = row == first ? c.right : std::min(shownRight, c.right);
            }
            const GLfloat bottom = GLfloat(first), top = GLfloat(last);
            const GLfloat leftEnd = std::ceil(shownLeft), rightStart = std::floor(shownRight);
            if (!covered || leftEnd >= rightStart) {
                quad(0, bottom, right, top);
            } else {
                if (leftEnd > 0) quad(0, bottom, std::min(leftEnd, right), top);
                if (rightStart < right) quad(std::max(rightStart, 0.0f), bottom, right, top);
            }
            first = last;
        }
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
