// Woodwinds and reeds: flute, piccolo, clarinet, oboe, English horn, bassoon, shakuhachi and
// shanai, with their keys and fingers.
//
// Every voice is built with its mouth (embouchure hole, reed or blowing edge) at the origin and
// its tube running down along -y, keys and finger holes facing +z (away from the player, who
// stands at -z); the draw turns and tilts each copy about the mouth. The flute and piccolo are
// the same tube laid level: turned -90 degrees about z, so the tube runs along -x and the keys
// face up and out. A bell model hangs from the body's end (the draw's bell offset) along -y and
// is stretched there; the bassoon's bell joint rises along +y from the long joint's top. Every
// key exists twice in body space: closed on its hole ("Down") and lifted ("Up"); a finger model
// lies on its hole or hovers over it.
#include <cmath>

#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"
#include "tools/assetgen/tone_holes.h"

namespace assetgen {

namespace {
// A bell's profile hanging down from its top (radius r0 at y = 0) to y = -length, widening by
// grow with the given power of the way down, in steps bands.
std::vector<Vec2> bellProfile(float r0, float grow, float power, float length, int steps) {
    std::vector<Vec2> p;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        p.push_back({r0 + grow * std::pow(t, power), -length * t});
    }
    return p;
}

// ---- Flute and piccolo ----------------------------------------------------------------------

// The flute's tube (built along -y): head joint from the crown at y = 2.5 to y = -8, body to -22,
// foot joint to -28.
float fluteRadius(float /*y*/) { return 0.5f; }
constexpr float kFluteEnd = -28.0f, kPiccoloEnd = -22.0f;

// Keys: 0 thumb (behind), 1..3 left ring keys, 4 G sharp lever, 5..7 right ring keys, 8 D sharp
// key, 9 and 10 the foot's C sharp and C keys. The front keys lean towards the top (-x here).
constexpr KeyPlace kFluteKeys[11] = {
    {-10.6f, -150, 0.3f}, {-11.2f, -30, 0.36f}, {-12.6f, -30, 0.36f}, {-14.0f, -30, 0.36f},
    {-15.1f, 30, 0.28f}, {-16.8f, -30, 0.36f}, {-18.2f, -30, 0.36f}, {-19.6f, -30, 0.36f},
    {-21.0f, 30, 0.3f}, {-24.5f, 10, 0.34f}, {-26.2f, 10, 0.36f}};
Spot fluteKey(int k) { return spotAt(fluteRadius, kFluteKeys[k]); }
bool fluteRing(int k) { return k >= 1 && k <= 7 && k != 4; }

// Lays the builder's vertical tube level: -y becomes -x.
void layLevel(MeshBuilder& b) { b.rotateZ(-90); }

Mesh fluteBody(bool piccolo) {
    MeshBuilder b;
    layLevel(b);
    const std::string metal = piccolo ? "Chrome.bmp" : "Silver.bmp";
    b.addMaterial(shiny("tube", metal));
    const float end = piccolo ? kPiccoloEnd : kFluteEnd;
    b.lathe({{0.0f, 2.6f}, {0.42f, 2.55f}, {0.5f, 2.3f}, {0.5f, end}}, 14, false, true);
    // Joint rings: the head joint's crown, the tenons and the foot's end.
    for (float y : {2.0f, -8.0f, -8.5f, -22.0f, end + 0.4f}) {
        if (y < end) continue;
        b.translated(0, y, 0, [&] { b.torus(0.52f, 0.06f, 14, 4); });
    }
    // Lip plate round the embouchure hole, which looks up and out.
    b.push();
    b.rotateY(-60);
    b.translate(0, 0, 0.48f);
    b.scale(1.0f, 1.3f, 0.3f);
    b.sphere(0.55f, 12, 6);
    b.pop();
    b.addMaterial(coloured("embouchure", {0.03f, 0.03f, 0.04f}, 0));
    holeMark(b, Spot{spotOn(fluteRadius, 0, -60, 0.2f).at + Vec3{-0.08f, 0, 0.12f}, normalized({-0.87f, 0, 0.5f}), 0.2f});
    // Chimneys under the keys, and the rods they hinge on.
    b.addMaterial(shiny("chimneys", metal));
    const int keys = piccolo ? 9 : 11;
    for (int k = 0; k < keys; ++k) chimney(b, fluteKey(k));
    std::vector<Vec3> rod;
    for (int k : {1, 2, 3, 5, 6, 7, 8}) rod.push_back(hingeOf(fluteRadius, fluteKey(k)));
    b.tube(rod, 0.07f, 5, true);
    if (!piccolo) b.tube({hingeOf(fluteRadius, fluteKey(9)), hingeOf(fluteRadius, fluteKey(10))}, 0.07f, 5, true);
    return b.take();
}

Mesh fluteKeyModel(int k, bool down) {
    MeshBuilder b;
    layLevel(b);
    keyWithRing(b, fluteRadius, fluteKey(k), down, fluteRing(k), {0.04f, 0.04f, 0.05f}, 0.35f);
    return b.take();
}

// ---- Clarinet -------------------------------------------------------------------------------

// Mouthpiece 0..-3, barrel to -5.5, upper joint to -14.5, lower joint to -24; the bell below.
float clarinetRadius(float y) { return y > -3.0f ? 0.45f : y > -5.5f ? 0.66f : 0.58f; }
constexpr float kClarinetEnd = -24.0f;

// Keys: 0 thumb ring (behind), 1 register key (behind), 2..4 left rings, 5..7 right rings, 8 A
// key, 9 G sharp key (at the top, side), 10 left little-finger key, 11 right little-finger key,
// 12 side trill key.
constexpr KeyPlace kClarinetKeys[13] = {
    {-8.4f, 180, 0.32f}, {-7.2f, 160, 0.22f}, {-9.0f, 0, 0.3f}, {-10.6f, 0, 0.3f}, {-12.2f, 0, 0.3f},
    {-16.0f, 0, 0.3f}, {-17.6f, 0, 0.3f}, {-19.2f, 0, 0.3f}, {-6.6f, 40, 0.24f}, {-7.6f, -45, 0.24f},
    {-21.0f, -55, 0.34f}, {-21.8f, 55, 0.34f}, {-14.8f, 80, 0.24f}};
Spot clarinetKey(int k) { return spotAt(clarinetRadius, kClarinetKeys[k]); }
bool clarinetRing(int k) { return k == 0 || (k >= 2 && k <= 7); }

// The palms behind the rings: the upper (left) hand at the left rings, the lower at the right.
Mesh clarinetHands() { return palms(-10.6f, -17.6f, 0.8f); }

Mesh clarinetBody() {
    MeshBuilder b;
    b.addMaterial(coloured("mouthpiece", {0.05f, 0.05f, 0.06f}, 80));
    b.lathe({{0.0f, 0.3f}, {0.18f, 0.25f}, {0.38f, -0.6f}, {0.45f, -3.0f}}, 12, false, false);
    b.addMaterial(coloured("reed", {0.85f, 0.72f, 0.42f}, 10));
    b.box({-0.2f, -2.2f, -0.48f}, {0.2f, 0.1f, -0.32f});
    b.addMaterial(shiny("ligature", "Silver.bmp"));
    b.cylinder(0.5f, -2.0f, -1.5f, 12, false);
    b.addMaterial(lacquered("wood", "Grenadilla.bmp"));
    b.lathe({{0.45f, -3.0f}, {0.66f, -3.1f}, {0.66f, -5.5f}, {0.58f, -5.6f}, {0.58f, kClarinetEnd}}, 14, false, false);
    b.addMaterial(shiny("rings", "Silver.bmp"));
    for (float y : {-3.1f, -5.5f, -14.5f, -23.9f}) {
        b.translated(0, y, 0, [&] { b.torus(clarinetRadius(y) + 0.02f, 0.07f, 14, 4); });
    }
    for (int k = 0; k < 13; ++k) chimney(b, clarinetKey(k));
    std::vector<Vec3> upper, lower;
    for (int k : {2, 3, 4}) upper.push_back(hingeOf(clarinetRadius, clarinetKey(k)));
    for (int k : {5, 6, 7}) lower.push_back(hingeOf(clarinetRadius, clarinetKey(k)));
    b.tube(upper, 0.07f, 5, true);
    b.tube(lower, 0.07f, 5, true);
    return b.take();
}

// The flared bell hanging from the lower joint, with a silver rim.
Mesh clarinetBell() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "Grenadilla.bmp"));
    b.lathe(bellProfile(0.58f, 1.1f, 2.6f, 5.0f, 8), 16, false, false);
    b.addMaterial(coloured("bore", {0.02f, 0.02f, 0.02f}, 0));
    b.translated(0, -4.95f, 0, [&] { b.cylinder(1.55f, -0.02f, 0.0f, 16, true); });
    b.addMaterial(shiny("rim", "Silver.bmp"));
    b.translated(0, -5.0f, 0, [&] { b.torus(1.68f, 0.07f, 16, 4); });
    return b.take();
}

Mesh clarinetKeyModel(int k, bool down) {
    MeshBuilder b;
    keyWithRing(b, clarinetRadius, clarinetKey(k), down, clarinetRing(k), {0.02f, 0.02f, 0.02f}, 0.4f);
    return b.take();
}

// ---- Oboe and English horn ------------------------------------------------------------------

// The oboe's cone: reed 0..-2.5, top joint widening from 0.36 to 0.5 at -14, lower to 0.56 at
// -24; the bell below. The English horn plays the same keys on the same cone (drawn larger).
float oboeRadius(float y) { return y > -2.5f ? 0.2f : 0.36f + (-2.5f - y) * 0.0093f; }
constexpr float kOboeEnd = -24.0f;

// Keys: 0 thumb octave key (behind), 1..3 left fingers, 4 side octave key, 5..7 right fingers,
// 8 low B key, 9 C key, 10 E flat key, 11 G sharp key.
constexpr KeyPlace kOboeKeys[12] = {
    {-5.6f, 180, 0.24f}, {-7.0f, 0, 0.26f}, {-8.5f, 0, 0.26f}, {-10.0f, 0, 0.26f}, {-6.2f, 60, 0.2f},
    {-15.0f, 0, 0.28f}, {-16.5f, 0, 0.28f}, {-18.0f, 0, 0.28f}, {-20.4f, -55, 0.3f}, {-21.2f, 55, 0.32f},
    {-19.4f, 45, 0.26f}, {-11.6f, -50, 0.22f}};
Spot oboeKey(int k) { return spotAt(oboeRadius, kOboeKeys[k]); }
bool oboeRing(int k) { return (k >= 1 && k <= 3) || (k >= 5 && k <= 7); }

// The palms behind the rings, as the clarinet's (the English horn's keys stand where the oboe's do).
Mesh oboeHands() { return palms(-8.5f, -16.5f, 0.75f); }

// The wooden cone with its rings, chimneys and rods; the English horn's starts lower, under its
// bent crook.
void oboeCone(MeshBuilder& b, float top) {
    b.addMaterial(lacquered("wood", "Grenadilla.bmp"));
    b.lathe({{oboeRadius(top) + 0.05f, top}, {oboeRadius(kOboeEnd), kOboeEnd}}, 14, true, false);
    b.addMaterial(shiny("rings", "Silver.bmp"));
    for (float y : {top - 0.2f, -13.6f, -14.2f, kOboeEnd + 0.1f}) {
        b.translated(0, y, 0, [&] { b.torus(oboeRadius(y) + 0.03f, 0.06f, 14, 4); });
    }
    for (int k = 0; k < 12; ++k) chimney(b, oboeKey(k));
    std::vector<Vec3> upper, lower;
    for (int k : {1, 2, 3}) upper.push_back(hingeOf(oboeRadius, oboeKey(k)));
    for (int k : {5, 6, 7}) lower.push_back(hingeOf(oboeRadius, oboeKey(k)));
    b.tube(upper, 0.06f, 5, true);
    b.tube(lower, 0.06f, 5, true);
}

// The double reed: two cane blades bound with thread on a cork staple.
void doubleReed(MeshBuilder& b, Vec3 tip, Vec3 base) {
    b.addMaterial(coloured("cane", {0.86f, 0.74f, 0.45f}, 10));
    const Vec3 mid = tip + (base - tip) * 0.45f;
    b.push();
    b.translate(tip.x, tip.y, tip.z);
    b.scale(0.28f, 0.15f, 0.1f);
    b.sphere(1.0f, 8, 4);
    b.pop();
    b.tube({tip, mid}, 0.12f, 6, false);
    b.addMaterial(coloured("thread", {0.55f, 0.1f, 0.1f}, 20));
    b.tube({mid, base}, 0.16f, 8, true);
}

Mesh oboeBody() {
    MeshBuilder b;
    doubleReed(b, {0, 0.2f, 0}, {0, -2.4f, 0});
    oboeCone(b, -2.5f);
    return b.take();
}

// A small flare, barely wider than the cone (the oboe's bell).
Mesh oboeBell() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "Grenadilla.bmp"));
    b.lathe(bellProfile(oboeRadius(kOboeEnd), 0.55f, 2.2f, 4.2f, 6), 14, false, false);
    b.addMaterial(shiny("rim", "Silver.bmp"));
    b.translated(0, -4.2f, 0, [&] { b.torus(oboeRadius(kOboeEnd) + 0.57f, 0.06f, 14, 4); });
    return b.take();
}

// The English horn: its reed on a bent metal crook that leaves the cone at -4.
Mesh englishHornBody() {
    MeshBuilder b;
    doubleReed(b, {0, 0.2f, 0}, {0, -1.2f, -0.4f});
    b.addMaterial(shiny("crook", "Silver.bmp"));
    b.tube({{0, -1.2f, -0.4f}, {0, -2.0f, -1.2f}, {0, -3.0f, -1.0f}, {0, -3.6f, -0.3f}, {0, -4.1f, 0}}, 0.13f, 8, false);
    oboeCone(b, -4.0f);
    return b.take();
}

// The bulb bell: a pear with a small opening at its foot.
Mesh englishHornBell() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "Grenadilla.bmp"));
    const float r0 = oboeRadius(kOboeEnd);
    b.lathe({{0.5f, -4.4f}, {0.9f, -4.0f}, {1.25f, -3.1f}, {1.3f, -2.4f}, {1.1f, -1.4f}, {0.75f, -0.6f}, {r0, 0.0f}}, 16,
            true, false);
    b.addMaterial(coloured("bore", {0.02f, 0.02f, 0.02f}, 0));
    b.translated(0, -4.42f, 0, [&] { b.cylinder(0.36f, -0.01f, 0.0f, 10, true); });
    return b.take();
}

Mesh oboeKeyModel(int k, bool down) {
    MeshBuilder b;
    keyWithRing(b, oboeRadius, oboeKey(k), down, oboeRing(k), {0.02f, 0.02f, 0.02f}, 0.4f);
    return b.take();
}

// ---- Bassoon --------------------------------------------------------------------------------

// Two bores side by side joined at the boot: the wing and boot joints (front, centre x = 0,
// z = 5) from the bocal's end at -1.5 down to the boot at -40, and the long joint (x = 1.5,
// z = 4.6) from the boot up to +12, where the bell joint (the bell model) rises to +20. The bocal
// bends from the reed at the origin out to the wing joint's top.
constexpr Vec3 kWing{0, 0, 5.0f}, kLong{1.5f, 0, 4.6f};
constexpr float kBootBottom = -44.0f, kLongTop = 12.0f;
float bassoonRadius(float /*y*/) { return 0.78f; }

// Keys: 0 whisper key, 1..3 left-thumb D, C and B flat keys (on the long joint, behind), 4..6
// left finger holes, 7 C sharp key, 8 and 9 right-thumb E and F sharp keys (on the boot,
// behind), 10..12 right finger holes, 13 F key, 14 and 15 flick keys.
Vec3 bassoonCentre(int k) { return (k >= 1 && k <= 3) ? kLong : kWing; }
constexpr KeyPlace kBassoonKeys[16] = {
    {-6.0f, 200, 0.26f}, {-8.5f, 180, 0.32f}, {-10.3f, 180, 0.32f}, {-12.1f, 180, 0.32f}, {-14.0f, 0, 0.24f},
    {-16.2f, 0, 0.24f}, {-18.4f, 0, 0.24f}, {-20.2f, -60, 0.28f}, {-30.5f, 200, 0.3f}, {-32.5f, 200, 0.3f},
    {-27.0f, -10, 0.26f}, {-29.4f, -10, 0.26f}, {-31.8f, -10, 0.26f}, {-35.0f, 40, 0.34f},
    {-4.0f, 30, 0.22f}, {-4.9f, 30, 0.22f}};
Spot bassoonKey(int k) { return spotAt(bassoonRadius, kBassoonKeys[k], bassoonCentre(k)); }
bool bassoonHole(int k) { return (k >= 4 && k <= 6) || (k >= 10 && k <= 12); }

Mesh bassoonBody() {
    MeshBuilder b;
    doubleReed(b, {0, 0.3f, 0}, {0, 0.4f, 1.2f});
    b.addMaterial(shiny("bocal", "Brass.bmp"));
    b.tube({{0, 0.4f, 1.2f}, {0, 1.2f, 2.6f}, {0, 1.0f, 4.0f}, {0, 0.0f, 4.9f}, {0, -1.5f, 5.0f}}, 0.16f, 8, false);
    b.addMaterial(lacquered("maple", "RedWood.bmp"));
    b.translated(kWing.x, 0, kWing.z, [&] {
        b.lathe({{0.3f, -1.4f}, {0.78f, -1.8f}, {0.78f, -24.0f}, {0.9f, -24.2f}, {0.9f, kBootBottom + 1.0f}}, 14, true, false);
    });
    b.translated(kLong.x, 0, kLong.z, [&] {
        b.lathe({{0.9f, kBootBottom + 1.0f}, {0.85f, -24.0f}, {0.85f, kLongTop}}, 14, false, true);
    });
    // The boot joining both bores, with its metal cap.
    b.box({-1.0f, kBootBottom, 3.7f}, {2.5f, kBootBottom + 3.5f, 5.9f});
    b.addMaterial(shiny("rings", "Silver.bmp"));
    b.box({-1.05f, kBootBottom - 0.2f, 3.65f}, {2.55f, kBootBottom + 0.2f, 5.95f});
    for (float y : {-24.1f, kBootBottom + 3.5f}) {
        for (Vec3 c : {kWing, kLong}) b.translated(c.x, y, c.z, [&] { b.torus(0.92f, 0.07f, 14, 4); });
    }
    b.translated(kLong.x, kLongTop - 0.1f, kLong.z, [&] { b.torus(0.88f, 0.07f, 14, 4); });
    for (int k = 0; k < 16; ++k)
        if (!bassoonHole(k)) chimney(b, bassoonKey(k));
    // The rods of the many keys, up the wing joint and along the long joint.
    std::vector<Vec3> wingRod, thumbRod, bootRod;
    for (int k : {14, 15, 0, 7}) wingRod.push_back(hingeOf(bassoonRadius, bassoonKey(k), kWing));
    for (int k : {1, 2, 3}) thumbRod.push_back(hingeOf(bassoonRadius, bassoonKey(k), kLong));
    for (int k : {8, 9, 13}) bootRod.push_back(hingeOf(bassoonRadius, bassoonKey(k), kWing));
    b.tube(wingRod, 0.07f, 5, true);
    b.tube(thumbRod, 0.07f, 5, true);
    b.tube(bootRod, 0.07f, 5, true);
    // A hand rest on the boot, and the open finger holes.
    b.addMaterial(coloured("hole", {0.02f, 0.02f, 0.02f}, 0));
    for (int k = 0; k < 16; ++k)
        if (bassoonHole(k)) holeMark(b, bassoonKey(k));
    return b.take();
}

// The bell joint: rising from the long joint's top (the draw's bell offset) with a pale rim.
Mesh bassoonBell() {
    MeshBuilder b;
    b.addMaterial(lacquered("maple", "RedWood.bmp"));
    b.lathe({{0.85f, 0.0f}, {0.95f, 6.5f}, {1.05f, 7.8f}, {0.98f, 8.0f}}, 14, false, false);
    b.addMaterial(coloured("rim", {0.92f, 0.88f, 0.78f}, 40));
    b.translated(0, 7.6f, 0, [&] { b.torus(1.03f, 0.12f, 14, 4); });
    b.addMaterial(coloured("bore", {0.02f, 0.02f, 0.02f}, 0));
    b.translated(0, 7.9f, 0, [&] { b.cylinder(0.9f, 0, 0.02f, 12, true); });
    return b.take();
}

Mesh bassoonKeyModel(int k, bool down) {
    MeshBuilder b;
    const Spot s = bassoonKey(k);
    if (bassoonHole(k)) {
        // The open holes are played with bare fingers: a ring marks the hole and the finger
        // closes it.
        return fingerModel(s, s.at + Vec3{2.0f, 0.3f, -1.2f}, 0.32f, down);
    }
    padKey(b, s, hingeOf(bassoonRadius, s, bassoonCentre(k)), down, false, "Silver.bmp");
    return b.take();
}

// ---- Shakuhachi -----------------------------------------------------------------------------

// Bamboo from the blowing edge at 0 down to the root at -24, four holes in front and one behind.
float shakuhachiRadius(float y) { return 0.9f + (-y) * 0.012f; }
constexpr float kShakuhachiEnd = -24.0f;
Spot shakuhachiHole(int k) {
    if (k == 0) return spotOn(shakuhachiRadius, -11.0f, 180, 0.3f);
    return spotOn(shakuhachiRadius, -12.0f - 2.0f * float(k), 0, 0.3f);
}

Mesh shakuhachiBody() {
    MeshBuilder b;
    b.addMaterial(matte("bamboo", "Bamboo.bmp"));
    b.lathe({{0.75f, 0.1f}, {0.9f, 0.0f}, {shakuhachiRadius(kShakuhachiEnd), kShakuhachiEnd},
             {shakuhachiRadius(kShakuhachiEnd) + 0.35f, kShakuhachiEnd - 1.2f}, {0.5f, kShakuhachiEnd - 1.6f}},
            14, false, true);
    // The nodes of the cane.
    for (float y : {-3.5f, -8.0f, -13.0f, -21.0f}) {
        b.translated(0, y, 0, [&] { b.torus(shakuhachiRadius(y), 0.09f, 14, 4); });
    }
    // The blowing edge's inlay, and the holes.
    b.addMaterial(coloured("utaguchi", {0.95f, 0.93f, 0.88f}, 30));
    b.box({-0.25f, -0.3f, 0.72f}, {0.25f, 0.12f, 0.95f});
    b.addMaterial(coloured("bore", {0.03f, 0.02f, 0.01f}, 0));
    b.translated(0, 0.1f, 0, [&] { b.cylinder(0.72f, 0, 0.02f, 12, true); });
    for (int k = 0; k < 5; ++k) holeMark(b, shakuhachiHole(k));
    return b.take();
}

// Both hands: the upper (left) covers the thumb hole and holes 1 and 2, the lower holes 3 and 4.
Mesh shakuhachiHands() { return palms(-13.0f, -18.6f, 1.0f); }

Mesh shakuhachiFinger(int k, bool down) {
    const Spot s = shakuhachiHole(k);
    if (k == 0) return fingerModel(s, Vec3{1.6f, s.at.y - 1.5f, -2.0f}, 0.36f, down);   // the thumb
    const float side = k <= 2 ? 1.0f : -1.0f;
    return fingerModel(s, Vec3{side * 1.9f, s.at.y + 0.2f, -1.0f}, 0.3f, down);
}

// ---- Shanai ---------------------------------------------------------------------------------

// A small wooden cone under a double reed, seven holes in front, a metal bell from -14.
float shanaiRadius(float y) { return 0.32f + (-y) * 0.022f; }
constexpr float kShanaiEnd = -14.0f;
Spot shanaiHole(int k) { return spotOn(shanaiRadius, -4.0f - 1.35f * float(k), 0, 0.18f); }

Mesh shanaiBody() {
    MeshBuilder b;
    doubleReed(b, {0, 0.4f, 0}, {0, -1.0f, 0});
    b.addMaterial(lacquered("wood", "DarkWood.bmp"));
    b.lathe({{shanaiRadius(-1.0f), -1.0f}, {shanaiRadius(kShanaiEnd), kShanaiEnd}}, 12, true, false);
    b.addMaterial(shiny("rings", "Brass.bmp"));
    for (float y : {-1.3f, -2.8f, -13.6f}) b.translated(0, y, 0, [&] { b.torus(shanaiRadius(y) + 0.02f, 0.07f, 12, 4); });
    b.addMaterial(coloured("bore", {0.03f, 0.02f, 0.01f}, 0));
    for (int k = 0; k < 7; ++k) holeMark(b, shanaiHole(k));
    return b.take();
}

// The flared metal bell.
Mesh shanaiBell() {
    MeshBuilder b;
    b.addMaterial(shiny("bell", "Brass.bmp"));
    const std::vector<Vec2> p = bellProfile(shanaiRadius(kShanaiEnd), 2.4f, 2.8f, 5.0f, 8);
    b.lathe(p, 18, false, false);
    std::vector<Vec2> inside;
    for (auto it = p.rbegin(); it != p.rend(); ++it) inside.push_back({it->x * 0.94f, it->y + 0.04f});
    b.lathe(inside, 18, false, false);
    return b.take();
}

Mesh shanaiHands() { return palms(-5.4f, -10.8f, 0.75f); }

Mesh shanaiFinger(int k, bool down) {
    const Spot s = shanaiHole(k);
    const float side = k <= 2 ? 1.0f : -1.0f;
    return fingerModel(s, Vec3{side * 1.4f, s.at.y + 0.15f, -0.8f}, 0.24f, down);
}

}  // namespace

void addWoodwindModels(RecipeList& list) {
    list.push_back({"FluteBody.ms3d", [] { return fluteBody(false); }});
    list.push_back({"PiccoloBody.ms3d", [] { return fluteBody(true); }});
    list.push_back({"ClarinetBody.ms3d", clarinetBody});
    list.push_back({"ClarinetBell.ms3d", clarinetBell});
    list.push_back({"ClarinetHands.ms3d", clarinetHands});
    list.push_back({"OboeBody.ms3d", oboeBody});
    list.push_back({"OboeBell.ms3d", oboeBell});
    list.push_back({"OboeHands.ms3d", oboeHands});
    list.push_back({"EnglishHornBody.ms3d", englishHornBody});
    list.push_back({"EnglishHornBell.ms3d", englishHornBell});
    list.push_back({"EnglishHornHands.ms3d", oboeHands});
    list.push_back({"BassoonBody.ms3d", bassoonBody});
    list.push_back({"BassoonBell.ms3d", bassoonBell});
    list.push_back({"ShakuhachiBody.ms3d", shakuhachiBody});
    list.push_back({"ShakuhachiHands.ms3d", shakuhachiHands});
    list.push_back({"ShanaiBody.ms3d", shanaiBody});
    list.push_back({"ShanaiBell.ms3d", shanaiBell});
    list.push_back({"ShanaiHands.ms3d", shanaiHands});
    addKeyPairs(list, "FluteKey", 11, fluteKeyModel);
    addKeyPairs(list, "ClarinetKey", 13, clarinetKeyModel);
    addKeyPairs(list, "OboeKey", 12, oboeKeyModel);
    addKeyPairs(list, "BassoonKey", 16, bassoonKeyModel);
    addKeyPairs(list, "ShakuhachiFinger", 5, shakuhachiFinger);
    addKeyPairs(list, "ShanaiFinger", 7, shanaiFinger);
}

}  // namespace assetgen
