// Drum kit, hand percussion, orchestral and world drums, tubular bells.
//
// The kit is drawn on the floor (its y = 0 is the stage floor). A stick or hand is placed by the
// striker transform (translate (0, h + 1.5k, 13.75), tilt 45k - 14.75 about x): "DrumSet_Stick"
// reaches 11 units forward (-z) from its pivot, so at the moment of a hit its tip rests at
// (0, h + 0.2, 3.1) of the piece. Drum heads are therefore at y = 0 of their models with the
// shell below; cymbals are centred on their pivot; the bass-drum beater pivots at its foot.
// The kit's static chrome hardware (stands, throne) lives in the beater-holder model, which the
// draw places once at (0, 0, 2.3).
#include <cmath>

#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"

namespace assetgen {

namespace {
// A drum with its head at y = 0: shell down to -depth, chrome hoop, tension lugs.
void drumShell(MeshBuilder& b, float radius, float depth, const std::string& shell, int lugs) {
    b.addMaterial(lacquered("shell", shell));
    b.cylinder(radius, -depth, -0.15f, 20, false);
    b.addMaterial(matte("head", "DrumSkin.bmp"));
    b.cylinder(radius * 0.98f, -0.1f, 0.02f, 20, true);
    b.addMaterial(shiny("hoop", "Chrome.bmp"));
    b.push();
    b.translate(0, -0.05f, 0);
    b.torus(radius, 0.22f, 20, 6);
    b.translate(0, -depth + 0.15f, 0);
    b.torus(radius, 0.18f, 20, 6);
    b.pop();
    for (int i = 0; i < lugs; ++i) {
        float a = 360.0f * float(i) / float(lugs);
        b.push();
        b.rotateY(a);
        b.box({-0.2f, -depth * 0.7f, radius}, {0.2f, -depth * 0.3f, radius + 0.35f});
        b.pop();
    }
}

// A drum alone: its shell and head.
Mesh drum(float radius, float depth, const char* shell, int lugs) {
    MeshBuilder b;
    drumShell(b, radius, depth, shell, lugs);
    return b.take();
}

Mesh stick() {
    MeshBuilder b;
    b.addMaterial(lacquered("stick", "LightWood.bmp"));
    const std::vector<float> radii{0.24f, 0.2f, 0.1f};
    b.tube({{0, 0, 4}, {0, 0, -7}, {0, 0, -10.6f}}, 0.24f, 8, true, &radii);
    b.translated(0, 0, -10.75f, [&] { b.sphere(0.2f, 8, 5); });
    return b.take();
}

Mesh handModel(bool left, int holding) {
    MeshBuilder b;
    b.addMaterial(matte("skin", "Skin.bmp"));
    b.push();
    b.translate(0, 1.1f, -6.5f);
    const float flat[5] = {0.1f, 0.05f, 0.05f, 0.05f, 0.1f};
    const float grip[5] = {0.7f, 0.8f, 0.85f, 0.85f, 0.8f};
    hand(b, holding ? grip : flat, 6, left);
    b.pop();
    b.tube({{0, 1.1f, -4.0f}, {0, 1.6f, 1.5f}}, 0.8f, 8, true);
    if (holding) {
        // Tambourine held upright in the fist.
        b.addMaterial(lacquered("frame", "LightWood.bmp"));
        b.push();
        b.translate(0, 0.2f, -9.5f);
        b.rotateX(90);
        b.cylinder(3.6f, -0.7f, 0.7f, 20, false);
        b.addMaterial(matte("head", "DrumSkin.bmp"));
        b.cylinder(3.55f, 0.6f, 0.65f, 20, true);
        b.addMaterial(shiny("jingles", "Chrome.bmp"));
        for (int i = 0; i < 5; ++i) {
            b.push();
            b.rotateY(72.0f * float(i) + 36);
            b.translate(0, 0, 3.6f);
            b.rotateX(90);
            b.cylinder(0.6f, -0.15f, 0.15f, 8, true);
            b.pop();
        }
        b.pop();
    }
    return b.take();
}

Mesh clave() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "RedWood.bmp"));
    b.tube({{0, 0.3f, 1}, {0, 0.3f, -9}}, 0.5f, 10, true);
    return b.take();
}

Mesh maraca() {
    MeshBuilder b;
    b.addMaterial(lacquered("handle", "LightWood.bmp"));
    b.tube({{0, 0, 1}, {0, 0, -5}}, 0.35f, 8, true);
    b.addMaterial(coloured("gourd", {0.9f, 0.55f, 0.1f}, 40));
    b.ellipsoid({0, 0, -7}, {1.8f, 1.8f, 2.2f}, 12, 8);
    b.addMaterial(coloured("stripe", {0.8f, 0.1f, 0.1f}, 40));
    b.translated(0, 0, -7, [&] { b.rotateX(90); b.torus(1.78f, 0.2f, 16, 5); });
    return b.take();
}

Mesh cabasa() {
    MeshBuilder b;
    b.addMaterial(lacquered("handle", "DarkWood.bmp"));
    b.tube({{0, 0, 1}, {0, 0, -4.5f}}, 0.4f, 8, true);
    b.addMaterial(shiny("beads", "Chrome.bmp"));
    b.push();
    b.translate(0, 0, -6.5f);
    b.rotateZ(90);
    b.cylinder(2.1f, -1.6f, 1.6f, 14, true);
    for (int i = -1; i <= 1; ++i) b.translated(0, float(i) * 1.0f, 0, [&] { b.torus(2.25f, 0.25f, 16, 5); });
    b.pop();
    return b.take();
}

// A square bell along z, closed at the back, its top at y = 0.
void squareBell(MeshBuilder& b, float r0, float r1, float z0, float z1, float yTop) {
    b.push();
    b.translate(0, yTop - r1 * 0.7071f, 0);
    b.rotateX(90);
    b.lathe({{0, z0}, {r0, z0}, {r1, z1}}, 4, false, false, 360, 45);
    b.lathe({{r1 * 0.95f, z1}, {r0 * 0.95f, z0 + 0.1f}, {0, z0 + 0.1f}}, 4, false, false, 360, 45);  // inside
    b.pop();
}

Mesh cowbell() {
    MeshBuilder b;
    b.addMaterial(shiny("bell", "Chrome.bmp"));
    squareBell(b, 1.6f, 2.4f, -3.5f, 4.0f, 0);
    b.addMaterial(shiny("clamp", "Silver.bmp"));
    b.tube({{0, -1.8f, -3.5f}, {0, -1.8f, -6}}, 0.35f, 6, true);
    return b.take();
}

// Agogo bells: two cones, mouths forward, on a bent handle.
void agogoBell(MeshBuilder& b, Vec3 at, float r) {
    b.push();
    b.translate(at.x, at.y, at.z);
    b.rotateX(90);
    b.lathe({{0, -3.5f}, {r * 0.45f, -3.4f}, {r * 0.75f, 0}, {r, 2.5f}, {r * 1.05f, 2.7f}}, 14, false, false);
    b.pop();
}

Mesh agogoPair() {
    MeshBuilder b;
    b.addMaterial(shiny("bells", "Brass.bmp"));
    agogoBell(b, {3.4f, -3.6f, 0.85f}, 1.3f);
    agogoBell(b, {7.9f, -3.3f, -0.4f}, 1.6f);
    b.addMaterial(shiny("handle", "Silver.bmp"));
    b.tube({{3.4f, -3.6f, -2.6f}, {5.6f, -6.5f, -4.5f}, {7.9f, -3.3f, -3.9f}}, 0.25f, 6, true);
    b.tube({{5.6f, -6.5f, -4.5f}, {5.6f, -12, -4.5f}}, 0.3f, 6, true);
    return b.take();
}

Mesh woodBlock(float size) {
    MeshBuilder b;
    b.addMaterial(lacquered("block", "RedWood.bmp"));
    b.box({-2.6f * size, -2.6f * size, 0.3f}, {2.6f * size, 0, 0.3f + 5.2f * size});
    b.addMaterial(coloured("slot", {0.05f, 0.03f, 0.02f}, 0));
    b.box({-2.4f * size, -1.7f * size, 0.28f + 5.2f * size}, {2.4f * size, -1.2f * size, 0.32f + 5.2f * size});
    b.addMaterial(shiny("mount", "Chrome.bmp"));
    b.tube({{0, -2.6f * size, 2.8f}, {0, -6, 2.8f}}, 0.3f, 6, true);
    return b.take();
}

Mesh bongo() {
    MeshBuilder b;
    b.addMaterial(lacquered("shell", "CongaShell.bmp"));
    b.lathe({{3.2f, -7}, {4.2f, -3}, {4.5f, -0.2f}}, 16, true, false);
    b.addMaterial(matte("head", "DrumSkin.bmp"));
    b.cylinder(4.45f, -0.2f, 0.02f, 16, true);
    b.addMaterial(shiny("rim", "Chrome.bmp"));
    b.torus(4.5f, 0.25f, 16, 6);
    return b.take();
}

Mesh conga() {
    MeshBuilder b;
    b.addMaterial(lacquered("shell", "CongaShell.bmp"));
    b.lathe({{4.2f, -28}, {5.6f, -20}, {6.4f, -11}, {6.0f, -4}, {5.5f, -0.2f}}, 18, true, false);
    b.addMaterial(matte("head", "DrumSkin.bmp"));
    b.cylinder(5.45f, -0.2f, 0.02f, 18, true);
    b.addMaterial(shiny("rim", "Chrome.bmp"));
    b.torus(5.5f, 0.3f, 18, 6);
    for (int i = 0; i < 6; ++i) {
        b.push();
        b.rotateY(60.0f * float(i));
        b.box({-0.2f, -4, 5.6f}, {0.2f, -0.2f, 6.1f});
        b.pop();
    }
    b.tube({{0, -28, 0}, {0, -31, 0}}, 0.6f, 6, true);
    for (int i = 0; i < 3; ++i) {
        float a = 2 * kPi * float(i) / 3;
        b.tube({{0, -29, 0}, {5 * std::sin(a), -35, 5 * std::cos(a)}}, 0.25f, 5, true);
    }
    return b.take();
}

Mesh bassDrum() {
    MeshBuilder b;
    b.push();
    b.translate(0, 8.2f, -5.3f);
    b.rotateX(90);
    // Along the drum axis (local y is world z).
    b.addMaterial(lacquered("shell", "DrumShell.bmp"));
    b.cylinder(8, -7.6f, 7.6f, 24, false);
    b.addMaterial(matte("heads", "DrumSkin.bmp"));
    b.cylinder(7.9f, 7.6f, 7.9f, 24, true);
    b.cylinder(7.9f, -7.9f, -7.6f, 24, true);
    b.addMaterial(lacquered("hoops", "DarkWood.bmp"));
    for (float y : {-7.6f, 7.6f}) b.translated(0, y, 0, [&] { b.torus(8.1f, 0.45f, 24, 6); });
    b.addMaterial(shiny("lugs", "Chrome.bmp"));
    for (int i = 0; i < 10; ++i) {
        b.push();
        b.rotateY(36.0f * float(i));
        b.box({-0.2f, -6.5f, 8}, {0.2f, 6.5f, 8.3f});
        b.pop();
    }
    b.pop();
    // Spurs.
    b.tube({{-6, 3, -1}, {-9, 0, 0.5f}}, 0.25f, 6, true);
    b.tube({{6, 3, -1}, {9, 0, 0.5f}}, 0.25f, 6, true);
    return b.take();
}

Mesh beaterArm() {
    MeshBuilder b;
    b.addMaterial(shiny("shaft", "Chrome.bmp"));
    b.tube({{0, 0, 0}, {0, 5.0f, 0}}, 0.15f, 6, true);
    b.addMaterial(matte("felt", "Felt.bmp"));
    b.translated(0, 5.5f, -0.1f, [&] { b.sphere(0.9f, 10, 6); });
    return b.take();
}

Mesh pedal() {
    MeshBuilder b;
    b.addMaterial(shiny("board", "Silver.bmp"));
    b.box({-1.1f, 0, -7.8f}, {1.1f, 0.35f, 0.3f});
    b.addMaterial(coloured("grip", {0.1f, 0.1f, 0.1f}, 10));
    b.box({-0.9f, 0.35f, -7.0f}, {0.9f, 0.45f, -1.0f});
    return b.take();
}

// Static hardware of the kit, drawn at (0, 0, 2.3): pedal posts, stands, tom posts, throne.
Mesh beaterHolder() {
    MeshBuilder b;
    b.addMaterial(shiny("stands", "Chrome.bmp"));
    const float dz = -2.3f;
    // Pedal frame around the beater pivot.
    b.box({-2.2f, 0, -1.6f}, {2.2f, 0.3f, 9.5f + dz});
    b.tube({{-1.8f, 0.3f, 1.318f}, {-1.8f, 6.0f, 1.318f}}, 0.25f, 6, true);
    b.tube({{1.8f, 0.3f, 1.318f}, {1.8f, 6.0f, 1.318f}}, 0.25f, 6, true);
    b.tube({{-1.8f, 5.565f, 1.318f}, {1.8f, 5.565f, 1.318f}}, 0.2f, 6, true);
    auto stand = [&](Vec3 top, float legSpread) {
        Vec3 base{top.x, 0, top.z + dz};
        Vec3 head{top.x, top.y, top.z + dz};
        b.tube({{base.x, 7, base.z}, head}, 0.28f, 6, true);
        for (int i = 0; i < 3; ++i) {
            float a = 2 * kPi * float(i) / 3 + 0.5f;
            b.tube({{base.x, 8, base.z}, {base.x + legSpread * std::sin(a), 0, base.z + legSpread * std::cos(a)}}, 0.2f, 5, true);
        }
    };
    const Vec3 cymbals[6] = {{-2.1f, 47.5f, -13.86f}, {-19.63f, 47, -12.672f}, {13, 46.5f, -14.533f},
                             {24.36f, 40, -3.6f},     {-26.35f, 39, 0.086f},  {31.754f, 33, 9.12f}};
    for (const Vec3& c : cymbals) stand({c.x, c.y - 1.2f, c.z}, 5);
    stand({-20.5f, 22.8f, 7.354f}, 4.5f);         // hi-hat
    stand({-10.64f, 15.5f, 7.68f}, 4);            // snare
    // Rack toms on posts rising from the bass drum; floor toms on three legs.
    const Vec3 toms[4] = {{-15.453f, 30.324f, 1.297f}, {-9.723f, 31.233f, -4.074f}, {0, 32, -6}, {10.729f, 30.002f, -1.17f}};
    for (const Vec3& t : toms) b.tube({{t.x * 0.3f, 16, -5 + dz}, {t.x, t.y - 4, t.z + dz}}, 0.28f, 6, true);
    const Vec3 floorToms[2] = {{17.748f, 22.507f, 7.796f}, {20.75f, 20.258f, 22.746f}};
    for (const Vec3& t : floorToms)
        for (int i = 0; i < 3; ++i) {
            float a = 2 * kPi * float(i) / 3;
            b.tube({{t.x + 6 * std::sin(a), t.y - 4, t.z + dz + 6 * std::cos(a)}, {t.x + 8 * std::sin(a), 0, t.z + dz + 8 * std::cos(a)}}, 0.22f, 5, true);
        }
    // Throne behind the kit.
    b.tube({{0, 0.5f, 24}, {0, 14, 24}}, 0.5f, 8, true);
    for (int i = 0; i < 3; ++i) {
        float a = 2 * kPi * float(i) / 3;
        b.tube({{0, 3, 24}, {5 * std::sin(a), 0, 24 + 5 * std::cos(a)}}, 0.3f, 5, true);
    }
    b.addMaterial(coloured("seat", {0.08f, 0.08f, 0.09f}, 20));
    b.translated(0, 14, 24, [&] { b.cylinder(4.2f, 0, 2, 16, true); });
    return b.take();
}

Mesh cymbal(bool china) {
    MeshBuilder b;
    b.addMaterial(shiny("bronze", "Bronze.bmp"));
    std::vector<Vec2> top{{0, 0.9f}, {0.7f, 0.85f}, {1.3f, 0.45f}, {2.5f, 0.05f}, {4.2f, -0.35f}};
    if (china)
        top.insert(top.end(), {{4.9f, -0.25f}, {5.6f, 0.3f}});
    else
        top.push_back({5.5f, -0.55f});
    std::vector<Vec2> under;
    for (auto it = top.rbegin(); it != top.rend(); ++it) under.push_back({it->x, it->y - 0.08f});
    // The upper surface runs from the edge in and up to the bell, so its sweep faces upwards.
    std::vector<Vec2> upper(top.rbegin(), top.rend());
    b.lathe(upper, 24, false, false);
    // The lower surface runs outwards and down, so its sweep faces downwards.
    std::vector<Vec2> lower(under.rbegin(), under.rend());
    b.lathe(lower, 24, false, false);
    b.addMaterial(shiny("nut", "Chrome.bmp"));
    b.cylinder(0.3f, 0.8f, 1.4f, 6, true);
    return b.take();
}

// Orchestral and world drums.
Mesh timpaniBody() {
    MeshBuilder b;
    b.addMaterial(shiny("kettle", "Bronze.bmp"));
    b.lathe({{0, 9}, {5, 9.5f}, {9.5f, 13}, {11.8f, 20}, {12.2f, 26}, {12.1f, 29.3f}}, 24, false, false);
    b.addMaterial(shiny("rim", "Chrome.bmp"));
    b.translated(0, 29.4f, 0, [&] { b.torus(12.2f, 0.35f, 24, 6); });
    for (int i = 0; i < 3; ++i) {
        float a = 2 * kPi * float(i) / 3;
        b.tube({{9.5f * std::sin(a), 14, 9.5f * std::cos(a)}, {11 * std::sin(a), -1.5f, 11 * std::cos(a)}}, 0.45f, 6, true);
        b.translated(11 * std::sin(a), -1.5f, 11 * std::cos(a), [&] { b.sphere(0.7f, 6, 4); });
    }
    // Tuning rods.
    for (int i = 0; i < 8; ++i) {
        b.push();
        b.rotateY(45.0f * float(i));
        b.tube({{0, 29, 12.5f}, {0, 20, 12.3f}}, 0.15f, 4, true);
        b.pop();
    }
    // Pedal.
    b.box({-1.5f, -1.8f, 8}, {1.5f, -1.2f, 14});
    return b.take();
}

Mesh timpaniHead() {
    MeshBuilder b;
    b.addMaterial(matte("head", "DrumSkin.bmp"));
    b.cylinder(12.0f, 29.2f, 29.45f, 24, true);
    return b.take();
}

// A stand from a drum down to the stage floor. The draw tilts the drum by `tilt` degrees about x
// and holds it `height` units above the floor, so the stand is built in a frame turned back by the
// tilt, where y points straight up: a chrome pole from `top` (in that frame) down to the floor and
// three feet spread around its foot.
void floorStand(MeshBuilder& b, float tilt, float height, Vec3 top) {
    b.push();
    b.rotateX(-tilt);
    b.addMaterial(shiny("stand", "Chrome.bmp"));
    b.tube({top, {top.x, -height, top.z}}, 0.45f, 8, true);
    const float spread = 7.0f, knee = -height + 5.0f;
    for (int leg = 0; leg < 3; ++leg) {
        const float a = 2 * kPi * float(leg) / 3;
        b.tube({{top.x, knee, top.z}, {top.x + spread * std::sin(a), -height + 0.3f, top.z + spread * std::cos(a)}},
               0.3f, 6, true);
    }
    b.pop();
}

// A chrome post along -y from y = from to y = to on the piece's back, on a floor stand for a piece
// the draw holds height above the floor tilted by tilt degrees.
void postOnStand(MeshBuilder& b, float from, float to, float tilt, float height) {
    b.addMaterial(shiny("post", "Chrome.bmp"));
    b.tube({{0, from, 0}, {0, to, 0}}, 0.4f, 6, true);
    floorStand(b, tilt, height, {0, to * std::cos(tilt * kPi / 180), to * std::sin(tilt * kPi / 180)});
}

Mesh synthDrum() {
    MeshBuilder b;
    b.addMaterial(coloured("pad", {0.08f, 0.08f, 0.1f}, 30));
    b.lathe({{5.6f, -2.5f}, {6.0f, -0.3f}}, 6, true, false);
    b.addMaterial(glowing("rim", "SongFillbar.bmp"));
    b.translated(0, -0.25f, 0, [&] { b.torus(6.0f, 0.3f, 6, 4); });
    b.addMaterial(matte("face", "Black.bmp"));
    b.lathe({{5.8f, -0.3f}, {5.8f, 0}}, 6, false, true);
    // The pad sits on a short post from its back, on a pole down to the floor (the draw holds the
    // pad 87 units above the floor, tilted 45 degrees).
    postOnStand(b, -2.5f, -6, 45, 87);
    return b.take();
}

Mesh steelDrum() {
    MeshBuilder b;
    b.addMaterial(shiny("pan", "Chrome.bmp"));
    // Concave playing surface, its rim at y = 0.5.
    b.lathe({{0, -2.4f}, {3, -2.0f}, {6, -1.0f}, {9, 0.1f}, {10, 0.5f}}, 24, false, false);
    b.lathe({{10.2f, -9}, {10.2f, 0.5f}}, 24, true, false);
    b.translated(0, 0.5f, 0, [&] { b.torus(10.1f, 0.3f, 24, 6); });
    // Hammered note fields.
    b.addMaterial(shiny("notes", "Silver.bmp"));
    for (int i = 0; i < 12; ++i) {
        float a = 2 * kPi * float(i) / 12 + kPi / 12;
        b.ellipsoid({5.8f * std::sin(a), -1.05f, 5.8f * std::cos(a)}, {1.3f, 0.12f, 1.3f}, 8, 3);
    }
    return b.take();
}

Mesh steelDrumMallet() {
    MeshBuilder b;
    b.addMaterial(lacquered("stick", "LightWood.bmp"));
    b.tube({{0, 0, 3}, {0, 0, -8.5f}}, 0.18f, 6, true);
    b.addMaterial(coloured("rubber", {0.85f, 0.15f, 0.1f}, 20));
    b.translated(0, 0, -9, [&] { b.sphere(0.55f, 8, 5); });
    return b.take();
}

Mesh melodicTom() {
    MeshBuilder b;
    drumShell(b, 7, 10, "DrumShell.bmp", 8);
    // A short post from the shell's bottom, on a stand down to the floor (the draw holds the tom 62
    // units above the floor, tilted 35 degrees).
    postOnStand(b, -10, -13, 35, 62);
    return b.take();
}

Mesh taiko() {
    MeshBuilder b;
    b.addMaterial(lacquered("barrel", "TaikoShell.bmp"));
    b.lathe({{10, -9}, {11.6f, -4.5f}, {12, 0}, {11.6f, 4.5f}, {10, 9}}, 24, false, false);
    b.addMaterial(matte("heads", "DrumSkin.bmp"));
    b.cylinder(10.6f, 9, 9.3f, 24, true);
    b.cylinder(10.6f, -9.3f, -9, 24, true);
    b.addMaterial(shiny("tacks", "Brass.bmp"));
    for (float y : {8.6f, -8.6f})
        for (int i = 0; i < 24; ++i) {
            float a = 2 * kPi * float(i) / 24;
            b.ellipsoid({10.2f * std::sin(a), y, 10.2f * std::cos(a)}, {0.3f, 0.3f, 0.3f}, 5, 3);
        }
    b.addMaterial(coloured("rope", {0.85f, 0.15f, 0.1f}, 5));
    b.torus(12.05f, 0.35f, 24, 5);
    // The stand: the draw holds the taiko 92 units above the floor, tilted 55 degrees towards the
    // audience. Built in a frame turned back by the tilt (y straight up): two wooden posts beside
    // the barrel from the floor to its pivots, braced, on two long feet.
    b.push();
    b.rotateX(-55);
    b.addMaterial(lacquered("stand", "DarkWood.bmp"));
    for (float x : {-13.0f, 13.0f}) {
        b.box({x - 0.8f, -92, -0.8f}, {x + 0.8f, 0.8f, 0.8f});
        b.box({x - 1.0f, -92, -9}, {x + 1.0f, -90.5f, 9});
    }
    b.box({-13, -70, -0.6f}, {13, -68.5f, 0.6f});
    b.box({-13, -30, -0.6f}, {13, -28.5f, 0.6f});
    b.addMaterial(shiny("pivots", "Brass.bmp"));
    for (float x : {-12.4f, 12.4f}) b.ellipsoid({x, 0, 0}, {0.6f, 1.0f, 1.0f}, 8, 4);
    b.pop();
    return b.take();
}

Mesh taikoStick() {
    MeshBuilder b;
    b.addMaterial(lacquered("bachi", "LightWood.bmp"));
    b.tube({{0, -1.5f, 4}, {0, 4, -9.5f}}, 0.45f, 8, true);
    return b.take();
}

// One bell of the agogo fan and one block of the woodblock fan. The draw fans twelve of them round
// the corner about 2 units apart and brings a stick down from 13 units further out, its tip at
// y = -1 about 2 units out from the piece's centre: each piece points its mouth or slot outwards
// (+z), is narrow across the fan so that the twelve stand apart, and has its top at y = -1.2.
Mesh agogoSingle() {
    MeshBuilder b;
    b.addMaterial(shiny("bell", "Brass.bmp"));
    b.push();
    b.translate(0, -2.25f, 0);
    b.rotateX(90);
    // A cone from its closed crown at z = -3 to the flared mouth at z = +3.
    b.lathe({{0, -3.0f}, {0.35f, -2.95f}, {0.55f, -1.5f}, {0.8f, 1.5f}, {0.98f, 2.8f}, {1.05f, 3.0f}}, 14, false, false);
    b.pop();
    b.translated(0, -2.25f, 3.0f, [&] { b.rotateX(90); b.torus(1.0f, 0.1f, 14, 4); });
    // The bent handle that carries it, down to the rack.
    b.tube({{0, -2.25f, -3.0f}, {0, -2.4f, -4.2f}, {0, -4.5f, -4.6f}, {0, -9, -4.6f}}, 0.18f, 6, true);
    return b.take();
}

Mesh woodBlockSingle() {
    MeshBuilder b;
    b.addMaterial(shiny("block", "Wood.bmp"));
    b.box({-1.0f, -3.6f, -2.6f}, {1.0f, -1.2f, 2.6f});
    b.addMaterial(coloured("slot", {0.05f, 0.03f, 0.02f}, 0));
    b.box({-0.8f, -2.7f, 2.58f}, {0.8f, -2.25f, 2.62f});
    b.box({-1.02f, -2.7f, -2.2f}, {-0.98f, -2.25f, 2.2f});
    b.box({0.98f, -2.7f, -2.2f}, {1.02f, -2.25f, 2.2f});
    b.addMaterial(shiny("post", "Chrome.bmp"));
    b.tube({{0, -3.6f, 0}, {0, -9, 0}}, 0.2f, 6, true);
    return b.take();
}

Mesh tubularBell(bool lit) {
    MeshBuilder b;
    b.addMaterial(shiny("tube", lit ? "GoldLacquer.bmp" : "Silver.bmp"));
    b.cylinder(1.1f, -48, -1, 12, true);
    b.translated(0, -1.6f, 0, [&] { b.torus(1.15f, 0.3f, 12, 5); });
    b.tube({{0, -1, 0}, {0, 4, 0}}, 0.12f, 4, false);
    return b.take();
}

Mesh tubularBellMallet() {
    MeshBuilder b;
    b.addMaterial(lacquered("handle", "DarkWood.bmp"));
    b.tube({{0, 0, -2.7f}, {0, 0, 8}}, 0.3f, 6, true);
    // A rawhide hammer head across the handle; its face (z = -4.6) meets the bell at the strike.
    b.addMaterial(coloured("head", {0.92f, 0.82f, 0.6f}, 20));
    b.translated(0, 0, -3.6f, [&] { b.rotateZ(90); b.cylinder(1.0f, -1.8f, 1.8f, 12, true); });
    return b.take();
}
}  // namespace

void addDrumModels(RecipeList& list) {
    list.push_back({"DrumSet_Stick.ms3d", stick});
    list.push_back({"CowBell.ms3d", cowbell});
    list.push_back({"hand_right.ms3d", [] { return handModel(false, 0); }});
    list.push_back({"hand_left.ms3d", [] { return handModel(true, 0); }});
    list.push_back({"hand_tamborine.ms3d", [] { return handModel(true, 1); }});
    list.push_back({"clave.ms3d", clave});
    list.push_back({"maraca.ms3d", maraca});
    list.push_back({"cabasa.ms3d", cabasa});
    list.push_back({"Agogo.ms3d", agogoPair});
    list.push_back({"WoodBlockHigh.ms3d", [] { return woodBlock(0.8f); }});
    list.push_back({"WoodBlockLow.ms3d", [] { return woodBlock(1.0f); }});
    list.push_back({"DrumSet_Timbale.ms3d", [] { return drum(6, 6, "Chrome.bmp", 8); }});
    list.push_back({"DrumSet_Bongo.ms3d", bongo});
    list.push_back({"DrumSet_Conga.ms3d", conga});
    list.push_back({"DrumSet_BassDrum.ms3d", bassDrum});
    list.push_back({"DrumSet_SnareDrum.ms3d", [] { return drum(5, 3.5f, "Chrome.bmp", 10); }});
    list.push_back({"DrumSet_Tom.ms3d", [] { return drum(4.6f, 5.5f, "DrumShell.bmp", 6); }});
    list.push_back({"DrumSet_Cymbal.ms3d", [] { return cymbal(false); }});
    list.push_back({"DrumSet_ChinaCymbal.ms3d", [] { return cymbal(true); }});
    list.push_back({"DrumSet_BassDrumBeaterArm.ms3d", beaterArm});
    list.push_back({"DrumSet_BassDrumBeaterHolder.ms3d", beaterHolder});
    list.push_back({"DrumSet_BassDrumPedal.ms3d", pedal});
    list.push_back({"TimpaniBody.ms3d", timpaniBody});
    list.push_back({"TimpaniHead.ms3d", timpaniHead});
    list.push_back({"SynthDrum.ms3d", synthDrum});
    list.push_back({"SteelDrum.ms3d", steelDrum});
    list.push_back({"SteelDrumMallet.ms3d", steelDrumMallet});
    list.push_back({"MelodicTom.ms3d", melodicTom});
    list.push_back({"Taiko.ms3d", taiko});
    list.push_back({"TaikoStick.ms3d", taikoStick});
    list.push_back({"AgogoSingle.ms3d", agogoSingle});
    list.push_back({"WoodBlockSingle.ms3d", woodBlockSingle});
    list.push_back({"TubularBell.ms3d", [] { return tubularBell(true); }});
    list.push_back({"TubularBellDark.ms3d", [] { return tubularBell(false); }});
    list.push_back({"TubularBellMallet.ms3d", tubularBellMallet});
}

}  // namespace assetgen
