// The main loop and the window procedure on the null window.
#include "player/shell/main_loop.h"

#include "platform/null/null_platform.h"
#include "player/core/player_flags.h"
#include "player/shell/window_procedure.h"

#include <gtest/gtest.h>

namespace {
// Counts calls of the draw function apart from the window's swaps, so a test can tell a swap with
// a drawn frame from one without.
int framesDrawn = 0;
int drawCounting() {
    ++framesDrawn;
    return 1;
}
// Zero from the draw function tells the loop to stop, where the 1 of drawCounting lets it go on.
int drawRefusing() { return 0; }

WindowEvent event(WindowEventType type, uint8_t key = 0, bool minimised = false) {
    WindowEvent e;
    e.type = type;
    e.virtualKey = key;
    e.minimised = minimised;
    return e;
}
}  // namespace

// The loop and the window procedure work on global flags and counters, so each test starts from
// known values. keyDown is not among those reset: a test that leaves a key down clears it itself.
class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(openWindow("Korvane", WindowMode{}, error));
        quitFlag = 0;
        windowActive = 1;
        framesDrawn = 0;
        framesThisSecond = 0;
        framesSwappedTotal = 0;
        fpsSecond = std::time(nullptr) + 3600;  // no second change unless a test wants one
    }
    // The hook goes before the window closes, so no later test runs it on its own swaps.
    void TearDown() override {
        setNullWindowSwapHook(nullptr);
        closeWindow();
        quitFlag = 0;
        windowActive = 1;
    }
};

TEST_F(MainLoopTest, WindowProcedureSetsKeysActivityAndQuit) {
    windowProcedure(event(WindowEventType::KeyDown, VK_RIGHT));
    windowProcedure(event(WindowEventType::KeyDown, VK_RIGHT));  // a repeat
    windowProcedure(event(WindowEventType::KeyDown, '5'));
    EXPECT_EQ(keyDown[VK_RIGHT], 1);
    EXPECT_EQ(keyDown['5'], 1);
    windowProcedure(event(WindowEventType::KeyUp, VK_RIGHT));
    EXPECT_EQ(keyDown[VK_RIGHT], 0);
    EXPECT_EQ(keyDown['5'], 1);
    keyDown['5'] = 0;

    // L shows and hides the words; its repeats while held change nothing.
    lyricsShown = 1;
    // The second KeyDown comes without a KeyUp between, so it counts as a repeat: lyricsShown goes
    // from 1 to 0 and stays there. Only after the release does a new press bring it back to 1.
    windowProcedure(event(WindowEventType::KeyDown, VK_L));
    windowProcedure(event(WindowEventType::KeyDown, VK_L));
    EXPECT_EQ(lyricsShown, 0);
    windowProcedure(event(WindowEventType::KeyUp, VK_L));
    windowProcedure(event(WindowEventType::KeyDown, VK_L));
    windowProcedure(event(WindowEventType::KeyUp, VK_L));
    EXPECT_EQ(lyricsShown, 1);

    // Minimising clears windowActive, and an ignored event must not set it again.
    windowProcedure(event(WindowEventType::Activate, 0, true));
    EXPECT_EQ(windowActive, 0);
    windowProcedure(event(WindowEventType::Ignored));
    EXPECT_EQ(windowActive, 0);
    windowProcedure(event(WindowEventType::Activate, 0, false));  // restored, or only focus lost
    EXPECT_EQ(windowActive, 1);
    EXPECT_EQ(quitFlag, 0);
    windowProcedure(event(WindowEventType::Close));
    EXPECT_EQ(quitFlag, 1);
}

TEST_F(MainLoopTest, EventsFirstThenFramesUntilTheWindowCloses) {
    pushNullWindowEvent(event(WindowEventType::KeyDown, VK_SPACE));
    setNullWindowSwapHook([](long swaps) {
        EXPECT_EQ(keyDown[VK_SPACE], 1) << "events waiting are handled before the first frame";
        // Close is queued during swap 10 and handled before another frame is drawn, so drawn
        // frames, swaps and the loop's total all end at 10.
        if (swaps == 10) pushNullWindowEvent(event(WindowEventType::Close));
    });
    runMainLoop(drawCounting);
    keyDown[VK_SPACE] = 0;
    EXPECT_EQ(framesDrawn, 10);
    EXPECT_EQ(nullWindowSwapCount(), 10);
    EXPECT_EQ(framesSwappedTotal, 10);
}

TEST_F(MainLoopTest, MinimisedWindowSwapsAndCountsWithoutDrawing) {
    setNullWindowSwapHook([](long swaps) {
        // An event queued inside a swap takes effect from the next pass: swaps 1 to 3 have frames,
        // 4 to 8 have none, and 9 and 10 have them again, which gives 5.
        if (swaps == 3) pushNullWindowEvent(event(WindowEventType::Activate, 0, true));
        if (swaps == 8) pushNullWindowEvent(event(WindowEventType::Activate, 0, false));
        // Set during the swap, the flag does not cut the pass short: swap 10 is still counted in
        // framesThisSecond.
        if (swaps == 10) quitFlag = 1;
    });
    runMainLoop(drawCounting);
    EXPECT_EQ(nullWindowSwapCount(), 10);
    EXPECT_EQ(framesThisSecond, 10);
    EXPECT_EQ(framesDrawn, 3 + 2);  // none drawn for swaps 4..8
}

TEST_F(MainLoopTest, FrameRateIsPublishedAtEachWholeSecondChange) {
    // A second already in the past makes the first pass see a change, with one frame counted so
    // far.
    fpsSecond = std::time(nullptr) - 1;  // start-up took its second before the loop
    setNullWindowSwapHook([](long swaps) {
        // The hook runs inside the swap, before the loop counts it.
        if (swaps == 1) { EXPECT_EQ(framesPerSecond, 0.0); }
        if (swaps == 2) { EXPECT_EQ(framesPerSecond, 1.0) << "the first pass publishes a rate of 1"; }
        if (swaps == 4) quitFlag = 1;
    });
    // SetUp does not reset the rate, so it is cleared here for the check at swap 1.
    framesPerSecond = 0.0;
    runMainLoop(drawCounting);
}

// The loop sets quitFlag itself and leaves before swapping, so the refused frame never reaches the
// window.
TEST_F(MainLoopTest, AFrameThatReturnsZeroEndsTheLoop) {
    runMainLoop(drawRefusing);
    EXPECT_EQ(quitFlag, 1);
    EXPECT_EQ(nullWindowSwapCount(), 0);
}
