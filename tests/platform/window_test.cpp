// The SDL window on the offscreen driver: opens with a GL context, clears, swaps, closes.
#include "platform/window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

TEST(SdlWindow, OpensClearsSwapsAndCloses) {
    WindowMode mode;
    mode.width = 64;
    mode.height = 48;
    mode.fullScreen = false;
    std::string error;
    ASSERT_TRUE(openWindow("Korvane", mode, error)) << error;
    EXPECT_TRUE(windowIsOpen());
    EXPECT_FALSE(openWindow("Korvane", mode, error)) << "only one window at a time";

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    GLint depthBits = 0, stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GE(depthBits, 16);
    EXPECT_GE(stencilBits, 1);

    for (int frame = 0; frame < 3; ++frame) {
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        unsigned char pixel[4] = {};
        glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 0);
        EXPECT_EQ(pixel[1], 255);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        swapWindow();
    }
    WindowEvent event;
    while (pollWindowEvent(event)) {
        EXPECT_NE(event.type, WindowEventType::Close);
    }
    EXPECT_TRUE(closeWindow().empty());
    EXPECT_FALSE(windowIsOpen());
    EXPECT_TRUE(closeWindow().empty()) << "closing twice is harmless";

    // The window opens again after a close (a new video start).
    ASSERT_TRUE(openWindow("Korvane", mode, error)) << error;
    closeWindow();
}

TEST(SdlWindow, FullScreenOpensAtTheModeSizeAndCloses) {
    // The offscreen driver offers every mode size, so full screen opens; a real display without
    // a mode of that size refuses it.
    WindowMode mode;
    mode.width = 320;
    mode.height = 200;
    mode.colourBits = 16;
    mode.refreshRate = 0;
    mode.fullScreen = true;
    std::string error;
    ASSERT_TRUE(openWindow("Korvane", mode, error)) << error;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 200);
    EXPECT_TRUE(closeWindow().empty());
    EXPECT_FALSE(windowIsOpen());
}
