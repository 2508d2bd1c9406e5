#include "player/instruments/world/world_strings.h"

#include <GL/gl.h>

#include <cmath>

#include "player/core/tick.h"
#include "player/instruments/models.h"

FrettedStrings sitarStrings[kMaxInstances];
FrettedStrings banjoStrings[kMaxInstances];
FrettedStrings shamisenStrings[kMaxInstances];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// Open strings as key rows: sitar rows are notes − 48 (48 53 55 60 65 67 72), banjo rows notes −
// 50 (the short string 67, then 50 55 59 62), shamisen rows notes − 48 (48 55 60).
constexpr int16_t kSitarBase[kSitarStrings] = {0, 5, 7, 12, 17, 19, 24};
constexpr int8_t kSitarStops[kSitarStrings] = {19, 19, 19, 19, 19, 19, 19};
constexpr int16_t kBanjoBase[kBanjoStrings] = {17, 0, 5, 9, 12};
constexpr int8_t kBanjoStops[kBanjoStrings] = {kBanjoFrets + 1 - 5, kBanjoFrets + 1, kBanjoFrets + 1, kBanjoFrets + 1,
                                               kBanjoFrets + 1};
constexpr int8_t kBanjoNutFret[kBanjoStrings] = {5, 0, 0, 0, 0};
constexpr int16_t kShamisenBase[kShamisenStrings] = {0, 7, 12};
constexpr int8_t kShamisenStops[kShamisenStrings] = {22, 22, 22};
}  // namespace

const FretBoard sitarBoard{kSitarStrings, kSitarBase, kSitarStops, nullptr};
const FretBoard banjoBoard{kBanjoStrings, kBanjoBase, kBanjoStops, kBanjoNutFret};
const FretBoard shamisenBoard{kShamisenStrings, kShamisenBase, kShamisenStops, nullptr};

bool updateSitars(int32_t now) { return updateChordFretted(sitarInstances, sitarStrings, sitarBoard, now); }
bool updateBanjos(int32_t now) { return updateChordFretted(banjoInstances, banjoStrings, banjoBoard, now); }
bool updateShamisens(int32_t now) { return updateChordFretted(shamisenInstances, shamisenStrings, shamisenBoard, now); }

void resetWorldStrings() {
    for (FrettedStrings* family : {sitarStrings, banjoStrings, shamisenStrings})
        for (int i = 0; i < kMaxInstances; ++i) family[i].clear();
}

float plectrumAngle(float pluck) { return -17.0f + 30.0f * (1.0f - pluck) * (1.0f - pluck); }

void installWorldStringHooks() {
    bandHooks.update[kUpdateSitar] = &updateSitars;
    bandHooks.update[kUpdateBanjo] = &updateBanjos;
    bandHooks.update[kUpdateShamisen] = &updateShamisens;
    addInstrumentReset(&resetWorldStrings);
}

// ---- Drawing (main thread) ---------------------------------------------------------------------

namespace {
// The share of a string's own length above a finger at each fret index (equal temperament).
struct EqualShares {
    float share[kFrets];
    EqualShares() {
        for (int f = 0; f < kFrets; ++f) share[f] = 1.0f - std::pow(2.0f, -static_cast<float>(f) / 12.0f);
    }
};
const EqualShares kShares;

// The string models are the guitar's, 34.7 units long, scaled to each instrument's length.
constexpr float kModelLength = 34.7f;

// One instrument's string layout: nut and bridge x of each string, the angle between them.
template <int N>
struct StringLayout {
    float xTop[N], xBottom[N], angle[N];
    StringLayout(const float (&top)[N], const float (&bottom)[N], float length) {
        for (int s = 0; s < N; ++s) {
            xTop[s] = top[s];
            xBottom[s] = bottom[s];
            angle[s] = std::asin((bottom[s] - top[s]) / length) * 57.29578f;
        }
    }
};

// Sitar: 60 units of string, nut at y 34, bridge at −26.
constexpr float kSitarLength = 60.0f, kSitarTop = 34.0f, kSitarBottom = -26.0f;
const StringLayout<kSitarStrings> kSitarLayout({-1.2f, -0.8f, -0.4f, 0.0f, 0.4f, 0.8f, 1.2f},
                                               {-1.8f, -1.2f, -0.6f, 0.0f, 0.6f, 1.2f, 1.8f}, kSitarLength);
// Banjo: 36 units, nut at y 18, bridge at −18; the short string's nut at the 5th fret.
constexpr float kBanjoLength = 36.0f, kBanjoTop = 18.0f, kBanjoBottom = -18.0f;
const StringLayout<kBanjoStrings> kBanjoLayout({-1.05f, -0.6f, -0.2f, 0.2f, 0.6f},
                                               {-1.6f, -0.95f, -0.3f, 0.35f, 1.0f}, kBanjoLength);
const float kBanjoOwnLength[kBanjoStrings] = {kBanjoLength * 0.7491535f, kBanjoLength, kBanjoLength, kBanjoLength,
                                              kBanjoLength};
// Shamisen: 40 units, nut at y 26, bridge at −14.
constexpr float kShamisenLength = 40.0f, kShamisenTop = 26.0f, kShamisenBottom = -14.0f;
const StringLayout<kShamisenStrings> kShamisenLayout({-0.35f, 0.0f, 0.35f}, {-0.6f, 0.0f, 0.6f}, kShamisenLength);

// The sitar's sympathetic strings run under the frets from the bridge up to pegs along the neck.
constexpr float kSympatheticTop = 18.0f, kSympatheticBottom = -25.0f, kSympatheticDepth = -0.9f;

template <int N>
FrettedLook lookOf(const StringLayout<N>& layout, float top, float bottom, float length, const float* own,
                   Model& body) {
    GuitarModels& g = models->guitar;
    FrettedLook look{N, top, bottom, layout.xTop, layout.xBottom, layout.angle, kShares.share, length,
                     kModelLength, own, &body, &g.noteFinger, {}, {}};
    for (int s = 0; s < N; ++s) {
        const bool low = s < N / 2;
        look.still[s] = low ? &g.stringLow : &g.stringHigh;
        for (int f = 0; f < 5; ++f) look.vibrating[s][f] = low ? &g.lowStringBottom[f] : &g.highStringBottom[f];
    }
    return look;
}

bool anyStringSounds(const FrettedStrings& strings, int n) {
    for (int s = 0; s < n; ++s)
        if (strings.stringFret[s].load(relaxed) > 0) return true;
    return false;
}

// The sitar's sympathetic strings: still, or all vibrating while any played string sounds.
void drawSympatheticStrings(const FrettedStrings& strings, int phase) {
    GuitarModels& g = models->guitar;
    const bool shimmer = anyStringSounds(strings, kSitarStrings);
    const float length = kSympatheticTop - kSympatheticBottom;
    for (int k = 0; k < kSitarSympatheticStrings; ++k) {
        const float x = -1.0f + 0.2f * static_cast<float>(k);
        glPushMatrix();
        if (shimmer) {
            glTranslatef(x * 1.3f, kSympatheticBottom, kSympatheticDepth);
            glScalef(0.6f, length / kModelLength, 1.0f);
            g.highStringBottom[(phase + k) % 5].drawGeometry();
        } else {
            glTranslatef(x, kSympatheticTop, kSympatheticDepth);
            glScalef(1.0f, length / kModelLength, 1.0f);
            g.stringHigh.drawGeometry();
        }
        glPopMatrix();
    }
}

// The shamisen's plectrum, held below the strings and turned by the pluck.
void drawPlectrum(const FrettedStrings& strings, int) {
    glPushMatrix();
    glTranslatef(3.5f, -18.0f, 3.0f);
    glRotatef(24.0f, 0.0f, 0.0f, 1.0f);
    glRotatef(plectrumAngle(strings.pluck.load(relaxed)), 1.0f, 0.0f, 0.0f);
    models->worldStrings.plectrum.drawGeometry();
    glPopMatrix();
}
}  // namespace

void drawSitars() {
    if (models == nullptr) return;
    WorldStringModels& m = models->worldStrings;
    const FrettedLook look = lookOf(kSitarLayout, kSitarTop, kSitarBottom, kSitarLength, nullptr, m.sitar);
    drawFretted(sitarInstances, sitarStrings, look, drawSympatheticStrings);
}

void drawBanjos() {
    if (models == nullptr) return;
    WorldStringModels& m = models->worldStrings;
    drawFretted(banjoInstances, banjoStrings,
                lookOf(kBanjoLayout, kBanjoTop, kBanjoBottom, kBanjoLength, kBanjoOwnLength, m.banjo));
}

void drawShamisens() {
    if (models == nullptr) return;
    WorldStringModels& m = models->worldStrings;
    drawFretted(shamisenInstances, shamisenStrings,
                lookOf(kShamisenLayout, kShamisenTop, kShamisenBottom, kShamisenLength, nullptr, m.shamisen),
                drawPlectrum);
}
