// A GL context on SDL's offscreen driver for picture tests: a hidden window of the given size with
// the player's render state (lighting with one white light, smooth shading, depth test, 2D
// texturing), and reading back what was drawn.
#pragma once

#include <GL/gl.h>
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

class GlTestContext {
public:
    GlTestContext(int width, int height) : width_(width), height_(height) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) { error_ = SDL_GetError(); return; }
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) { error_ = SDL_GetError(); return; }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) { error_ = SDL_GetError(); return; }
        SDL_GL_MakeCurrent(window_, context_);
        glViewport(0, 0, width, height);
        glShadeModel(GL_SMOOTH);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    ~GlTestContext() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The back buffer as RGB, bottom row first.
    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> rgb(size_t(width_) * height_ * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

private:
    int width_, height_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string error_;
};

// Helpers over a picture read back with pixels(): x from the left, y from the BOTTOM row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    int brightness(int x, int y) const { const uint8_t* p = at(x, y); return p[0] + p[1] + p[2]; }
    // Pixels in the rectangle [x0, x1) x [y0, y1) whose brightness differs from background by more than tolerance.
    int countDiffering(int x0, int y0, int x1, int y1, int background, int tolerance = 30) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (std::abs(brightness(x, y) - background) > tolerance) ++n;
        return n;
    }
    int countBright(int threshold = 30) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (brightness(x, y) > threshold) ++n;
        return n;
    }
};

inline Picture readPicture(const GlTestContext& gl) { return Picture{gl.width(), gl.height(), gl.pixels()}; }
