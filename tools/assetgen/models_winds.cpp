// Brass, saxophones, small winds, recorder and ocarina with their hand poses, steam puffs.
//
// Trumpet: the bell points along +z from z = 5.58, where the draw stretches it; valve buttons
// press down by 0.5. Tuba: the bell rises along +y from the body's origin. French horn: the bell
// hangs along -y from its own origin (the draw tilts it 22 degrees and moves it 5 down); rotary
// levers turn about z, the trigger about x. Trombone: bell and slide point along +z, the outer
// slide moves forward by up to 23. Saxophones: the body tube runs from y = -22 to the neck; the
// bell hangs from the draw's bell offset, and the twenty key models sit on the alto's body in
// body space. Recorder: foot at y = -10.5 (where its puffs leave), holes on +z.
#include <cmath>

#include "tools/assetgen/model_kit.h"

namespace assetgen {

namespace {
constexpr float kPi = 3.14159265358979f;

// A bell flare along +y from y0: radius grows from r0 to r1 over length, opening at the end;
// segments facets round and steps bands along its length.
void flare(MeshBuilder& b, float y0, float length, float r0, float r1, int segments = 18, int steps = 8) {
    std::vector<Vec2> p;
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / float(steps);
        float r = r0 + (r1 - r0) * std::pow(t, 3.0f);
        p.push_back({r, y0 + length * t});
    }
    p.push_back({r1 * 1.04f, y0 + length + 0.15f});
    b.lathe(p, segments, false, false);
    // Inside of the bell, darker by facing inwards.
    std::vector<Vec2> inside;
    for (auto it = p.rbegin(); it != p.rend(); ++it) inside.push_back({it->x * 0.93f, it->y - 0.05f});
    b.lathe(inside, segments, false, false);
}

// Trumpet: body tubes, valve casings and mouthpiece, the bell from z = 5.58 along +z, the valve
// buttons on top of the casings.
constexpr float kTrumpetValveZ[3] = {-3.0f, -1.7f, -0.4f};
void trumpetBodyParts(MeshBuilder& b) {
    b.addMaterial(shiny("brass", "Brass.bmp"));
    b.tube({{0, 0, 5.7f}, {0, 0, -5.5f}, {0, -0.5f, -6.6f}, {0, -1.7f, -7.0f}, {0, -2.8f, -6.4f}, {0, -3.1f, -5.0f}, {0, -3.1f, -3.6f}},
           0.42f, 8, false);
    b.tube({{0, -1.1f, -14}, {0, -1.1f, -4.2f}, {0, -1.4f, -3.4f}}, 0.3f, 8, false);  // lead pipe
    b.push();
    b.translate(0, -1.1f, -14);
    b.rotateX(-90);
    b.lathe({{0.2f, -1.8f}, {0.25f, -1.2f}, {0.55f, -0.3f}, {0.6f, 0}}, 10, true, false);  // mouthpiece
    b.pop();
    b.tube({{0, -3.3f, -0.4f}, {0, -3.3f, 3.0f}, {0, -3.9f, 3.7f}, {0, -4.6f, 3.0f}, {0, -4.6f, -0.4f}}, 0.33f, 8, false);
    b.addMaterial(shiny("valves", "Silver.bmp"));
    for (float z : kTrumpetValveZ) {
        b.push();
        b.translate(0, 0, z);
        b.cylinder(0.55f, -4.0f, -0.6f, 12, true);
        b.pop();
    }
}

void trumpetBellPart(MeshBuilder& b, int segments = 18, int steps = 8) {
    b.addMaterial(shiny("bell", "Brass.bmp"));
    b.push();
    b.rotateX(90);
    flare(b, 0, 8.6f, 0.42f, 2.5f, segments, steps);
    b.pop();
}

Mesh trumpetBody() {
    MeshBuilder b;
    trumpetBodyParts(b);
    return b.take();
}

Mesh trumpetHorn() {
    MeshBuilder b;
    trumpetBellPart(b);
    return b.take();
}

Mesh trumpetMute() {
    MeshBuilder b;
    b.addMaterial(coloured("mute", {0.55f, 0.55f, 0.6f}, 50));
    b.push();
    b.rotateX(90);
    b.lathe({{0.35f, 4.5f}, {0.9f, 6.8f}, {1.5f, 8.8f}, {1.3f, 9.3f}, {0, 9.4f}}, 14, true, false);
    b.pop();
    b.addMaterial(coloured("cork", {0.6f, 0.4f, 0.2f}, 5));
    for (int i = 0; i < 3; ++i) {
        b.push();
        b.rotateZ(120.0f * float(i));
        b.box({-0.15f, 0.9f, 6.2f}, {0.15f, 1.6f, 7.8f});
        b.pop();
    }
    return b.take();
}

// A valve button: stem and pearl cap at z.
void valveKeyPart(MeshBuilder& b, Vec3 at, float stem, float cap, int capSides = 12) {
    b.addMaterial(shiny("key", "Silver.bmp"));
    b.push();
    b.translate(at.x, at.y, at.z);
    b.cylinder(0.13f, 0, stem, 6, false);
    b.cylinder(cap, stem, stem + 0.35f, capSides, true);
    b.pop();
}
Mesh valveKey(Vec3 at, float stem, float cap) {
    MeshBuilder b;
    valveKeyPart(b, at, stem, cap);
    return b.take();
}
Vec3 trumpetKeyPlace(int i) { return {0, -0.6f, kTrumpetValveZ[i]}; }
// Tuba valves stand on the audience side of the lead pipe.
constexpr float kTubaValveX = -1.1f;
Vec3 tubaKeyPlace(int i) { return {kTubaValveX, -6.2f, 1.8f + 1.35f * float(i)}; }

// Tuba: a large oval coil below, four valves, the bell rising from the origin.
Mesh tubaBody() {
    MeshBuilder b;
    b.addMaterial(shiny("brass", "Brass.bmp"));
    b.push();
    b.translate(0, -9, 0);
    b.rotateZ(90);
    b.scale(1, 1.0f, 1.3f);
    b.torus(6.5f, 1.3f, 24, 10);
    b.pop();
    b.tube({{0, 0.5f, 0}, {0, -2.6f, 0}}, 1.25f, 12, false);  // bell pipe into the coil's top
    b.tube({{0, -15.5f, 1}, {0, -12, 3.2f}, {0, -6.5f, 3.2f}}, 0.7f, 10, false);
    b.tube({{0, -6.5f, 3.2f}, {0, -4, 6}, {0, 0, 8}, {0, 2, 9.5f}}, 0.45f, 8, false);  // lead pipe
    b.push();
    b.translate(0, 2, 9.5f);
    b.rotateX(55);
    b.lathe({{0.3f, 0}, {0.7f, 1.2f}, {0.75f, 1.4f}}, 10, false, true);
    b.pop();
    b.addMaterial(shiny("valves", "Silver.bmp"));
    for (int i = 0; i < 4; ++i) {
        b.push();
        b.translate(kTubaValveX, 0, 1.8f + 1.35f * float(i));
        b.cylinder(0.6f, -11, -6.2f, 12, true);
        b.pop();
    }
    return b.take();
}

Mesh tubaHorn() {
    MeshBuilder b;
    b.addMaterial(shiny("bell", "Brass.bmp"));
    flare(b, 0, 16, 1.2f, 6.3f);
    return b.take();
}

// French horn.
Mesh frenchHornBody() {
    MeshBuilder b;
    b.addMaterial(shiny("brass", "Brass.bmp"));
    b.push();
    b.rotateZ(90);
    b.translate(-0.2f, 0, -2.5f);
    b.torus(5.2f, 0.5f, 28, 8);
    b.torus(4.0f, 0.4f, 24, 8);
    b.torus(2.9f, 0.35f, 20, 8);
    b.pop();
    b.tube({{0, 0, -2.5f}, {0, -1.2f, 1.5f}, {0, -4.5f, 2.0f}, {0, -5.2f, 0.4f}}, 0.45f, 8, false);  // into the bell
    b.tube({{0, 0.6f, -2}, {0, 2.2f, 3.0f}, {0, 3.4f, 7.5f}}, 0.28f, 8, false);                        // lead pipe
    b.push();
    b.translate(0, 3.4f, 7.5f);
    b.rotateX(72);
    b.lathe({{0.25f, 0}, {0.5f, 1.0f}, {0.55f, 1.2f}}, 10, false, true);
    b.pop();
    b.addMaterial(shiny("rotors", "Silver.bmp"));
    for (int i = 0; i < 3; ++i) {
        b.push();
        b.translate(-0.3f, 0, -0.9f + 0.9f * float(i));
        b.rotateZ(90);
        b.cylinder(0.5f, -0.6f, 0.6f, 10, true);
        b.pop();
    }
    return b.take();
}

Mesh frenchHornKey(int i) {
    MeshBuilder b;
    b.addMaterial(shiny("lever", "Silver.bmp"));
    float z = -0.9f + 0.9f * float(i);
    b.box({0.3f, -0.12f, z - 0.12f}, {2.4f, 0.12f, z + 0.12f});
    b.box({2.2f, -0.15f, z - 0.35f}, {2.9f, 0.15f, z + 0.35f});
    return b.take();
}

Mesh frenchHornTrigger() {
    MeshBuilder b;
    b.addMaterial(shiny("trigger", "Silver.bmp"));
    b.box({-0.12f, -2.2f, -0.12f}, {0.12f, 0, 0.12f});
    b.box({-0.4f, -2.6f, -0.15f}, {0.4f, -2.1f, 0.25f});
    return b.take();
}

Mesh frenchHornHorn() {
    MeshBuilder b;
    b.addMaterial(shiny("bell", "Brass.bmp"));
    b.push();
    b.rotateX(180);
    flare(b, 0, 10, 0.5f, 4.3f);
    b.pop();
    return b.take();
}

// Trombone.
Mesh tromboneBody() {
    MeshBuilder b;
    b.addMaterial(shiny("brass", "Brass.bmp"));
    // Bell section, its bell forward at y = 2.2.
    b.push();
    b.translate(0, 2.2f, 6);
    b.rotateX(90);
    flare(b, 0, 8, 0.5f, 4.0f);
    b.pop();
    b.tube({{0, 2.2f, 6.1f}, {0, 2.2f, -9}, {0, 1.2f, -10.6f}, {0, -0.2f, -9.8f}, {0, -0.3f, -6}}, 0.45f, 8, false);
    // Inner slide tubes and the mouthpiece.
    b.addMaterial(shiny("slides", "Silver.bmp"));
    b.tube({{0.55f, -0.4f, -7}, {0.55f, -0.4f, 17}}, 0.22f, 6, false);
    b.tube({{-0.55f, -0.4f, -9.5f}, {-0.55f, -0.4f, 17}}, 0.22f, 6, false);
    b.tube({{-0.55f, -0.4f, -9.5f}, {0.55f, 2.2f, -6}}, 0.2f, 6, false);
    b.push();
    b.translate(-0.55f, -0.4f, -9.5f);
    b.rotateX(-90);
    b.lathe({{0.15f, 0}, {0.5f, 1.4f}, {0.55f, 1.6f}}, 10, false, true);
    b.pop();
    return b.take();
}

Mesh tromboneSlide() {
    MeshBuilder b;
    b.addMaterial(shiny("slide", "Brass.bmp"));
    b.tube({{0.55f, -0.4f, -4}, {0.55f, -0.4f, 18}, {0.3f, -0.4f, 19.3f}, {-0.3f, -0.4f, 19.3f}, {-0.55f, -0.4f, 18}, {-0.55f, -0.4f, -4}},
           0.3f, 8, true);
    b.tube({{0.55f, -0.4f, -3.5f}, {-0.55f, -0.4f, -3.5f}}, 0.15f, 6, false);
    return b.take();
}

// Brass-section horn: a small trumpet held up towards the audience (+z), its bell raised 30
// degrees, on a chrome pole that reaches 11 units below the stage floor (y = -30 when the horn is
// down), so that it still stands in the floor when the horn rises 10 units with its note.
Mesh stageHorn() {
    MeshBuilder b;
    b.push();
    b.translate(0, 2.2f, 1.5f);
    b.rotateX(-30);
    b.scale(0.65f);
    trumpetBodyParts(b);
    b.push();
    b.translate(0, 0, 5.58f);
    trumpetBellPart(b, 12, 5);   // a stage horn's bell is some 15 pixels across in the nearest view
    b.pop();
    for (int i = 0; i < 3; ++i) valveKeyPart(b, trumpetKeyPlace(i), 1.3f, 0.42f, 8);
    b.pop();
    b.addMaterial(shiny("stand", "Chrome.bmp"));
    b.tube({{0, 1.4f, 0.8f}, {0, -0.2f, 0.2f}, {0, -41, 0.2f}}, 0.3f, 6, true);
    b.tube({{-0.9f, 1.9f, 1.6f}, {0, 1.2f, 0.8f}, {0.9f, 1.9f, 1.6f}}, 0.12f, 5, true);   // cradle
    b.push();   // a clamp ring halfway down the pole
    b.translate(0, -14, 0.2f);
    b.torus(0.4f, 0.14f, 8, 3);
    b.pop();
    return b.take();
}

// Saxophones.
float saxRadius(float y) { return 0.55f + (4 - y) * 0.034f; }

struct SaxKeyPlace {
    Vec3 at;      // pad centre on the body surface
    Vec3 normal;  // outwards
};
SaxKeyPlace saxKey(int k) {
    float y, angle;
    if (k < 5) { y = 2.5f - 1.5f * float(k); angle = 0; }                       // left-hand stack
    else if (k < 10) { y = -6 - 1.5f * float(k - 5); angle = 0; }               // right-hand stack
    else if (k < 15) { y = 1.5f - 3.0f * float(k - 10); angle = 70; }           // side keys
    else { y = -14 - 1.6f * float(k - 15); angle = -50 + 25.0f * float(k % 3); } // low keys
    float a = angle * kPi / 180;
    Vec3 n{std::sin(a), 0, std::cos(a)};
    return {n * saxRadius(y) + Vec3{0, y, 0}, n};
}

// The pad cup's radius at a key: pads grow with the bore.
float saxPadRadius(const SaxKeyPlace& p) { return 0.3f + 0.25f * saxRadius(p.at.y); }
// Where a key's arm meets the key rod: beside the body, on the side of the hinge rods.
Vec3 saxHinge(const SaxKeyPlace& p) {
    float a = std::atan2(p.normal.x, p.normal.z) + 0.9f;
    return Vec3{std::sin(a), 0, std::cos(a)} * (saxRadius(p.at.y) + 0.2f) + Vec3{0, p.at.y, 0};
}

// A key: a domed cup with a rolled rim and a leather pad, over its tone hole (down) or lifted
// clear of it (up), hinged on an arm to the key rod; the main stack's keys carry a pearl touch.
// A key is at most some 15 pixels across in the nearest view: 12 facets round.
Mesh saxKeyModel(int k, bool down) {
    MeshBuilder b;
    SaxKeyPlace p = saxKey(k);
    const float pad = saxPadRadius(p);
    const float lift = down ? 0.12f : 0.55f;
    const Vec3 c = p.at + p.normal * lift;
    const float yaw = std::atan2(p.normal.x, p.normal.z) * 180 / kPi;
    b.addMaterial(shiny("key", "Brass.bmp"));
    b.push();
    b.translate(c.x, c.y, c.z);
    b.rotateY(yaw);
    b.rotateX(90);   // y now points out of the body
    b.lathe({{pad, 0}, {pad * 1.02f, 0.12f}, {pad * 0.8f, 0.24f}, {pad * 0.45f, 0.3f}, {0, 0.32f}}, 12, false, false);
    b.torus(pad, 0.06f, 8, 3);
    b.pop();
    b.tube({c + p.normal * 0.2f, saxHinge(p) + p.normal * 0.1f}, 0.07f, 5, true);
    b.addMaterial(coloured("pad", {0.42f, 0.3f, 0.18f}, 5));
    b.push();
    b.translate(c.x, c.y, c.z);
    b.rotateY(yaw);
    b.rotateX(90);
    b.cylinder(pad * 0.94f, -0.1f, 0.0f, 8, true);
    b.pop();
    if (k < 10) {
        b.addMaterial(coloured("pearl", {0.93f, 0.9f, 0.84f}, 90));
        b.ellipsoid(c + p.normal * 0.33f, Vec3{0.28f, 0.28f, 0.28f} * (pad / 0.6f), 8, 4);
    }
    return b.take();
}

enum class Sax { Alto, Soprano, Tenor, Baritone };

Mesh saxBody(Sax kind) {
    MeshBuilder b;
    b.addMaterial(shiny("body", "Brass.bmp"));
    // Conical body tube, y from -22 up to the neck joint at y = 4.
    std::vector<Vec2> profile;
    for (int i = 0; i <= 6; ++i) {
        float y = -22 + 26 * float(i) / 6;
        profile.push_back({saxRadius(y), y});
    }
    b.lathe(profile, 14, false, false);
    // Neck and mouthpiece.
    b.addMaterial(shiny("neck", "Brass.bmp"));
    std::vector<Vec3> neck;
    if (kind == Sax::Soprano) {
        neck = {{0, 4, 0}, {0, 8, 0}};
    } else if (kind == Sax::Baritone) {
        neck = {{0, 4, 0}, {0, 7, 0}, {0, 8.5f, -1.4f}, {0, 7.2f, -2.8f}, {0, 6, -2}, {0, 6.6f, -0.6f}, {0, 8.8f, -1.8f}, {0, 9.6f, -3.4f}};
    } else {
        neck = {{0, 4, 0}, {0, 6.5f, -0.2f}, {0, 7.6f, -1.2f}, {0, 8.0f, -2.6f}};
    }
    b.tube(neck, 0.42f, 8, false);
    b.addMaterial(coloured("mouthpiece", {0.06f, 0.06f, 0.06f}, 60));
    Vec3 end = neck.back(), dir = normalized(neck.back() - neck[neck.size() - 2]);
    b.tube({end, end + dir * 1.6f}, 0.4f, 8, true);
    // Tone-hole chimneys under the keys and the key rods the arms hinge on.
    b.addMaterial(shiny("chimneys", "Brass.bmp"));
    for (int k = 0; k < 20; ++k) {
        SaxKeyPlace p = saxKey(k);
        b.tube({p.at - p.normal * 0.1f, p.at + p.normal * 0.1f}, saxPadRadius(p) * 0.8f, 8, false);
    }
    b.addMaterial(shiny("rods", "Silver.bmp"));
    for (int stack : {0, 5, 10, 15}) {
        std::vector<Vec3> rod;
        for (int k = stack; k < stack + 5; ++k) rod.push_back(saxHinge(saxKey(k)) + saxKey(k).normal * 0.1f);
        b.tube(rod, 0.07f, 5, true);
    }
    return b.take();
}

Mesh saxHorn(Sax kind) {
    MeshBuilder b;
    b.addMaterial(shiny("bell", "Brass.bmp"));
    if (kind == Sax::Soprano) {
        b.push();
        b.rotateX(180);
        flare(b, 0, 7, saxRadius(-22), 2.6f);
        b.pop();
        return b.take();
    }
    float drop = kind == Sax::Baritone ? -12.0f : 0.0f;  // the baritone's bell hangs from y = -10
    float r0 = saxRadius(-22);
    std::vector<Vec3> bow{{0, drop + 0.4f, 0}, {0, drop - 1.6f, 0.3f}, {0, drop - 2.9f, 1.7f}, {0, drop - 2.9f, 3.6f},
                          {0, drop - 1.6f, 5.0f}, {0, drop + 0.4f, 5.3f}, {0, drop + 3.0f, 5.4f}};
    std::vector<float> radii{r0, r0 + 0.05f, r0 + 0.1f, r0 + 0.15f, r0 + 0.2f, r0 + 0.25f, r0 + 0.3f};
    b.tube(bow, r0, 12, false, &radii);
    b.push();
    b.translate(0, drop + 3.0f, 5.4f);
    flare(b, 0, 6, r0 + 0.3f, 3.1f);
    b.pop();
    return b.take();
}

// Small winds.
// One pan pipe, 6.5 units tall from its foot at y = 0. The draw stretches row j's pipe in height by
// 1 + 0.5 (1 - j/12) from 6 units below the row's height, which puts every top where the row's
// puffs start (3.5 (1 - j/12) + 0.25 above the row's height, within a quarter unit).
Mesh panPipe() {
    MeshBuilder b;
    b.addMaterial(lacquered("pipe", "Wood.bmp"));
    b.cylinder(0.6f, 0, 6.5f, 12, false);
    b.lathe({{0.6f, 0}, {0.6f, 0.1f}}, 12, true, false);
    b.push();
    b.translate(0, 1.7f, 0);
    b.torus(0.63f, 0.08f, 12, 4);
    b.translate(0, 3.4f, 0);
    b.torus(0.63f, 0.08f, 12, 4);
    b.pop();
    b.addMaterial(coloured("bore", {0.05f, 0.03f, 0.02f}, 0));
    b.cylinder(0.45f, 6.15f, 6.52f, 10, true);
    return b.take();
}

Mesh harmonica() {
    MeshBuilder b;
    b.addMaterial(shiny("covers", "Chrome.bmp"));
    b.box({-6, 0.4f, 4.6f}, {6, 1.1f, 7});
    b.box({-6, -1.1f, 4.6f}, {6, -0.4f, 7});
    b.addMaterial(lacquered("comb", "RedWood.bmp"));
    b.box({-5.8f, -0.4f, 4.8f}, {5.8f, 0.4f, 7.05f});
    b.addMaterial(coloured("holes", {0.03f, 0.02f, 0.02f}, 0));
    for (int i = 0; i < 10; ++i) {
        float x = -5.2f + 1.155f * float(i);
        b.box({x - 0.3f, -0.25f, 7.05f}, {x + 0.3f, 0.25f, 7.1f});
    }
    return b.take();
}

// Blown bottle: the glass is a bottom, shoulders and neck joined by thin ribs, so that the liquid
// ("PopBottlePop", rising from the bottom) and the air column ("PopBottleMiddle", above the
// origin) that the draw scales per note show through it.
Mesh popBottle() {
    MeshBuilder b;
    b.addMaterial(shiny("glass", "Glass.bmp"));
    b.lathe({{0, -3.25f}, {1.5f, -3.25f}, {1.65f, -3.0f}, {1.65f, -2.7f}}, 16, false, false);
    b.lathe({{1.65f, 1.3f}, {1.2f, 2.4f}, {0.55f, 3.4f}, {0.5f, 4.9f}, {0.62f, 5.0f}, {0.62f, 5.2f}}, 16, false, false);
    for (int i = 0; i < 10; ++i) {
        float a = 2 * kPi * float(i) / 10;
        Vec3 d{std::sin(a), 0, std::cos(a)};
        b.tube({d * 1.62f + Vec3{0, -2.8f, 0}, d * 1.62f + Vec3{0, 1.4f, 0}}, 0.08f, 4, false);
    }
    return b.take();
}

Mesh popBottleBand(bool pop) {
    MeshBuilder b;
    b.addMaterial(shiny(pop ? "liquid" : "air", pop ? "Bronze.bmp" : "Glass.bmp"));
    b.cylinder(1.52f, 0, 4, 14, true);
    return b.take();
}

Mesh popBottleLabel() {
    MeshBuilder b;
    b.addMaterial(matte("label", "Label.bmp"));
    b.cylinder(1.7f, -2.2f, 0.2f, 16, false);
    return b.take();
}

// A puff: three crossed quads, each showing the round cloud picture on both faces (the player
// culls back faces), so it looks round from every side; two-pass alpha material.
Mesh steamCloud() {
    MeshBuilder b;
    b.addMaterial(alphaMapped("puff", "SteamPuff.bmp", "SteamPuffMask.bmp"));
    const float r = 1.5f;
    const Vec3 quads[3][4] = {{{-r, -r, 0}, {r, -r, 0}, {r, r, 0}, {-r, r, 0}},
                              {{0, -r, r}, {0, -r, -r}, {0, r, -r}, {0, r, r}},
                              {{-r, 0, r}, {r, 0, r}, {r, 0, -r}, {-r, 0, -r}}};
    for (const auto& q : quads) {
        b.quad(q[0], q[1], q[2], q[3]);
        b.quad(q[3], q[2], q[1], q[0]);
    }
    return b.take();
}

// Recorder and its hand poses.
const float kRecorderHoles[8] = {6.6f, 5.8f, 4.6f, 3.4f, 1.4f, 0.2f, -1.0f, -2.2f};  // thumb, then front holes

Mesh recorder() {
    MeshBuilder b;
    b.addMaterial(lacquered("recorder", "LightWood.bmp"));
    b.lathe({{0.8f, -10.5f}, {0.72f, -9.4f}, {0.55f, -8.8f}, {0.6f, 7.6f}, {0.78f, 8.0f}, {0.78f, 11.2f}, {0.55f, 12.6f}, {0.3f, 12.9f}}, 14,
            true, true);
    b.addMaterial(coloured("holes", {0.05f, 0.03f, 0.02f}, 0));
    for (int i = 1; i < 8; ++i) b.ellipsoid({0, kRecorderHoles[i], 0.58f}, {0.18f, 0.18f, 0.06f}, 6, 3);
    b.ellipsoid({0, kRecorderHoles[0], -0.58f}, {0.18f, 0.18f, 0.06f}, 6, 3);
    b.box({-0.3f, 9.6f, 0.7f}, {0.3f, 10.1f, 0.8f});  // window
    return b.take();
}

// The skin and nail materials of a hand model, added to the builder.
struct HandMaterials {
    int skin, nail;
};
HandMaterials handMaterials(MeshBuilder& b) {
    HandMaterials m;
    m.skin = b.addMaterial(matte("skin", "Skin.bmp"));
    m.nail = b.addMaterial(coloured("nail", {0.93f, 0.78f, 0.74f}, 40));
    b.useMaterial(m.skin);
    return m;
}

// A ball joint of radius r at p.
void knuckleBall(MeshBuilder& b, Vec3 p, float r) { b.ellipsoid(p, {r, r, r}, 8, 5); }

// A finger through its knuckle, two joints and its tip, tapering from radius r: round joints, a
// round pad at the tip and a nail on its back (the side facing `back`).
void finger(MeshBuilder& b, const HandMaterials& m, const std::vector<Vec3>& joints, float r, Vec3 back) {
    b.useMaterial(m.skin);
    std::vector<float> radii;
    for (size_t i = 0; i < joints.size(); ++i) radii.push_back(r * (1.0f - 0.22f * float(i) / float(joints.size() - 1)));
    b.tube(joints, r, 8, false, &radii);
    for (size_t i = 0; i < joints.size(); ++i) knuckleBall(b, joints[i], radii[i] * (i + 1 == joints.size() ? 1.05f : 0.97f));
    const Vec3 tip = joints.back();
    const Vec3 along = normalized(tip - joints[joints.size() - 2]);
    b.useMaterial(m.nail);
    const float n = r * 0.5f;
    b.ellipsoid(tip + back * (r * 0.62f) - along * (r * 0.35f), {n, n, n}, 6, 4);
    b.useMaterial(m.skin);
}

// Recorder hands. The left hand plays the top three holes and the thumb hole and comes from +x;
// the right hand plays the lower four and comes from -x; both palms sit behind the tube on the
// player's side (-z) with the forearms going down and back. A covering finger curls over the
// front so that its pad lies on the hole; a lifted one stretches out and hovers clear of it.
void recorderHand(MeshBuilder& b, bool left, int mask) {
    const HandMaterials m = handMaterials(b);
    const float s = left ? 1.0f : -1.0f;
    const int first = left ? 1 : 4, count = left ? 3 : 4;
    const float top = kRecorderHoles[first] + 0.6f;
    const float bottom = left ? 1.8f : kRecorderHoles[first + count - 1] - 0.6f;
    const float yMid = (top + bottom) / 2;
    // Palm and the back of the hand, its heel, wrist and forearm.
    b.ellipsoid({s * 2.45f, yMid, -1.3f}, {0.8f, (top - bottom) / 2 + 0.2f, 1.45f}, 14, 8);
    b.ellipsoid({s * 2.15f, bottom + 0.5f, -2.3f}, {0.85f, 1.0f, 0.95f}, 10, 6);
    std::vector<float> arm{0.85f, 0.95f, 1.1f};
    b.tube({{s * 2.3f, bottom + 0.2f, -2.6f}, {s * 2.8f, bottom - 1.6f, -4.6f}, {s * 3.4f, bottom - 4.2f, -8.5f}}, 0.9f, 10, true,
           &arm);
    for (int f = 0; f < count; ++f) {
        const float y = kRecorderHoles[first + f];
        const bool covered = (mask >> f) & 1;
        const float r = 0.4f - 0.025f * float(f);
        if (covered)
            finger(b, m, {{s * 2.3f, y, -0.5f}, {s * 2.15f, y, 1.2f}, {s * 1.0f, y, 1.55f}, {s * 0.08f, y, 0.82f}}, r, {0, 0, 1});
        else
            finger(b, m, {{s * 2.3f, y, -0.5f}, {s * 2.3f, y + 0.1f, 1.4f}, {s * 1.6f, y + 0.2f, 2.5f}, {s * 0.7f, y + 0.25f, 2.75f}},
                   r, {0, 0, 1});
    }
    if (left) {
        // Little finger, curled against the side of the tube below the ring finger.
        finger(b, m, {{s * 2.3f, 2.2f, -0.5f}, {s * 2.1f, 2.1f, 0.7f}, {s * 1.45f, 2.1f, 1.0f}, {s * 1.1f, 2.15f, 0.5f}}, 0.3f,
               {0, 0, 1});
        // Thumb on the hole at the back.
        const bool covered = (mask >> 3) & 1;
        const float y = kRecorderHoles[0];
        if (covered)
            finger(b, m, {{s * 1.9f, y - 2.0f, -2.2f}, {s * 1.2f, y - 0.8f, -1.7f}, {s * 0.1f, y, -0.86f}}, 0.44f, {0, 0, -1});
        else
            finger(b, m, {{s * 1.9f, y - 2.0f, -2.2f}, {s * 1.4f, y - 0.7f, -2.2f}, {s * 0.6f, y + 0.1f, -2.0f}}, 0.44f, {0, 0, -1});
    } else {
        // Thumb holding the tube from behind, under the index finger.
        finger(b, m, {{s * 1.9f, -1.8f, -2.2f}, {s * 1.2f, -0.5f, -1.7f}, {s * 0.2f, 0.6f, -0.9f}}, 0.44f, {0, 0, -1});
    }
}

// Covered holes per pose (bits: fingers from the top hole down; for the left hand bit 3 is the
// thumb). Left poses 1..13, right poses 1..11.
const int kLeftMasks[13] = {0xF, 0xB, 0xD, 0x9, 0xE, 0xA, 0x8, 0x7, 0xC, 0x6, 0x3, 0x1, 0x0};
const int kRightMasks[11] = {0xF, 0x7, 0xB, 0x3, 0x1, 0xE, 0x6, 0x0, 0x9, 0x2, 0xD};

Mesh recorderHandModel(bool left, int index) {
    MeshBuilder b;
    recorderHand(b, left, left ? kLeftMasks[index] : kRightMasks[index]);
    return b.take();
}

// Ocarina: an egg along x with eight holes on top, four for each hand (holes 0..3 towards -x for
// the left hand, 4..7 for the right); the mouthpiece leaves the -x end towards the player (+z).
constexpr Vec3 kOcarinaRadii{4.2f, 2.2f, 2.8f};

Vec3 ocarinaHole(int i) {
    const float xs[8] = {-2.7f, -1.7f, -0.7f, 0.3f, 1.0f, 1.9f, 2.8f, 3.6f};
    float x = xs[i];
    float z = (i % 2) ? 0.7f : -0.5f;
    float y = 2.1f * std::sqrt(std::max(0.0f, 1 - (x * x) / 18.0f - (z * z) / 8.0f));
    return {x, y, z};
}

// The outward direction of the egg's surface at p.
Vec3 ocarinaNormal(Vec3 p) {
    return normalized({p.x / (kOcarinaRadii.x * kOcarinaRadii.x), p.y / (kOcarinaRadii.y * kOcarinaRadii.y),
                       p.z / (kOcarinaRadii.z * kOcarinaRadii.z)});
}

Mesh ocarina() {
    MeshBuilder b;
    b.addMaterial(lacquered("clay", "RedWood.bmp"));
    b.ellipsoid({0, 0, 0}, kOcarinaRadii, 16, 10);
    std::vector<float> mouth{1.0f, 0.8f, 0.6f};
    b.tube({{-3.4f, 0.3f, 0.9f}, {-4.6f, 0.45f, 2.0f}, {-5.6f, 0.55f, 3.0f}}, 0.9f, 10, true, &mouth);
    b.addMaterial(coloured("holes", {0.05f, 0.03f, 0.02f}, 0));
    for (int i = 0; i < 8; ++i) b.ellipsoid(ocarinaHole(i), {0.28f, 0.08f, 0.28f}, 6, 3);
    b.box({-5.85f, 0.35f, 3.05f}, {-5.35f, 0.75f, 3.15f});   // windway
    return b.take();
}

// Both hands holding the egg from the player's side (+z): palms behind it, thumbs underneath,
// fingers over the top, each pressing its hole with its pad or lifted clear of it.
Mesh ocarinaHand(int note) {
    MeshBuilder b;
    const HandMaterials m = handMaterials(b);
    // Covered holes per note (bit i = hole i): fingers lift from the high end of the egg inwards,
    // the three highest notes use cross fingerings.
    static const int kCovered[12] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0x00, 0x81, 0x41, 0x21};
    const int covered = kCovered[note];
    for (int side = 0; side < 2; ++side) {
        const float centre = side == 0 ? -1.2f : 2.3f;
        const float out = side == 0 ? -1.0f : 1.0f;
        // Palm behind the egg, back of the hand towards the player; heel, wrist and forearm.
        b.useMaterial(m.skin);
        b.ellipsoid({centre, 0.4f, 3.4f}, {1.9f, 1.6f, 0.8f}, 12, 8);
        std::vector<float> arm{0.9f, 1.0f, 1.15f};
        b.tube({{centre + out * 0.4f, -1.0f, 3.6f}, {centre + out * 1.0f, -2.8f, 5.2f}, {centre + out * 1.8f, -4.5f, 8.5f}}, 1.0f, 10,
               true, &arm);
        // Thumb under the egg.
        finger(b, m, {{centre - out * 1.4f, -0.9f, 3.0f}, {centre - out * 1.3f, -2.0f, 1.9f}, {centre - out * 0.9f, -2.25f, 0.6f}},
               0.46f, {0, -1, 0});
        for (int f = 0; f < 4; ++f) {
            const int hole = side == 0 ? f : 4 + f;
            const Vec3 h = ocarinaHole(hole);
            const Vec3 n = ocarinaNormal(h);
            const Vec3 knuckle{h.x, 1.8f, 3.4f};
            const float r = 0.42f - 0.03f * float(side == 0 ? 3 - f : f);   // index fingers in the middle
            if ((covered >> hole) & 1) {
                const Vec3 pad = h + n * (r * 0.55f);
                finger(b, m, {knuckle, {h.x, 2.75f, 2.5f}, {h.x, 2.65f, h.z + 1.0f}, pad}, r, {0, 1, 0});
            } else {
                finger(b, m, {knuckle, {h.x, 2.9f, 2.6f}, {h.x, 3.35f, h.z + 1.3f}, h + Vec3{0, 1.25f, 0.4f}}, r, {0, 1, 0});
            }
        }
    }
    return b.take();
}
}  // namespace

void addWindModels(RecipeList& list) {
    list.push_back({"StageHorn.ms3d", stageHorn});
    list.push_back({"PanPipe.ms3d", panPipe});
    list.push_back({"Harmonica.ms3d", harmonica});
    list.push_back({"PopBottle.ms3d", popBottle});
    list.push_back({"PopBottleMiddle.ms3d", [] { return popBottleBand(false); }});
    list.push_back({"PopBottlePop.ms3d", [] { return popBottleBand(true); }});
    list.push_back({"PopBottleLabel.ms3d", popBottleLabel});
    list.push_back({"SteamCloud.ms3d", steamCloud});
    const std::pair<const char*, Sax> saxes[4] = {
        {"BaritoneSax", Sax::Baritone}, {"TenorSax", Sax::Tenor}, {"SapranoSax", Sax::Soprano}, {"AltoSax", Sax::Alto}};
    for (const auto& [name, kind] : saxes) {
        Sax k = kind;
        list.push_back({std::string(name) + "Body.ms3d", [k] { return saxBody(k); }});
        list.push_back({std::string(name) + "Horn.ms3d", [k] { return saxHorn(k); }});
    }
    list.push_back({"Recorder.ms3d", recorder});
    for (int i = 0; i < 13; ++i)
        list.push_back({"RecorderHandLeft" + std::to_string(i) + ".ms3d", [i] { return recorderHandModel(true, i); }});
    for (int i = 0; i < 11; ++i)
        list.push_back({"RecorderHandRight" + std::to_string(i) + ".ms3d", [i] { return recorderHandModel(false, i); }});
    for (int i = 0; i < 20; ++i) {
        list.push_back({"AltoSaxKeyUp" + std::to_string(i) + ".ms3d", [i] { return saxKeyModel(i, false); }});
        list.push_back({"AltoSaxKeyDown" + std::to_string(i) + ".ms3d", [i] { return saxKeyModel(i, true); }});
    }
    list.push_back({"Ocarina.ms3d", ocarina});
    for (int i = 0; i < 12; ++i)
        list.push_back({"OcarinaHand" + std::to_string(i) + ".ms3d", [i] { return ocarinaHand(i); }});
    list.push_back({"FrenchHornBody.ms3d", frenchHornBody});
    list.push_back({"FrenchHornHorn.ms3d", frenchHornHorn});
    for (int i = 0; i < 3; ++i)
        list.push_back({"FrenchHornKey" + std::to_string(i + 1) + ".ms3d", [i] { return frenchHornKey(i); }});
    list.push_back({"FrenchHornTrigger.ms3d", frenchHornTrigger});
    list.push_back({"TubaBody.ms3d", tubaBody});
    list.push_back({"TubaHorn.ms3d", tubaHorn});
    for (int i = 0; i < 4; ++i)
        list.push_back({"TubaKey" + std::to_string(i + 1) + ".ms3d",
                        [i] { return valveKey(tubaKeyPlace(i), 1.3f, 0.55f); }});
    list.push_back({"TrumpetBody.ms3d", trumpetBody});
    list.push_back({"TrumpetHorn.ms3d", trumpetHorn});
    list.push_back({"TrumpetMute.ms3d", trumpetMute});
    for (int i = 0; i < 3; ++i)
        list.push_back({"TrumpetKey" + std::to_string(i + 1) + ".ms3d",
                        [i] { return valveKey(trumpetKeyPlace(i), 1.3f, 0.42f); }});
    list.push_back({"Trombone.ms3d", tromboneBody});
    list.push_back({"TromboneSlide.ms3d", tromboneSlide});
}

}  // namespace assetgen
