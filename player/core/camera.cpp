/*
 * Moves a camera pose, an eye point and a target point, among a fixed table of views. Selecting a
 * view either jumps there or sets a step per component, which glideCamera then applies call by
 * call until it marks the camera as arrived. Keys select by hand, while autoCameraStep counts its
 * own calls and selects at random, but only after arrival. cameraLookAt reads the pose and adds
 * the swing angle without changing the stored pose. All this state is held in shared atomics.
 */
#include "player/core/camera.h"

#include <cmath>

#include "player/core/featured_instruments.h"
#include "player/core/player_flags.h"
#include "player/core/random_source.h"

// Each row is eye x, y, z, then target x, y, z. The row number is the view number that the keys
// and featuredInstrument use, so rows cannot be reordered alone.
const float viewTable[kViewCount][kPoseComponents] = {
    {-2, 60, 120, -2, 20, 0},       // 0 front overview
    {60, 60, 110, 10, 20, 0},       // 1 overview from the right
    {-60, 60, 80, -20, 20, 0},      // 2 overview from the left
    {0, 40, 30, -50, 20, -20},      // 3 piano
    {0, 50, 20, 50, 24, -25},       // 4 bass
    {0, 30, 25, 0, 5, -65},         // 5 drum kit
    {5, 400, 10, 5, 0, -40},        // 6 from above
    {-35, 45, 20, -50, -25, -25},   // 7 piano, close
    {35, -5, -30, 55, 25, -40},     // 8 bass, from below
    {-20, 45, -10, 5, 0, -95},      // 9 drum kit, from above the front
    {17, -1, 30, 42, 4, -5},        // 10 guitar
};

namespace {
constexpr float kSwingLimit = 20.0f;
constexpr float kSwingStep = 0.025f;
constexpr int kSwingRestFrames = 500;  // the swing turns once the pause counts past this

// Relaxed access keeps each value whole but sets no order between different values, so a reader on
// another thread may see a pose with only some components updated.
int16_t load(const std::atomic<int16_t>& value) { return value.load(std::memory_order_relaxed); }
float load(const std::atomic<float>& value) { return value.load(std::memory_order_relaxed); }
template <class T, class V>
void store(std::atomic<T>& target, V value) {
    target.store(static_cast<T>(value), std::memory_order_relaxed);
}

// Takes one one-shot key: true when it was down, and clears it.
bool takeKey(uint8_t key) {
    if (keyDown[key].load(std::memory_order_relaxed) == 0) return false;
    keyDown[key].store(0, std::memory_order_relaxed);
    return true;
}

// The swing belongs to key 9 alone, so any other hand-picked view ends it.
void selectByHand(int view) {
    store(swingOn, 0);
    selectView(view, 0);
}
}  // namespace

// Views 0, 1, 2 and 6 feature no instrument, so the automatic camera may choose them whatever is
// playing.
FeaturedInstrument featuredInstrument(int view) {
    switch (view) {
        case 3: case 7: return FeaturedInstrument::Piano;
        case 4: case 8: return FeaturedInstrument::Bass;
        case 5: case 9: return FeaturedInstrument::DrumKit;
        case 10: return FeaturedInstrument::Guitar;
        default: return FeaturedInstrument::None;
    }
}

// An out-of-range view changes nothing. The automatic argument becomes the new autoCamera state,
// so picking by hand with 0 also stops the automatic changes.
void selectView(int view, int automatic) {
    if (view < 0 || view >= kViewCount) return;
    store(autoCamera, automatic);
    store(previousView, load(currentView));
    store(currentView, view);
    // A hand-picked view always cuts; an automatic one cuts in 40 of 100 cases.
    bool cut = automatic == 0 || randomNumber() * 100 / (kRandomMax + 1) < 40;
    for (int i = 0; i < kPoseComponents; ++i) {
        if (cut) store(cameraPose[i], viewTable[view][i]);
        // Computed after the possible cut: the pose then equals the view and the step is 0.
        // Otherwise it is the signed distance over kGlideTicks; from view 0 to view 1 the eye's x
        // covers 62, from -2 to 60.
        store(glideStep[i], (viewTable[view][i] - load(cameraPose[i])) / kGlideTicks);
    }
    store(autoCameraTicks, 0);
    store(cameraArrived, 0);
}

// The step's sign was fixed towards the target at selection. Clamping a component that reaches or
// passes its target makes it exactly equal, so it counts as arrived on later calls too. The camera
// has arrived only when all components have within one call.
void glideCamera() {
    int view = load(currentView);
    if (view < 0 || view >= kViewCount) return;
    int arrived = 0;
    for (int i = 0; i < kPoseComponents; ++i) {
        float target = viewTable[view][i];
        float value = load(cameraPose[i]);
        if (value < target) {
            value += load(glideStep[i]);
            if (value >= target) {
                value = target;
                ++arrived;
            }
            store(cameraPose[i], value);
        } else if (value > target) {
            value += load(glideStep[i]);
            if (value <= target) {
                value = target;
                ++arrived;
            }
            store(cameraPose[i], value);
        } else {
            ++arrived;
        }
    }
    if (arrived == kPoseComponents) store(cameraArrived, 1);
}

// Does nothing while a glide is under way. At most two views are skipped as current or previous,
// and four feature no instrument, so at least two candidates remain even when no featured
// instrument is busy.
void chooseNextView() {
    if (load(autoCamera) != 1 || load(cameraArrived) != 1) return;
    int current = load(currentView);
    int previous = load(previousView);
    int candidates[kViewCount];
    int count = 0;
    for (int view = 0; view < kViewCount; ++view) {
        if (view == current || view == previous) continue;
        FeaturedInstrument featured = featuredInstrument(view);
        if (featured != FeaturedInstrument::None && !featuredInstrumentBusy(featured)) continue;
        candidates[count++] = view;
    }
    if (count == 0) return;
    // Scales the random number to an index from 0 to count - 1; the middle of the range with 4
    // candidates gives index 2.
    selectView(candidates[randomNumber() * count / (kRandomMax + 1)], 1);
}

void autoCameraStep() {
    int32_t ticks = autoCameraTicks.load(std::memory_order_relaxed) + 1;
    store(autoCameraTicks, ticks);
    // Tested first because 1000 is also a multiple of 200. At the shorter interval the view
    // changes only if its featured instrument has gone idle. selectView restarts the count, so
    // both intervals run from the latest selection.
    if (ticks % 1000 == 0) {
        chooseNextView();
    } else if (ticks % 200 == 0) {
        FeaturedInstrument featured = featuredInstrument(load(currentView));
        if (featured != FeaturedInstrument::None && !featuredInstrumentBusy(featured)) chooseNextView();
    }
}

void viewKeyStep() {
    if (takeKey('1')) {
        int view = load(currentView) + 1;
        // Cycles 0, 1, 2, 0; from any view above 2 it returns to 0.
        selectByHand(view > 2 ? 0 : view);
    }
    if (takeKey('2')) selectByHand(load(currentView) == 3 ? 7 : 3);
    if (takeKey('3')) selectByHand(load(currentView) == 5 ? 9 : 5);
    if (takeKey('4')) selectByHand(load(currentView) == 4 ? 8 : 4);
    if (takeKey('5')) selectByHand(6);
    if (takeKey('6')) selectByHand(10);
    if (takeKey('9')) {
        store(swingOn, 1);
        store(swingAngle, 0.0f);
        store(swingDirection, 0);
        store(swingPause, 0);
        // Calls selectView directly because selectByHand would switch the swing off again.
        selectView(0, 0);
    }
    if (takeKey('0')) {
        store(autoCamera, 1);
        store(swingOn, 0);
        chooseNextView();
    }
}

// Setting the pose equal to view 0 leaves glideCamera nothing to move, so old glide steps have no
// effect.
void resetCamera() {
    store(currentView, 0);
    store(swingOn, 0);
    for (int i = 0; i < kPoseComponents; ++i) store(cameraPose[i], viewTable[0][i]);
}

CameraLookAt cameraLookAt() {
    CameraLookAt look{};
    float pose[kPoseComponents];
    for (int i = 0; i < kPoseComponents; ++i) pose[i] = load(cameraPose[i]);
    // Turning the scene by a about y after looking from the pose is the same as looking from the
    // pose turned by -a about y (the up vector is on that axis, so it stays).
    float angle = load(swingOn) == 1 ? load(swingAngle) : 0.0f;
    // For a swing of 20 degrees, c is about 0.94 and s about -0.34, which takes view 0's eye from
    // x -2, z 120 to about x -43, z 112. Heights do not change.
    double radians = -static_cast<double>(angle) * 3.14159265358979323846 / 180.0;
    float c = static_cast<float>(std::cos(radians));
    float s = static_cast<float>(std::sin(radians));
    for (int p = 0; p < 2; ++p) {
        float x = pose[3 * p], y = pose[3 * p + 1], z = pose[3 * p + 2];
        float* out = p == 0 ? look.eye : look.target;
        out[0] = c * x + s * z;
        out[1] = y;
        out[2] = -s * x + c * z;
    }
    look.up[0] = 0.0f;
    look.up[1] = 1.0f;
    look.up[2] = 0.0f;
    return look;
}

void advanceSwing() {
    if (load(swingOn) != 1) return;
    float angle = load(swingAngle);
    bool rising = load(swingDirection) == 0;
    float end = rising ? kSwingLimit : -kSwingLimit;
    if (angle == end) {
        // Resting at an end; past the pause the swing turns and moves on in the same frame.
        int pause = load(swingPause) + 1;
        // The camera rests for 500 frames; the 501st resets the count and turns the swing.
        if (pause <= kSwingRestFrames) {
            store(swingPause, pause);
            return;
        }
        store(swingPause, 0);
        rising = !rising;
        store(swingDirection, rising ? 0 : 1);
        end = -end;
    }
    angle += rising ? kSwingStep : -kSwingStep;
    // Clamping to the exact limit is what lets the equality test above detect the end. From 0,
    // about 800 steps of 0.025 reach 20.
    if (rising ? angle >= end : angle <= end) angle = end;
    store(swingAngle, angle);
}
