// The sound-effect props of the shelf. Each prop stands on a plinth whose top is y = 0, faces the
// audience (+z) and fits in about 12 x 12 x 8 units. The moving parts are separate models whose
// origin is the pivot the draw turns or moves them about:
//   cymbal: its centre (drawn 10 up); bell of the telephone: its mount (4.2 up, 1.5 back);
//   receiver: its middle (3.6 up, 1.2 forward); bird: its feet (on the perch bar, 7 up); beak:
//   its hinge (3.3 up, 2.2 forward of the feet); rotor: the mast's top (5.2 up); clapping hands:
//   the palm's middle, palm facing the other hand; the fret hand: gripping the neck at x = 0;
//   the muzzle flash: the muzzle (5.2 along x, 6.3 up); sea waves: a strip's bottom middle.
#include <cmath>
#include <vector>

#include "player/instruments/common/stage_places.h"
#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"

namespace assetgen {

namespace {
Rgb rgb(int r, int g, int b) { return Rgb{r / 255.0f, g / 255.0f, b / 255.0f}; }

// A material that lights itself (the muzzle flash).
MeshMaterial selfLit(const std::string& name, Rgb c) {
    MeshMaterial m = coloured(name, c, 0);
    m.emissive[0] = c.r;
    m.emissive[1] = c.g;
    m.emissive[2] = c.b;
    return m;
}

Mesh plinth() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "Wood.bmp"));
    b.box({-5.6f, -1.6f, -4.0f}, {5.6f, -0.3f, 4.0f});
    b.addMaterial(coloured("trim", rgb(150, 110, 40), 60));
    b.box({-5.8f, -0.3f, -4.2f}, {5.8f, 0.0f, 4.2f});
    b.box({-5.8f, -1.9f, -4.2f}, {5.8f, -1.6f, 4.2f});
    return b.take();
}

// The shelf the plinths stand on, in the props' scaled space about the shelf's middle (the stage
// plan's shelf place): a plank under all nine plinths, on two posts down to the stage floor.
Mesh shelf() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "Wood.bmp"));
    const float half = 4.0f * kEffectPropSpacing / kEffectPropScale + 6.4f;
    b.box({-half, -3.3f, -4.6f}, {half, -1.9f, 4.6f});
    const float floorY = (kStageFloor[1] - kEffectShelfPlace.y) / kEffectPropScale;
    b.addMaterial(coloured("iron", rgb(55, 55, 60), 50));
    for (float postX : kEffectShelfPosts) {
        const float x = (postX - kEffectShelfPlace.x) / kEffectPropScale;
        b.box({x - 0.5f, floorY + 0.6f, -0.5f}, {x + 0.5f, -3.3f, 0.5f});
        b.box({x - 1.6f, floorY, -1.6f}, {x + 1.6f, floorY + 0.6f, 1.6f});   // its foot
        b.box({x - 3.0f, -4.1f, -0.4f}, {x + 3.0f, -3.3f, 0.4f});           // the bracket under the plank
    }
    return b.take();
}

// A cymbal of radius 4.5 lying in x/z about its centre, its bell up.
Mesh cymbal() {
    MeshBuilder b;
    b.addMaterial(coloured("bronze", rgb(215, 165, 70), 80));
    b.lathe({{0.0f, 0.75f}, {0.6f, 0.7f}, {1.1f, 0.35f}, {2.5f, 0.15f}, {4.5f, -0.2f}, {4.5f, -0.3f}, {2.5f, 0.05f},
             {1.1f, 0.25f}, {0.6f, 0.6f}, {0.0f, 0.65f}},
            32, false, false);
    for (float r : {1.6f, 2.4f, 3.2f, 4.0f}) {   // lathe grooves
        b.translated(0, 0.2f - 0.09f * r, 0, [&] { b.torus(r, 0.04f, 32, 3); });
    }
    return b.take();
}

Mesh cymbalStand() {
    MeshBuilder b;
    b.addMaterial(coloured("chrome", rgb(205, 208, 215), 90));
    b.cylinder(0.22f, 0, 10.6f, 10);
    for (int k = 0; k < 3; ++k) {   // tripod feet
        b.push();
        b.rotateY(120.0f * k + 30.0f);
        b.tube({{0, 2.5f, 0}, {3.2f, 0.1f, 0}}, 0.16f, 6, true);
        b.pop();
    }
    b.addMaterial(coloured("felt", rgb(150, 20, 30), 5));
    b.cylinder(0.45f, 10.4f, 10.6f, 10);
    return b.take();
}

// A guitar neck lying along x, frets up the neck to +x and the headstock there, on two posts.
Mesh fretNeck() {
    MeshBuilder b;
    b.addMaterial(lacquered("neck", "GuitarBody.bmp"));
    b.useRegion(atlasRegion(Cell::BodyDark));
    b.box({-5.2f, 0.0f, -0.6f}, {-4.4f, 5.2f, 0.6f});   // posts
    b.box({4.4f, 0.0f, -0.6f}, {5.2f, 5.2f, 0.6f});
    b.box({-7.0f, 5.2f, -1.0f}, {6.5f, 5.8f, 1.0f});    // neck
    b.useRegion(atlasRegion(Cell::Black));
    b.box({-7.0f, 5.8f, -1.0f}, {6.5f, 6.1f, 1.0f});    // fingerboard
    b.useRegion(atlasRegion(Cell::Body));
    b.box({-10.0f, 4.4f, -2.2f}, {-7.0f, 6.6f, 2.2f});  // the body's shoulder
    b.useRegion(atlasRegion(Cell::BodyDark));
    b.box({6.5f, 5.3f, -1.2f}, {9.5f, 6.0f, 1.2f});     // headstock
    b.useRegion(atlasRegion(Cell::Chrome));
    for (int k = 0; k < 3; ++k)
        for (float z : {-1.4f, 1.4f}) b.translated(7.2f + 0.9f * k, 5.7f, z, [&] { b.sphere(0.25f, 6, 4); });
    b.useRegion(atlasRegion(Cell::Steel));
    for (int n = 0; n < 12; ++n) {   // frets, closer together up the neck
        const float x = -7.0f + 13.5f * (1.0f - std::pow(2.0f, -float(n + 1) / 12.0f)) * 2.0f;
        if (x > 6.4f) break;
        b.box({x - 0.05f, 6.1f, -1.0f}, {x + 0.05f, 6.2f, 1.0f});
    }
    for (int s = 0; s < 6; ++s) {
        const float z = -0.8f + 0.32f * s;
        b.tube({{-8.5f, 6.3f, z}, {6.5f, 6.3f, z}}, 0.04f + 0.01f * (5 - s), 4, false);
    }
    b.useRegion(atlasRegion(Cell::Ivory));
    b.box({6.4f, 6.0f, -1.0f}, {6.6f, 6.4f, 1.0f});   // nut
    return b.take();
}

// A hand wrapped round the neck from the front, thumb behind.
Mesh fretHand() {
    MeshBuilder b;
    b.addMaterial(lacquered("skin", "GuitarBody.bmp"));
    b.useRegion(atlasRegion(Cell::Skin));
    const float curl[5] = {0.6f, 0.8f, 0.85f, 0.85f, 0.8f};
    b.push();
    b.translate(0.0f, 6.6f, 2.0f);
    b.rotateX(-35.0f);
    b.rotateY(180.0f);
    b.scale(0.55f);
    hand(b, curl, 8.0f, true);
    b.pop();
    return b.take();
}

// A brass mouthpiece on a post, its cup up and forward.
Mesh breathPipe() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "Wood.bmp"));
    b.cylinder(0.5f, 0.0f, 3.0f, 10);
    b.addMaterial(coloured("brass", rgb(230, 185, 80), 90));
    b.push();
    b.translate(0.0f, 3.0f, 0.0f);
    b.rotateX(25.0f);
    b.lathe({{0.35f, 0.0f}, {0.3f, 1.2f}, {0.45f, 1.6f}, {0.9f, 2.1f}, {1.0f, 2.4f}, {0.8f, 2.4f}, {0.5f, 2.0f}}, 16,
            true, false);
    b.pop();
    b.addMaterial(coloured("lips", rgb(200, 90, 90), 20));
    for (float x : {-0.5f, 0.5f}) b.translated(x, 5.2f, 1.1f, [&] { b.ellipsoid({0, 0, 0}, {0.55f, 0.25f, 0.3f}, 8, 5); });
    return b.take();
}

// A painted sea flat: a framed board with sky, sun and the far sea painted on it.
Mesh seaFlat() {
    MeshBuilder b;
    b.addMaterial(coloured("sky", rgb(120, 180, 235), 0));
    b.box({-5.2f, 0.0f, -1.2f}, {5.2f, 10.0f, -0.9f});
    b.addMaterial(coloured("sun", rgb(255, 215, 80), 0));
    b.translated(2.8f, 7.6f, -0.9f, [&] { b.rotateX(90.0f); b.cylinder(1.2f, 0.0f, 0.05f, 20); });
    b.addMaterial(coloured("far sea", rgb(30, 80, 150), 20));
    b.box({-5.2f, 0.0f, -0.9f}, {5.2f, 3.2f, -0.85f});
    b.addMaterial(lacquered("frame", "Wood.bmp"));
    b.box({-5.8f, -0.2f, -1.4f}, {-5.2f, 10.6f, 0.0f});
    b.box({5.2f, -0.2f, -1.4f}, {5.8f, 10.6f, 0.0f});
    b.box({-5.8f, 10.0f, -1.4f}, {5.8f, 10.6f, 0.0f});
    b.addMaterial(coloured("gull", rgb(250, 250, 250), 0));
    for (float x : {-2.5f, -1.2f}) {
        b.tube({{x - 0.5f, 8.0f, -0.85f}, {x, 7.7f, -0.85f}, {x + 0.5f, 8.0f, -0.85f}}, 0.07f, 4, true);
    }
    return b.take();
}

// One row of waves: a blue strip with a wavy top and white crests, 11 units along x.
Mesh seaWave() {
    MeshBuilder b;
    b.addMaterial(coloured("sea", rgb(30, 105, 185), 40));
    std::vector<Vec2> outline{{-5.5f, 0.0f}, {5.5f, 0.0f}};
    for (int k = 44; k >= 0; --k) {
        const float x = -5.5f + 11.0f * k / 44.0f;
        outline.push_back({x, 1.0f + 0.55f * std::sin(x * 2.0f * kPi / 2.75f)});
    }
    b.extrude(outline, -0.15f, 0.15f);
    b.addMaterial(coloured("foam", rgb(245, 250, 255), 10));
    for (int c = 0; c < 4; ++c) {
        const float x = -5.5f + 2.75f * (c + 0.25f);
        b.translated(x, 1.5f, 0.0f, [&] { b.ellipsoid({0, 0, 0}, {0.6f, 0.18f, 0.22f}, 8, 4); });
    }
    return b.take();
}

Mesh bird() {
    MeshBuilder b;
    b.addMaterial(coloured("feathers", rgb(250, 205, 40), 30));
    b.ellipsoid({0.0f, 1.8f, 0.0f}, {1.2f, 1.4f, 1.7f}, 14, 10);
    b.translated(0.0f, 3.2f, 1.2f, [&] { b.sphere(1.0f, 12, 8); });
    for (float x : {-1.1f, 1.1f}) b.ellipsoid({x, 1.9f, -0.3f}, {0.3f, 0.9f, 1.4f}, 8, 6);   // wings
    b.push();   // tail
    b.translate(0.0f, 1.3f, -1.5f);
    b.rotateX(-30.0f);
    b.box({-0.6f, -0.1f, -2.0f}, {0.6f, 0.1f, 0.0f});
    b.pop();
    b.addMaterial(coloured("beak", rgb(240, 130, 30), 30));
    b.push();   // lower beak
    b.translate(0.0f, 3.2f, 2.1f);
    b.scale(1.0f, 0.5f, 1.0f);
    b.rotateX(90.0f);
    b.cone(0.32f, 0.0f, 0.0f, 1.0f, 8);
    b.pop();
    b.addMaterial(coloured("eye", rgb(15, 15, 20), 90));
    for (float x : {-0.65f, 0.65f}) b.translated(x, 3.5f, 1.8f, [&] { b.sphere(0.18f, 6, 4); });
    b.addMaterial(coloured("legs", rgb(200, 120, 60), 10));
    for (float x : {-0.4f, 0.4f}) b.tube({{x, 0.7f, 0.0f}, {x, 0.0f, 0.1f}, {x, 0.0f, 0.5f}}, 0.09f, 5, true);
    return b.take();
}

Mesh birdBeak() {
    MeshBuilder b;
    b.addMaterial(coloured("beak", rgb(240, 130, 30), 30));
    b.scale(1.0f, 0.55f, 1.0f);
    b.rotateX(90.0f);
    b.cone(0.4f, 0.0f, 0.0f, 1.3f, 8);
    return b.take();
}

Mesh birdPerch() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "Wood.bmp"));
    b.cylinder(2.0f, 0.0f, 0.4f, 16);
    b.cylinder(0.3f, 0.0f, 6.6f, 8);
    b.tube({{-3.0f, 6.8f, 0.0f}, {3.0f, 6.8f, 0.0f}}, 0.22f, 8, true);
    b.addMaterial(coloured("cage", rgb(225, 180, 70), 80));
    b.push();   // a hoop over the bird
    b.translate(0.0f, 6.8f, 0.0f);
    b.rotateX(90.0f);
    b.torus(3.4f, 0.1f, 24, 5, 180.0f);
    b.pop();
    return b.take();
}

// An old desk telephone: a black case with a dial; the bells and receiver are separate.
Mesh telephone() {
    MeshBuilder b;
    b.addMaterial(coloured("bakelite", rgb(25, 22, 22), 70));
    b.box({-3.2f, 0.0f, -2.6f}, {3.2f, 0.5f, 2.6f});
    b.push();
    b.translate(0.0f, 0.5f, 0.0f);
    std::vector<Vec2> side{{-2.6f, 0.0f}, {2.6f, 0.0f}, {2.6f, 1.4f}, {1.6f, 2.7f}, {-1.6f, 2.7f}, {-2.6f, 1.4f}};
    b.rotateY(90.0f);
    b.extrude(side, -2.8f, 2.8f);
    b.pop();
    for (float x : {-2.3f, 2.3f}) b.box({x - 0.3f, 3.0f, 0.7f}, {x + 0.3f, 3.8f, 1.7f});   // cradle forks
    b.box({-0.2f, 3.0f, -1.7f}, {0.2f, 4.3f, -1.3f});   // bell mount
    b.addMaterial(coloured("dial", rgb(235, 232, 220), 30));
    b.translated(0.0f, 2.0f, 2.25f, [&] { b.rotateX(60.0f); b.cylinder(1.2f, 0.0f, 0.1f, 20); });
    b.addMaterial(coloured("chrome", rgb(210, 212, 220), 90));
    b.translated(0.0f, 2.05f, 2.3f, [&] { b.rotateX(60.0f); b.torus(1.0f, 0.1f, 20, 4); });
    return b.take();
}

// Two bells on a bar with a hammer between them.
Mesh telephoneBell() {
    MeshBuilder b;
    b.addMaterial(coloured("bell", rgb(225, 200, 120), 90));
    for (float x : {-1.3f, 1.3f}) {
        b.translated(x, 0.3f, 0.0f, [&] {
            b.lathe({{1.0f, 0.0f}, {0.95f, 0.5f}, {0.7f, 0.95f}, {0.3f, 1.15f}, {0.0f, 1.2f}}, 20, true, false);
        });
    }
    b.addMaterial(coloured("bar", rgb(40, 38, 38), 60));
    b.box({-2.3f, 0.0f, -0.15f}, {2.3f, 0.3f, 0.15f});
    b.tube({{0.0f, 0.3f, 0.0f}, {0.0f, 1.4f, 0.0f}}, 0.08f, 5, false);
    b.translated(0.0f, 1.5f, 0.0f, [&] { b.sphere(0.25f, 8, 5); });
    return b.take();
}

// The handset: ear and mouth cups joined by a handle along x.
Mesh telephoneReceiver() {
    MeshBuilder b;
    b.addMaterial(coloured("bakelite", rgb(25, 22, 22), 70));
    b.tube({{-2.6f, 0.3f, 0.0f}, {-1.8f, 0.6f, 0.0f}, {1.8f, 0.6f, 0.0f}, {2.6f, 0.3f, 0.0f}}, 0.35f, 8, true);
    for (float x : {-2.7f, 2.7f}) b.translated(x, -0.4f, 0.0f, [&] { b.cone(0.45f, 0.8f, 0.0f, 0.7f, 14); });
    return b.take();
}

// A toy helicopter nose to +x, its mast top 5.2 up; the rotor is separate.
Mesh helicopter() {
    MeshBuilder b;
    b.addMaterial(coloured("paint", rgb(200, 35, 35), 70));
    b.ellipsoid({0.8f, 2.7f, 0.0f}, {3.0f, 1.7f, 1.6f}, 16, 10);
    b.tube({{-1.8f, 3.0f, 0.0f}, {-7.0f, 3.5f, 0.0f}}, 0.45f, 8, true);   // tail boom
    b.box({-7.4f, 3.3f, -0.1f}, {-6.4f, 5.0f, 0.1f});                    // fin
    b.addMaterial(coloured("glass", rgb(150, 210, 240), 100));
    b.ellipsoid({2.2f, 3.1f, 0.0f}, {1.6f, 1.2f, 1.35f}, 12, 8);
    b.addMaterial(coloured("metal", rgb(70, 70, 80), 60));
    for (float z : {-1.4f, 1.4f}) {
        b.tube({{-2.0f, 0.2f, z}, {3.2f, 0.2f, z}, {3.8f, 0.7f, z}}, 0.14f, 6, true);   // skids
        b.tube({{-0.6f, 0.2f, z}, {-0.4f, 1.4f, z * 0.6f}}, 0.1f, 5, false);
        b.tube({{1.8f, 0.2f, z}, {1.6f, 1.4f, z * 0.6f}}, 0.1f, 5, false);
    }
    b.cylinder(0.25f, 4.2f, 5.2f, 8);   // mast
    b.push();                           // tail rotor
    b.translate(-7.0f, 4.2f, 0.3f);
    b.box({-0.15f, -1.1f, -0.04f}, {0.15f, 1.1f, 0.04f});
    b.pop();
    return b.take();
}

Mesh helicopterRotor() {
    MeshBuilder b;
    b.addMaterial(coloured("blades", rgb(50, 50, 58), 40));
    b.box({-6.0f, 0.0f, -0.35f}, {6.0f, 0.12f, 0.35f});
    b.box({-0.35f, 0.0f, -6.0f}, {0.35f, 0.12f, 6.0f});
    b.addMaterial(coloured("hub", rgb(220, 200, 60), 80));
    b.cylinder(0.5f, -0.1f, 0.3f, 10);
    return b.take();
}

// A hand upright, fingers up, the palm facing +x (left) or −x (right).
Mesh clapHand(bool left) {
    MeshBuilder b;
    b.addMaterial(lacquered("skin", "GuitarBody.bmp"));
    b.useRegion(atlasRegion(Cell::Skin));
    const float curl[5] = {0.1f, 0.1f, 0.1f, 0.1f, 0.15f};
    b.scale(0.5f);
    b.rotateY(left ? -90.0f : 90.0f);
    b.rotateX(90.0f);
    hand(b, curl, 4.0f, left);
    b.addMaterial(coloured("sleeve", rgb(60, 60, 140), 20));
    b.tube({{0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 5.5f}}, 1.05f, 10, true);
    return b.take();
}

// A starter's pistol held up on a post, the barrel along +x ending at x = 5.
Mesh pistol() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "Wood.bmp"));
    b.cylinder(0.4f, 0.0f, 3.6f, 8);
    b.push();   // grip
    b.translate(-0.6f, 4.9f, 0.0f);
    b.rotateZ(-15.0f);
    b.box({-0.6f, -1.5f, -0.45f}, {0.6f, 1.2f, 0.45f});
    b.pop();
    b.addMaterial(coloured("blued steel", rgb(45, 48, 58), 90));
    b.box({-1.2f, 5.8f, -0.5f}, {1.2f, 6.9f, 0.5f});   // frame and cylinder
    b.translated(0.1f, 6.3f, 0.0f, [&] { b.rotateZ(-90.0f); b.cylinder(0.75f, -0.9f, 0.9f, 12); });
    b.push();   // barrel
    b.translate(1.2f, 6.5f, 0.0f);
    b.rotateZ(-90.0f);
    b.cylinder(0.3f, 0.0f, 3.8f, 10);
    b.pop();
    b.tube({{-0.2f, 5.8f, 0.0f}, {0.1f, 5.1f, 0.0f}, {0.8f, 5.2f, 0.0f}, {1.0f, 5.8f, 0.0f}}, 0.07f, 5, false);   // guard
    b.box({-1.4f, 6.9f, -0.15f}, {-0.9f, 7.3f, 0.15f});   // hammer
    return b.take();
}

// A star of flame at the muzzle, pointing along +x.
Mesh pistolFlash() {
    MeshBuilder b;
    b.addMaterial(selfLit("flame", rgb(255, 210, 90)));
    for (int k = 0; k < 7; ++k) {
        b.push();
        b.rotateZ(-90.0f + 30.0f * (k - 3) * 0.8f);
        b.rotateY(51.4f * k);
        b.cone(0.35f, 0.0f, 0.0f, k == 0 ? 2.6f : 1.6f, 6);
        b.pop();
    }
    b.addMaterial(selfLit("core", rgb(255, 250, 220)));
    b.sphere(0.55f, 8, 6);
    return b.take();
}
}  // namespace

void addEffectModels(RecipeList& list) {
    list.push_back({"EffectPlinth.ms3d", plinth});
    list.push_back({"EffectShelf.ms3d", shelf});
    list.push_back({"ReverseCymbal.ms3d", cymbal});
    list.push_back({"ReverseCymbalStand.ms3d", cymbalStand});
    list.push_back({"FretNoiseNeck.ms3d", fretNeck});
    list.push_back({"FretNoiseHand.ms3d", fretHand});
    list.push_back({"BreathPipe.ms3d", breathPipe});
    list.push_back({"SeaFlat.ms3d", seaFlat});
    list.push_back({"SeaWave.ms3d", seaWave});
    list.push_back({"Bird.ms3d", bird});
    list.push_back({"BirdBeak.ms3d", birdBeak});
    list.push_back({"BirdPerch.ms3d", birdPerch});
    list.push_back({"Telephone.ms3d", telephone});
    list.push_back({"TelephoneBell.ms3d", telephoneBell});
    list.push_back({"TelephoneReceiver.ms3d", telephoneReceiver});
    list.push_back({"Helicopter.ms3d", helicopter});
    list.push_back({"HelicopterRotor.ms3d", helicopterRotor});
    list.push_back({"ClapHandLeft.ms3d", [] { return clapHand(true); }});
    list.push_back({"ClapHandRight.ms3d", [] { return clapHand(false); }});
    list.push_back({"StarterPistol.ms3d", pistol});
    list.push_back({"PistolFlash.ms3d", pistolFlash});
}

}  // namespace assetgen
