// Camera views: eleven fixed views of the stage, cuts and 500-tick glides between them, the
// automatic choice of a new view every 5 s (leaving a close-up as soon as its instrument has
// nothing queued), the view keys, the slow stage swing, and the look-at values of a frame.
//
// Threads: the tick thread runs the keys, selectView, the glide and the automatic step; the main
// thread reads cameraPose and the swing for each frame and advances the swing. The per-song reset
// writes on the main thread before the tick runs. Every value is a relaxed atomic.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int kViewCount = 11;
// Components of a pose: eye x, y, z, then look-at point x, y, z.
constexpr int kPoseComponents = 6;
// Ticks a glide takes from one view to the next.
constexpr float kGlideTicks = 500.0f;

// The eleven views' poses, in cameraPose layout.
extern const float viewTable[kViewCount][kPoseComponents];

// The instrument a close-up view features.
enum class FeaturedInstrument { None, Piano, Bass, DrumKit, Guitar };
// The instrument view v features (None for the overview views and out-of-range numbers).
FeaturedInstrument featuredInstrument(int view);

// The pose of this frame. Written by the tick thread (glide, cuts) and the reset; read by main.
inline std::atomic<float> cameraPose[kPoseComponents];
// Per-tick glide increment of each pose component. Tick thread only (and the reset).
inline std::atomic<float> glideStep[kPoseComponents];
// The view shown or glided to, and the one before. Tick thread (and reset); read by tests and HUD.
inline std::atomic<int16_t> currentView{0};
inline std::atomic<int16_t> previousView{0};
// 1 once every pose component has reached the current view's pose. Tick thread.
inline std::atomic<int16_t> cameraArrived{0};
// 1 in automatic mode: on from the start, off after a hand-picked view, on again with '0'.
inline std::atomic<int16_t> autoCamera{1};
// Ticks since the last view change. Tick thread.
inline std::atomic<int32_t> autoCameraTicks{0};

// The stage swing: the scene turns slowly between -20 and 20 degrees about the vertical axis.
// swingOn is set by the view keys (tick thread); the angle, direction and pause are advanced by
// the main thread once per frame and reset by the '9' key on the tick thread.
inline std::atomic<int16_t> swingOn{0};
inline std::atomic<float> swingAngle{0.0f};      // degrees
inline std::atomic<int16_t> swingDirection{0};   // 0 rising, 1 falling
inline std::atomic<int16_t> swingPause{0};       // frames rested at the current end

// Changes to view; automatic = 1 for the automatic choice (cuts in 40 of 100 cases, else glides),
// 0 for a hand-picked view (always cuts, leaves automatic mode).
void selectView(int view, int automatic);
// Tick step: moves every pose component one glide step toward the current view.
void glideCamera();
// The automatic choice: a random view other than the current and previous ones, close-ups only
// while their instrument has queued notes. Acts only in automatic mode once the camera arrived.
void chooseNextView();
// Tick step after the glide: a new view every 1000 ticks, and every 200 ticks when the close-up
// shown has lost its instrument.
void autoCameraStep();
// The view keys '1'..'6', '9', '0', in that order: each one acts once and its key entry is cleared.
// Called by the transport step.
void viewKeyStep();
// Sets view 0's pose at once with the swing off (used by the per-song reset).
void resetCamera();

// What the frame needs to place the camera.
struct CameraLookAt {
    float eye[3];
    float target[3];
    float up[3];
};
// The look-at values of this frame with the swing folded in: looking from these values equals
// looking from cameraPose with up (0, 1, 0) and then turning the scene by swingAngle degrees about
// the y axis (when the swing is on). Reads only; safe on any thread.
CameraLookAt cameraLookAt();
// Advances the swing by one frame: 0.025 degrees toward the current end, resting 501 frames at
// -20 and 20. Main thread, once per drawn frame, after the frame used cameraLookAt().
void advanceSwing();
