#define GL_GLEXT_PROTOTYPES 1   // the sync objects of GL 3.2
#include "player/shell/gl_window.h"

#include "platform/message_box.h"
#include "player/shell/hud_font.h"
#include "player/shell/lyric_glyphs.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <string>

bool createGLWindow(const char* title, int width, int height, int colourBits, int refreshRate, bool fullScreen,
                    FILE* archiveStream, const std::vector<ArchiveEntry>& archiveEntries) {
    WindowMode mode;
    mode.width = width;
    mode.height = height;
    mode.colourBits = colourBits;
    mode.refreshRate = refreshRate;
    mode.fullScreen = fullScreen;
    std::string error;
    if (!openWindow(title, mode, error)) {
        printMessageToStderr(error, "window");
        return false;
    }
    resizeGLScene(width, height);
    loadFonts(archiveStream, archiveEntries);
    buildFont();
    loadLyricGlyphs(archiveStream, archiveEntries);
    initGLState();
    return true;
}

void resizeGLScene(int width, int height) {
    if (height == 0) height = 1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    gluPerspective(kFieldOfViewDegrees, static_cast<float>(width) / static_cast<float>(height), 0.1, 4000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

int initGLState() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glClearStencil(0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_NORMALIZE);
    const GLfloat specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    return 1;
}

void clearGLBuffersTwice() {
    for (int i = 0; i < 2; ++i) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        finishRendering();
    }
}

// Mesa's software renderer (llvmpipe) has a race: a rasterizer thread signals a batch's fence
// (lock, count up, wake the waiters, unlock), while the drawing thread, when it starts a new batch,
// recycles an old one whose fence it reads as done without taking the fence's lock, and frees the
// fence. If the rasterizer thread is preempted before its unlock, the unlock writes into freed heap
// memory and a later allocation crashes. A batch is waited for under the fence's lock by glFinish,
// and then no thread touches its fence any more. So the player follows one rule:
//   - a frame is one batch: nothing inside it calls glFlush (or anything else that starts a new
//     batch, such as a query result or a read-back), and
//   - every batch ends with finishRendering() before the next one starts, so that the renderer
//     never has to recycle a batch that a rasterizer thread may still be signalling.
// glFinish alone is not quite enough: when the fence already reads done, the renderer's wait
// returns without the lock too. So each batch's fence is also held by a sync object until the
// next batch is finished: the renderer's recycling then drops a reference, not the last one, and
// the fence is freed here a whole batch later, when its threads have long left it.
void finishRendering() {
    static GLsync previousBatch = nullptr;   // main thread only
    GLsync batch = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFinish();
    if (previousBatch != nullptr) glDeleteSync(previousBatch);
    previousBatch = batch;
}

void setStartViewAndLights() {
    gluLookAt(0.0, 50.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    struct Light {
        GLenum name;
        GLfloat ambient[4];
        GLfloat diffuse[4];
        GLfloat position[4];
    };
    const Light lights[] = {
        {GL_LIGHT0, {0.25f, 0.25f, 0.25f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {15.0f, 75.0f, 5.0f, 1.0f}},
        {GL_LIGHT1, {0.025f, 0.025f, 0.025f, 1.0f}, {0.5f, 0.5f, 1.0f, 1.0f}, {-25.0f, 5.0f, 25.0f, 1.0f}},
        {GL_LIGHT2, {0.25f, 0.25f, 0.25f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {-15.0f, 45.0f, 35.0f, 1.0f}},
    };
    for (const Light& light : lights) {
        glLightfv(light.name, GL_AMBIENT, light.ambient);
        glLightfv(light.name, GL_DIFFUSE, light.diffuse);
        glLightfv(light.name, GL_POSITION, light.position);
        glEnable(light.name);
    }
}

void killGLWindow() {
    // The font's display lists go while the context is still current.
    if (windowIsOpen()) {
        deleteFonts();
        deleteLyricGlyphs();
    }
    for (WindowReleaseStep failed : closeWindow()) {
        const char* text = "Could Not Release hWnd.";
        if (failed == WindowReleaseStep::ReleaseCurrentContext) text = "Release Of DC And RC Failed.";
        if (failed == WindowReleaseStep::DeleteContext) text = "Release Rendering Context Failed.";
        showMessageBox(text, kShutdownErrorCaption, MessageIcon::Information);
    }
}
