// Brass: trumpet, tuba, French horn, trombone and the brass section's horn.
//
// Trumpet: the bell points along +z from z = 5.58, where the draw stretches it; valve buttons
// press down by 0.5. Tuba: the bell rises along +y from the body's origin. French horn: the bell
// hangs along -y from its own origin (the draw tilts it 22 degrees and moves it 5 down); rotary
// levers turn about z, the trigger about x. Trombone: bell and slide point along +z, the outer
// slide moves forward by up to 23.
#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"

namespace assetgen {

namespace {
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
    for (float z : kTrumpetValveZ) b.translated(0, 0, z, [&] { b.cylinder(0.55f, -4.0f, -0.6f, 12, true); });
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
    b.translated(0, 2, 9.5f, [&] { b.rotateX(55); b.lathe({{0.3f, 0}, {0.7f, 1.2f}, {0.75f, 1.4f}}, 10, false, true); });
    b.addMaterial(shiny("valves", "Silver.bmp"));
    for (int i = 0; i < 4; ++i) {
        b.translated(kTubaValveX, 0, 1.8f + 1.35f * float(i), [&] { b.cylinder(0.6f, -11, -6.2f, 12, true); });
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
    b.translated(0, 3.4f, 7.5f, [&] { b.rotateX(72); b.lathe({{0.25f, 0}, {0.5f, 1.0f}, {0.55f, 1.2f}}, 10, false, true); });
    b.addMaterial(shiny("rotors", "Silver.bmp"));
    for (int i = 0; i < 3; ++i) {
        b.translated(-0.3f, 0, -0.9f + 0.9f * float(i), [&] { b.rotateZ(90); b.cylinder(0.5f, -0.6f, 0.6f, 10, true); });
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
}  // namespace

void addBrassSectionModels(RecipeList& list) { list.push_back({"StageHorn.ms3d", stageHorn}); }

void addBrassModels(RecipeList& list) {
    list.push_back({"FrenchHornBody.ms3d", frenchHornBody});
    list.push_back({"FrenchHornHorn.ms3d", frenchHornHorn});
    addNumbered(list, "FrenchHornKey", 3, frenchHornKey, 1);
    list.push_back({"FrenchHornTrigger.ms3d", frenchHornTrigger});
    list.push_back({"TubaBody.ms3d", tubaBody});
    list.push_back({"TubaHorn.ms3d", tubaHorn});
    addNumbered(list, "TubaKey", 4, [](int i) { return valveKey(tubaKeyPlace(i), 1.3f, 0.55f); }, 1);
    list.push_back({"TrumpetBody.ms3d", trumpetBody});
    list.push_back({"TrumpetHorn.ms3d", trumpetHorn});
    list.push_back({"TrumpetMute.ms3d", trumpetMute});
    addNumbered(list, "TrumpetKey", 3, [](int i) { return valveKey(trumpetKeyPlace(i), 1.3f, 0.42f); }, 1);
    list.push_back({"Trombone.ms3d", tromboneBody});
    list.push_back({"TromboneSlide.ms3d", tromboneSlide});
}

}  // namespace assetgen
