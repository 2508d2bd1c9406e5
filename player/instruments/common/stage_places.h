// Where the families stand on stage: the stage floor, the ring the sections stand round, each
// family's place (the transform its draw starts from) and the floor under it, where its shadow
// lies. The frame's family table, the families' draws and the asset tools' stage preview all place
// from here. Each place function moves the current model-view; the caller pushes and pops.
#pragma once

#include <GL/gl.h>

// The stage floor model's origin; its top is the floor, y = -32.
constexpr float kStageFloor[3] = {0.0f, -32.0f, -14.0f};
// The centre of the ring the brass section, the trombones and the string sections stand round.
constexpr float kRingCentre[3] = {0.0f, 8.0f, -14.0f};

// A family's place: where its origin stands, and its turn about y in degrees.
struct StagePlace {
    float x, y, z, yaw;
};
constexpr StagePlace kPianoPlace{-50.0f, 0.0f, -20.0f, 45.0f};
constexpr StagePlace kMalletsPlace{-22.0f, -10.0f, 10.0f, 32.0f};
constexpr float kMalletsScale = 0.65f;
constexpr StagePlace kHarpPlace{7.0f, -28.4f, 5.0f, -33.0f};
constexpr StagePlace kDrumKitPlace{0.0f, -32.0f, -95.0f, 0.0f};   // on the floor, not turned
// The guitar and the bass also lean over about z by their lean, degrees.
constexpr StagePlace kGuitarPlace{43.0f, 4.0f, -5.0f, -50.0f};
constexpr float kGuitarLean = -60.0f;
constexpr StagePlace kBassPlace{50.0f, 24.0f, -25.0f, -45.0f};
constexpr float kBassLean = -30.0f;
constexpr StagePlace kAccordionPlace{-75.0f, -24.0f, -75.0f, 45.0f};
// Left of the band's centre, and left of the corner winds; neither is turned.
constexpr float kRecordersPlace[3] = {-10.5f, -30.0f, -44.5f};
constexpr float kOcarinasPlace[3] = {30.5f, -5.0f, 15.5f};
// The valved brass, left of the band; not turned (each copy turns itself).
constexpr float kTrumpetsPlace[3] = {-30.5f, -22.0f, -4.5f};
constexpr float kTubasPlace[3] = {-70.5f, -53.0f, -110.5f};
constexpr float kFrenchHornsPlace[3] = {-80.5f, -40.0f, -75.5f};

// The stage corner right of the band where the whistles, pan flute, blown bottles and harmonica
// stand, and the agogo and woodblock with them: one place and one base turn for the group.
constexpr float kCornerPosition[3] = {72.0f, -6.0f, -50.0f};
// The group's base turn about y, degrees; each piece adds its own angle to it.
constexpr float kCornerBaseAngle = -90.0f;

// The families after the first 39 kinds (the stage plan of docs/instruments.md).
// The woodwinds and reeds: each voice's group (its copies fan out about it) and its uniform scale,
// in the order flute, piccolo, clarinet, oboe, English horn, bassoon, shakuhachi, shanai.
constexpr StagePlace kWoodwindPlaces[8] = {
    {18.0f, 3.0f, 48.0f, 0.0f},    {34.0f, 4.0f, 50.0f, 0.0f},   {-12.0f, 14.0f, 28.0f, 0.0f}, {1.0f, 13.0f, 28.0f, 0.0f},
    {15.0f, 16.0f, 26.0f, -10.0f}, {30.0f, 10.0f, 18.0f, -20.0f}, {-40.0f, 14.0f, 30.0f, 10.0f}, {-25.0f, 10.0f, 30.0f, 5.0f},
};
constexpr float kWoodwindScales[8] = {1.0f, 0.55f, 0.85f, 0.85f, 1.0f, 0.8f, 0.9f, 0.9f};
// The bagpipe; each further one stands 12 to the left and 8 further back.
constexpr StagePlace kBagpipeStagePlace{-50.0f, 18.0f, 16.0f, 20.0f};
// The sitar, banjo and shamisen stand leaning back like the guitar: their place, lean about z
// (degrees) and scale.
constexpr StagePlace kSitarPlace{66.0f, 2.0f, -6.0f, -20.0f};
constexpr float kSitarLean = 20.0f, kSitarScale = 0.45f;
constexpr StagePlace kBanjoPlace{42.0f, 2.0f, 19.0f, -40.0f};
constexpr float kBanjoLean = -25.0f, kBanjoScale = 1.0f;
constexpr StagePlace kShamisenPlace{26.0f, -1.5f, 18.0f, -30.0f};
constexpr float kShamisenLean = -40.0f, kShamisenScale = 1.0f;
// The koto lies on its low stand, tipped towards the audience by its tilt about x (degrees); the
// kalimba stands on its post.
constexpr StagePlace kKotoPlace{57.0f, -24.0f, 2.0f, 90.0f};
constexpr float kKotoTilt = 20.0f, kKotoScale = 0.65f;
constexpr StagePlace kKalimbaPlace{37.0f, 10.0f, 35.0f, -30.0f};
// The sound effects' shelf, above the band between the drum kit and the bowed strings: where its
// middle stands, its turn, the props' scale and the spacing of the props along it (stage units),
// and where its two posts stand on the floor (stage x), in the gaps the band leaves there.
constexpr StagePlace kEffectShelfPlace{8.0f, 43.5f, -72.0f, 0.0f};
constexpr float kEffectPropScale = 1.5f, kEffectPropSpacing = 19.5f;
constexpr float kEffectShelfPosts[2] = {-27.0f, 86.0f};

inline void moveTo(const float at[3]) { glTranslatef(at[0], at[1], at[2]); }
inline void placeAt(const StagePlace& p) {
    glTranslatef(p.x, p.y, p.z);
    glRotatef(p.yaw, 0.0f, 1.0f, 0.0f);
}
// On the floor under a family's place, turned as the family is.
inline void placeOnFloorUnder(const StagePlace& p) {
    glTranslatef(p.x, kStageFloor[1], p.z);
    glRotatef(p.yaw, 0.0f, 1.0f, 0.0f);
}

inline void placeStageFloor() { moveTo(kStageFloor); }
inline void placePiano() { placeAt(kPianoPlace); }
inline void placeMallets() {
    placeAt(kMalletsPlace);
    glScalef(kMalletsScale, kMalletsScale, kMalletsScale);
}
inline void placeHarp() { placeAt(kHarpPlace); }
inline void placeDrumKit() { glTranslatef(kDrumKitPlace.x, kDrumKitPlace.y, kDrumKitPlace.z); }
inline void placeGuitar() {
    placeAt(kGuitarPlace);
    glRotatef(kGuitarLean, 0.0f, 0.0f, 1.0f);
}
inline void placeBass() {
    placeAt(kBassPlace);
    glRotatef(kBassLean, 0.0f, 0.0f, 1.0f);
}
inline void placeAccordions() { placeAt(kAccordionPlace); }
inline void placeRecorders() { moveTo(kRecordersPlace); }
inline void placeOcarinas() { moveTo(kOcarinasPlace); }
inline void placeTrumpets() { moveTo(kTrumpetsPlace); }
inline void placeTubas() { moveTo(kTubasPlace); }
inline void placeFrenchHorns() { moveTo(kFrenchHornsPlace); }
inline void placeInCorner() { moveTo(kCornerPosition); }
inline void placeLeaning(const StagePlace& p, float lean, float scale) {
    placeAt(p);
    glRotatef(lean, 0.0f, 0.0f, 1.0f);
    glScalef(scale, scale, scale);
}
inline void placeSitar() { placeLeaning(kSitarPlace, kSitarLean, kSitarScale); }
inline void placeBanjo() { placeLeaning(kBanjoPlace, kBanjoLean, kBanjoScale); }
inline void placeShamisen() { placeLeaning(kShamisenPlace, kShamisenLean, kShamisenScale); }
inline void placeKoto() {
    placeAt(kKotoPlace);
    glRotatef(kKotoTilt, 1.0f, 0.0f, 0.0f);
    glScalef(kKotoScale, kKotoScale, kKotoScale);
}
inline void placeKalimba() { placeAt(kKalimbaPlace); }
inline void placeEffectShelf() {
    placeAt(kEffectShelfPlace);
    glScalef(kEffectPropScale, kEffectPropScale, kEffectPropScale);
}

// The bowed strings, instance n of a kind counting the drawn ones: the violins and violas held up
// in a row, the cellos and double basses standing in a row behind each other.
inline void placeViolin(int n) {
    glTranslatef(15.0f * n + 12.0f, 24.0f, -30.0f);
    glRotatef(210.0f, 0.0f, 0.0f, 1.0f);
    glRotatef(60.0f, 1.0f, 0.0f, 0.0f);
}
inline void placeViola(int n) {
    glTranslatef(15.0f * n - 2.5f, -3.0f, -30.0f);
    glRotatef(210.0f, 0.0f, 0.0f, 1.0f);
    glRotatef(60.0f, 1.0f, 0.0f, 0.0f);
    glScalef(1.19f, 1.19f, 1.19f);
}
// The cello and the double bass stand on the floor, leaning back towards the player.
inline void placeStanding(float x, float y, float z, float step, float scale, int n) {
    glTranslatef(x, y, z);
    glRotatef(20.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(-step * n, 0.0f, -7.5f * n);
    glRotatef(25.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 21.0f, 0.0f);
    glRotatef(-15.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, -21.0f, 0.0f);
    glScalef(scale, scale, scale);
}
inline void placeCello(int n) { placeStanding(-75.0f, 6.0f, -70.0f, 15.0f, 1.88f, n); }
inline void placeDoubleBass(int n) { placeStanding(-55.0f, 14.0f, -115.0f, 17.5f, 2.6f, n); }
