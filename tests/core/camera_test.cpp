/*
 * Checks how the camera picks views, cuts or glides to them, swings, and turns its pose into
 * look-at values. The tests write the shared camera, key and band globals directly, then call the
 * step functions by hand, one call per tick or frame. Scripted random numbers make each automatic
 * choice predictable, so the expected views follow from arithmetic. The matrix helpers rebuild the
 * view independently for comparison with the swing folded into the look-at values.
 */
#include "player/core/camera.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "player/core/featured_instruments.h"
#include "player/core/player_flags.h"
#include "player/music/band_state.h"
#include "random_feed.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    // The camera state is global and would carry over from the test before. Each test therefore
    // starts with no key held, automatic mode on, the camera not yet arrived and no glide under
    // way.
    void SetUp() override {
        for (auto& key : keyDown) key.store(0);
        resetCamera();
        previousView.store(0);
        autoCamera.store(1);
        cameraArrived.store(0);
        autoCameraTicks.store(0);
        for (auto& step : glideStep) step.store(0.0f);
    }
    // Sets the key and runs one key step, so the view change and the clearing of the key can be
    // checked as soon as this returns.
    static void press(char key) {
        keyDown[static_cast<uint8_t>(key)].store(1);
        viewKeyStep();
    }
    // The comparison is exact on purpose: a finished cut or glide must land on the table's own
    // values, not merely close to them.
    static void expectPoseOfView(int view) {
        for (int i = 0; i < kPoseComponents; ++i) EXPECT_EQ(cameraPose[i].load(), viewTable[view][i]) << i;
    }
};

TEST_F(CameraTest, ViewKeysPickTheirViewsAndCutAtOnce) {
    RandomFeed feed({32767});  // a hand-picked view cuts whatever the random number
    struct Case { int from; char key; int to; };
    // Key 1 steps through 0, 1, 2 and back to 0, and goes to 0 from views outside that group. Keys
    // 2, 3 and 4 alternate between two views each, starting with the first from elsewhere. Keys 5
    // and 6 have one view each.
    const Case cases[] = {
        {0, '2', 3}, {3, '2', 7}, {7, '2', 3},
        {10, '1', 0}, {2, '1', 0}, {0, '1', 1}, {1, '1', 2}, {4, '1', 0},
        {0, '3', 5}, {5, '3', 9}, {9, '3', 5},
        {0, '4', 4}, {4, '4', 8}, {8, '4', 4},
        {3, '5', 6}, {3, '6', 10},
    };
    for (const Case& c : cases) {
        selectView(c.from, 0);
        // Swing and automatic mode are switched on after the starting view is set, so that the key
        // itself has to switch them off for the checks to pass.
        swingOn.store(1);
        autoCamera.store(1);
        press(c.key);
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from view " << c.from);
        EXPECT_EQ(currentView.load(), c.to);
        EXPECT_EQ(previousView.load(), c.from);
        EXPECT_EQ(autoCamera.load(), 0);
        EXPECT_EQ(swingOn.load(), 0);
        EXPECT_EQ(keyDown[static_cast<uint8_t>(c.key)].load(), 0) << "one-shot key is cleared";
        expectPoseOfView(c.to);
        // Zero steps show that no glide is left running that would move the camera away after the
        // cut.
        for (auto& step : glideStep) EXPECT_EQ(step.load(), 0.0f);
    }
}

TEST_F(CameraTest, KeyTwoPressedTwiceShowsThreeThenSeven) {
    press('2');
    EXPECT_EQ(currentView.load(), 3);
    viewKeyStep();  // the key was cleared: nothing happens until it is pressed again
    EXPECT_EQ(currentView.load(), 3);
    press('2');
    EXPECT_EQ(currentView.load(), 7);
}

TEST_F(CameraTest, NineStartsTheSwingAtViewZeroAndZeroReturnsToAutomatic) {
    selectView(5, 0);
    // Leftovers from an earlier swing, all non-zero, so that the zeros expected below prove that
    // the key resets them.
    swingAngle.store(12.0f);
    swingDirection.store(1);
    swingPause.store(30);
    press('9');
    EXPECT_EQ(swingOn.load(), 1);
    EXPECT_EQ(swingAngle.load(), 0.0f);
    EXPECT_EQ(swingDirection.load(), 0);
    EXPECT_EQ(swingPause.load(), 0);
    EXPECT_EQ(currentView.load(), 0);
    expectPoseOfView(0);

    // '0': automatic again; the camera has not arrived yet, so the choice waits.
    press('0');
    EXPECT_EQ(autoCamera.load(), 1);
    EXPECT_EQ(swingOn.load(), 0);
    EXPECT_EQ(currentView.load(), 0);
    glideCamera();  // the pose is already view 0's: arrived at once
    EXPECT_EQ(cameraArrived.load(), 1);
    // The camera has arrived now, so the second press chooses at once. The view on show is not a
    // candidate, which is why any view but 0 will do.
    RandomFeed feed({0, 0});
    press('0');
    EXPECT_NE(currentView.load(), 0);
}

TEST_F(CameraTest, CandidatesWithSilentBandAreTheOverviewsNotShownLately) {
    // Current view 0, previous 1, nothing playing: only views 2 and 6 remain.
    selectView(1, 0);
    selectView(0, 0);
    autoCamera.store(1);
    cameraArrived.store(1);
    struct Case { int random; int view; };
    // With two candidates the position is random × 2 / 32768, rounded down: 16383 still gives 0
    // (view 2) and 16384 gives 1 (view 6). The outer pair covers the ends of the range.
    const Case cases[] = {{0, 2}, {16383, 2}, {16384, 6}, {32767, 6}};
    for (const Case& c : cases) {
        // Each choice changes the current and previous view and the arrival flag, so they are put
        // back before the next case.
        currentView.store(0);
        previousView.store(1);
        autoCamera.store(1);
        cameraArrived.store(1);
        RandomFeed feed({c.random, 0});
        chooseNextView();
        EXPECT_EQ(currentView.load(), c.view) << "random " << c.random;
        EXPECT_EQ(autoCamera.load(), 1);
    }
}

TEST_F(CameraTest, CloseUpsAreCandidatesOnlyWhileTheirInstrumentHasQueuedNotes) {
    resetBandStateForTests();
    auto addInstance = [](auto& instances, bool visible, int16_t countdown) {
        // The new record has to be published before count() includes it; only then is count() - 1
        // its index.
        ASSERT_TRUE(instances.prepareNext());
        instances.publishNext();
        auto& record = instances[instances.count() - 1];
        record.visible.store(visible ? 1 : 0);
        record.storeCountdown(30, 14, countdown);
    };
    addInstance(pianoInstances, true, 0);
    addInstance(pianoInstances, true, 25);     // a second piano has a note queued
    addInstance(bassInstances, false, 25);     // a hidden bass does not count
    addInstance(guitarInstances, true, 0);     // a guitar with nothing queued
    drumQueue.storeCountdown(38, 0, 5);  // pending, but the kit is not active
    EXPECT_TRUE(featuredInstrumentBusy(FeaturedInstrument::Piano));
    EXPECT_FALSE(featuredInstrumentBusy(FeaturedInstrument::Bass));
    EXPECT_FALSE(featuredInstrumentBusy(FeaturedInstrument::Guitar));
    EXPECT_FALSE(featuredInstrumentBusy(FeaturedInstrument::DrumKit));
    // The queued drum note is unchanged, so the different answer below comes from the active flag
    // alone.
    drumKitActive.store(1);
    EXPECT_TRUE(featuredInstrumentBusy(FeaturedInstrument::DrumKit));

    // Candidates from view 0 after view 1: 2, 3, 5, 6, 7, 9.
    const int expected[] = {2, 3, 5, 6, 7, 9};
    for (int index = 0; index < 6; ++index) {
        currentView.store(0);
        previousView.store(1);
        autoCamera.store(1);
        cameraArrived.store(1);
        // This is the largest random number that still selects the given position among six. For
        // index 0 it is 32767 / 6 = 5461, and 5461 × 6 / 32768 rounds down to 0, while 5462 would
        // give 1.
        RandomFeed feed({(index * 32768 + 32767) / 6, 0});
        chooseNextView();
        EXPECT_EQ(currentView.load(), expected[index]) << index;
    }
    // The instances are global too; left in place, they would make close-ups eligible in the tests
    // that rely on a silent band.
    resetBandStateForTests();
}

TEST_F(CameraTest, AutomaticChoiceWaitsForArrivalAndAutomaticMode) {
    RandomFeed feed({0});
    // Each condition is broken on its own, first arrival, then automatic mode. The final check
    // shows that a refused choice does not use up a random number.
    cameraArrived.store(0);
    chooseNextView();
    EXPECT_EQ(currentView.load(), 0);
    cameraArrived.store(1);
    autoCamera.store(0);
    chooseNextView();
    EXPECT_EQ(currentView.load(), 0);
    EXPECT_EQ(RandomFeed::drawn(), 0u);
}

TEST_F(CameraTest, AutomaticViewCutsInFortyOfHundredCasesElseGlidesFiveHundredTicks) {
    // r × 100 / 32768 below 40 cuts: 13107 is the last number that does.
    {
        // 13107 × 100 / 32768 is 39.9994, just under 40, while 13108 gives 40.002 and so glides.
        RandomFeed feed({13107});
        selectView(6, 1);
        expectPoseOfView(6);
        EXPECT_EQ(autoCamera.load(), 1);
    }
    // Puts the pose back to view 0, so that the glide below starts from a known height.
    resetCamera();
    {
        RandomFeed feed({13108});
        selectView(6, 1);
    }
    expectPoseOfView(0);
    EXPECT_EQ(cameraArrived.load(), 0);
    // Checking at 498 ticks and again at 501 leaves room for rounding in the added steps, which
    // can shift the arrival by a tick. Each step raises y by 340 / 500 = 0.68, so it should be
    // near 398.64 here.
    for (int tick = 1; tick <= 498; ++tick) glideCamera();
    EXPECT_EQ(cameraArrived.load(), 0);
    // y goes from 60 to 400 in equal steps.
    EXPECT_NEAR(cameraPose[1].load(), 60.0f + 340.0f * 498 / 500, 0.05f);
    for (int tick = 0; tick < 3; ++tick) glideCamera();
    EXPECT_EQ(cameraArrived.load(), 1);
    expectPoseOfView(6);
}

TEST_F(CameraTest, EveryViewChangeRestartsTheAutomaticCount) {
    // 150 steps stay below tick 200, where a silent close-up is left, and tick 1000, where the
    // view changes, so the count is not restarted on the way.
    for (int i = 0; i < 150; ++i) autoCameraStep();
    EXPECT_EQ(autoCameraTicks.load(), 150);
    selectView(2, 0);
    EXPECT_EQ(autoCameraTicks.load(), 0);
    // Even a cut leaves the camera marked as not arrived; the next glide step finds the pose in
    // place and sets the flag.
    EXPECT_EQ(cameraArrived.load(), 0);
}

TEST_F(CameraTest, AutomaticModeChangesViewEveryThousandTicksAndNeverShowsSilentCloseUps) {
    RandomFeed feed({32767, 0, 20000, 9000, 5000, 30000, 15000, 1, 24000});
    int changes = 0;
    int lastView = currentView.load();
    for (int tick = 1; tick <= 20000; ++tick) {
        glideCamera();
        autoCameraStep();
        int view = currentView.load();
        // Comparing views is enough to count the choices, because the current view is never a
        // candidate and so every choice shows as a change.
        if (view != lastView) {
            ++changes;
            EXPECT_EQ(featuredInstrument(view), FeaturedInstrument::None) << "view " << view;
            lastView = view;
        }
    }
    // A glide takes 500 ticks, so the choice is made at every 1000th tick after a change.
    EXPECT_EQ(changes, 20);
}

TEST_F(CameraTest, SilentCloseUpIsLeftAtTheNextMultipleOfTwoHundredTicks) {
    selectView(3, 0);  // the piano close-up, but no piano plays
    // The selection above was made as a manual one, so automatic mode is switched on again before
    // the ticks are counted.
    autoCamera.store(1);
    RandomFeed feed({0});
    for (int tick = 1; tick < 200; ++tick) {
        glideCamera();
        autoCameraStep();
    }
    EXPECT_EQ(currentView.load(), 3);
    glideCamera();
    autoCameraStep();
    EXPECT_EQ(currentView.load(), 1) << "views 3 (current) and 0 (previous) are not candidates";
}

// The view matrix gluLookAt builds, column-major like GL.
using Matrix = std::array<double, 16>;
// Builds the view from the forward direction f, the side s = f × up and the true up u = s × f,
// which needs no scaling because s and f are perpendicular unit vectors. The third row holds -f,
// hence the positive sign in m[14]. The view direction must not be parallel to up, or s would have
// length zero.
Matrix lookAtMatrix(const float* eye, const float* target, const float* up) {
    double f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f) v /= fl;
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (double& v : s) v /= sl;
    double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    Matrix m{};
    for (int c = 0; c < 3; ++c) {
        m[c * 4 + 0] = s[c];
        m[c * 4 + 1] = u[c];
        m[c * 4 + 2] = -f[c];
    }
    m[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    m[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    m[14] = f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2];
    m[15] = 1;
    return m;
}
// Column-major, with the sign convention of glRotate: 90 degrees turns the x axis to -z, since the
// first column becomes (0, 0, -1).
Matrix rotationAboutY(double degrees) {
    double a = degrees * 3.14159265358979323846 / 180.0;
    Matrix m{};
    m[0] = std::cos(a);
    m[2] = -std::sin(a);
    m[5] = 1;
    m[8] = std::sin(a);
    m[10] = std::cos(a);
    m[15] = 1;
    return m;
}
// Computes a × b for column vectors, so b acts on a point first. The result must start at zero
// because the products are added into it.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return m;
}

TEST_F(CameraTest, LookAtValuesFoldTheSwingIntoTheView) {
    const float up[3] = {0, 1, 0};
    for (int view : {0, 3, 8, 10}) {
        selectView(view, 0);
        for (float angle : {0.0f, 7.5f, -20.0f, 20.0f}) {
            swingOn.store(1);
            swingAngle.store(angle);
            CameraLookAt look = cameraLookAt();
            EXPECT_EQ(look.up[0], 0.0f);
            EXPECT_EQ(look.up[1], 1.0f);
            EXPECT_EQ(look.up[2], 0.0f);
            // The scene is rotated first and then viewed. A turn about y leaves the up vector
            // alone, so moving only eye and target can give the same matrix. Each table row holds
            // the eye in its first three values and the target in the next three.
            Matrix expected = multiply(lookAtMatrix(viewTable[view], viewTable[view] + 3, up), rotationAboutY(angle));
            Matrix actual = lookAtMatrix(look.eye, look.target, look.up);
            for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << "view " << view << " angle " << angle;
        }
        // The angle is still 20 from the last pass, so the exact match below shows that it is
        // ignored while the swing is off.
        swingOn.store(0);
        CameraLookAt still = cameraLookAt();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(still.eye[i], viewTable[view][i]);
            EXPECT_EQ(still.target[i], viewTable[view][3 + i]);
        }
    }
}

TEST_F(CameraTest, SwingRestsFiveHundredOneFramesAtEachEndOfItsRange) {
    keyDown['9'].store(1);
    viewKeyStep();
    int framesAt20 = 0, framesAtMinus20 = 0;
    float lowest = 0, highest = 0;
    int frame = 0;
    // One full cycle: up to 20, rest, down to -20, rest, back to 0.
    bool seenNegative = false;
    for (; frame < 10000; ++frame) {
        float drawn = swingAngle.load();  // the frame draws, then advances
        lowest = std::min(lowest, drawn);
        highest = std::max(highest, drawn);
        if (drawn == 20.0f) ++framesAt20;
        if (drawn == -20.0f) ++framesAtMinus20;
        if (drawn < 0) seenNegative = true;
        advanceSwing();
        // Without the negative half having been seen, the loop would stop on its first frame,
        // where the angle is already at or above zero.
        if (seenNegative && swingAngle.load() >= 0.0f) break;
    }
    EXPECT_EQ(highest, 20.0f);
    EXPECT_EQ(lowest, -20.0f);
    EXPECT_EQ(framesAt20, 501);
    EXPECT_EQ(framesAtMinus20, 501);
    // The two rests take 1,002 frames. The remaining 3,200 or so cover 20 + 40 + 20 = 80 degrees,
    // about 0.025 degrees per frame.
    EXPECT_NEAR(frame, 4202, 3);  // about 42 s at 100 frames per second
    swingOn.store(0);
    float angle = swingAngle.load();
    advanceSwing();
    EXPECT_EQ(swingAngle.load(), angle) << "no swing while it is off";
}

}  // namespace
