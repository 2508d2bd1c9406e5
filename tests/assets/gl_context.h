// A hidden SDL window with an OpenGL compatibility context, for the tests that need GL.
// Runs on SDL's offscreen driver when SDL_VIDEODRIVER=offscreen (CTest sets it).
#pragma once

#include <SDL.h>
#include <GL/gl.h>

#include <functional>
#include <string>
#include <vector>

class GlContext {
public:
    explicit GlContext(int width = 64, int height = 64) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) { error_ = SDL_GetError(); return; }
        window_ = SDL_CreateWindow("assets test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) { error_ = SDL_GetError(); return; }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) { error_ = SDL_GetError(); return; }
        SDL_GL_MakeCurrent(window_, context_);
    }
    ~GlContext() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string error_;
};

// What GL's feedback mode saw while draw ran: the polygons and their corners in window coordinates.
struct Feedback {
    int polygons = 0;
    std::vector<std::vector<float>> corners;  // x, y, z of each corner in order
};

inline Feedback captureFeedback(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    GLint used = glRenderMode(GL_RENDER);
    Feedback fed;
    for (GLint i = 0; i < used;) {
        GLint token = GLint(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            int count = int(buffer[i++]);
            ++fed.polygons;
            for (int c = 0; c < count; ++c, i += 3) fed.corners.push_back({buffer[i], buffer[i + 1], buffer[i + 2]});
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                   token == GL_COPY_PIXEL_TOKEN) {
            i += 3;
        } else {  // line tokens
            i += 6;
        }
    }
    return fed;
}
