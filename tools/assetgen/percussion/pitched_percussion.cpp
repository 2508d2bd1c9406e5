// Mallet instruments and the music box.
//
// Mallets: a white bar is 2 units wide, its top at y = 0.77, its strike point z = 6.25; black
// bars stand 2 higher and reach back from the draw's z = 2; the mallet head hangs 8.75 in front
// of its pivot so that it lands on the strike point.
#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"

namespace assetgen {

namespace {
Mesh barModel(bool black, bool down) {
    MeshBuilder b;
    b.addMaterial(lacquered("bar", "XylophoneBar.bmp"));
    b.useRegion(atlasRegion(down ? Cell::BodyDark : Cell::Body));
    float y0 = black ? 2.0f : 0.0f;
    if (black)
        b.box({-0.85f, y0, -13}, {0.85f, y0 + 0.77f, 0.5f});
    else
        b.box({-0.9f, y0, -0.5f}, {0.9f, y0 + 0.77f, 13});
    // Cord holes as dark dots near both ends.
    b.useRegion(atlasRegion(Cell::Shadow));
    float za = black ? -11.5f : 1, zb = black ? -1 : 11.5f;
    for (float z : {za, zb}) b.box({-0.2f, y0 + 0.77f, z - 0.2f}, {0.2f, y0 + 0.79f, z + 0.2f});
    return b.take();
}

Mesh malletModel() {
    MeshBuilder b;
    b.addMaterial(lacquered("mallet", "XylophoneBar.bmp"));
    b.useRegion(atlasRegion(Cell::Felt));
    // A round yarn head whose lowest point (y = -0.96) meets the bar top when the draw lowers
    // the pivot to its strike height.
    b.ellipsoid({0, 0.04f, -8.75f}, {1.0f, 1.0f, 1.0f}, 12, 7);
    b.useRegion(atlasRegion(Cell::BodyDark));
    b.tube({{0, 0.04f, -7.8f}, {0, 0.4f, 5}}, 0.22f, 6, true);
    return b.take();
}

Mesh hitShadowModel() {
    MeshBuilder b;
    b.addMaterial(lacquered("hit", "XylophoneBar.bmp"));
    b.useRegion(atlasRegion(Cell::Shadow));
    b.translated(0, 0.02f, 0, [&] { b.cylinder(0.9f, 0, 0.01f, 12, true); });
    return b.take();
}

Mesh xylophoneCase() {
    MeshBuilder b;
    b.addMaterial(lacquered("frame", "DarkWood.bmp"));
    // Rails under the white bars' ends and under the black bars, joined by end boards.
    b.box({-54, -1.6f, 0}, {54, 0, 2});
    b.box({-54, -1.6f, 10.5f}, {54, 0, 12.5f});
    b.box({-54, 0.4f, -12}, {54, 2, -10});
    b.box({-54, 0.4f, -2.5f}, {54, 2, -0.5f});
    b.box({-56, -3, -13}, {-54, 2.2f, 14});
    b.box({54, -3, -13}, {56, 2.2f, 14});
    b.addMaterial(coloured("cord", {0.85f, 0.1f, 0.1f}, 5));
    for (float z : {1.0f, 11.5f}) b.box({-54, 0, z - 0.12f}, {54, 0.15f, z + 0.12f});
    for (float z : {-11.0f, -1.5f}) b.box({-54, 2, z - 0.12f}, {54, 2.15f, z + 0.12f});
    // Resonator tubes, long at the bass end.
    b.addMaterial(shiny("tubes", "Brass.bmp"));
    for (int i = 0; i < 26; ++i) {
        float x = -51 + 4.0f * float(i);
        float len = 12 - 9 * float(i) / 25;
        b.translated(x, -1.6f, 6, [&] { b.cylinder(0.8f, -len, 0, 8, true); });
    }
    return b.take();
}

Mesh xylophoneLegs() {
    MeshBuilder b;
    b.addMaterial(coloured("legs", {0.55f, 0.55f, 0.6f}, 80));
    for (float x : {-50.0f, 50.0f}) {
        for (float z : {-10.0f, 11.0f}) {
            b.tube({{x, -2, z}, {x, -33.8f, z}}, 0.9f, 8, true);
            b.translated(x, -33.8f, z, [&] { b.sphere(1.2f, 8, 5); });
        }
        b.tube({{x, -20, -10}, {x, -20, 11}}, 0.6f, 6, true);
    }
    b.tube({{-50, -24, 0.5f}, {50, -24, 0.5f}}, 0.7f, 8, true);
    return b.take();
}

// Music box: a pinned cylinder about the x axis (radius 5), a comb of teeth at y = 7 reaching
// back to -z from their root at z = 0, inside a wooden case.
Mesh musicBoxSpindle() {
    MeshBuilder b;
    b.addMaterial(shiny("cylinder", "Brass.bmp"));
    b.push();
    b.rotateZ(90);
    b.cylinder(5, -6.5f, 6.5f, 20, true);
    b.cylinder(0.8f, -8.5f, 8.5f, 8, true);
    b.pop();
    return b.take();
}

Mesh musicBoxPoint() {
    MeshBuilder b;
    b.addMaterial(shiny("pin", "Chrome.bmp"));
    b.cone(0.22f, 0.12f, 4.9f, 6.9f, 6, true);
    return b.take();
}

Mesh musicBoxKey() {
    MeshBuilder b;
    b.addMaterial(shiny("tooth", "Silver.bmp"));
    b.box({-0.4f, -0.15f, -6.2f}, {0.4f, 0.15f, 0.5f});
    return b.take();
}

Mesh musicBoxTopBlade() {
    MeshBuilder b;
    b.addMaterial(shiny("comb", "Silver.bmp"));
    b.box({-7, 6.6f, 0.3f}, {7, 8.4f, 3.5f});
    b.addMaterial(shiny("screws", "Brass.bmp"));
    for (float x : {-5.0f, 0.0f, 5.0f}) b.translated(x, 8.4f, 1.9f, [&] { b.cylinder(0.5f, 0, 0.3f, 8); });
    return b.take();
}

Mesh musicBoxCase() {
    MeshBuilder b;
    b.addMaterial(lacquered("case", "RedWood.bmp"));
    b.box({-10, -6.5f, -9}, {10, -5.5f, 9});       // floor
    b.box({-10, -5.5f, -9}, {-9, 4, 9});           // sides, up to the comb bed
    b.box({9, -5.5f, -9}, {10, 4, 9});
    b.box({-9, -5.5f, -9}, {9, 2.5f, -8});         // back and front, low enough to show the cylinder
    b.box({-9, -5.5f, 8}, {9, 2.5f, 9});
    b.box({-9, 4, 3.5f}, {9, 5, 9});               // comb bed
    // Moulded plinth and four bun feet.
    b.addMaterial(lacquered("plinth", "DarkWood.bmp"));
    b.box({-10.8f, -7.6f, -9.8f}, {10.8f, -6.5f, 9.8f});
    for (float x : {-9.2f, 9.2f})
        for (float z : {-8.2f, 8.2f}) b.ellipsoid({x, -7.6f, z}, {1.1f, 0.4f, 1.1f}, 10, 5);
    // Light inlay bands round the sides and the front.
    b.addMaterial(lacquered("inlay", "LightWood.bmp"));
    b.box({-9.2f, -3.2f, 9}, {9.2f, -2.2f, 9.15f});
    b.box({-10.15f, -3.2f, -8.5f}, {-10, -2.2f, 8.5f});
    b.box({10, -3.2f, -8.5f}, {10.15f, -2.2f, 8.5f});
    // Felt under the mechanism.
    b.addMaterial(coloured("felt", {0.45f, 0.08f, 0.1f}, 2));
    b.box({-9, -5.5f, -8}, {9, -5.3f, 8});
    // The lid, hinged along the back edge and opened past upright: a framed panel lined with
    // velvet, a brass rim round the lining and a small brass plate.
    b.push();
    b.translate(0, 4, -9);
    b.rotateX(-102);
    b.addMaterial(lacquered("lid", "RedWood.bmp"));
    b.box({-10.2f, -1.2f, 0}, {10.2f, 0, 18.2f});
    b.box({-10.2f, -2.2f, 0}, {-9.2f, -1.2f, 18.2f});  // raised frame round the inside
    b.box({9.2f, -2.2f, 0}, {10.2f, -1.2f, 18.2f});
    b.box({-9.2f, -2.2f, 0}, {9.2f, -1.2f, 1});
    b.box({-9.2f, -2.2f, 17.2f}, {9.2f, -1.2f, 18.2f});
    b.addMaterial(coloured("lining", {0.55f, 0.1f, 0.14f}, 4));
    b.box({-9.2f, -1.5f, 1}, {9.2f, -1.2f, 17.2f});
    b.addMaterial(shiny("lidTrim", "Brass.bmp"));
    b.box({-8.4f, -1.7f, 1.8f}, {8.4f, -1.5f, 2.2f});
    b.box({-8.4f, -1.7f, 16}, {8.4f, -1.5f, 16.4f});
    b.box({-8.4f, -1.7f, 1.8f}, {-8, -1.5f, 16.4f});
    b.box({8, -1.7f, 1.8f}, {8.4f, -1.5f, 16.4f});
    b.ellipsoid({0, -1.6f, 9.1f}, {3, 0.15f, 2.2f}, 16, 3);   // an oval plate on the lining
    // Hinges at the back edge and a clasp at the front of the lid.
    for (float x : {-6.0f, 6.0f}) b.box({x - 1.2f, -0.3f, -0.2f}, {x + 1.2f, 0.6f, 0.6f});
    b.box({-0.8f, -1.2f, 18.2f}, {0.8f, -0.2f, 18.5f});
    b.pop();
    // Keyhole plate on the front, brass corners.
    b.addMaterial(shiny("winder", "Brass.bmp"));
    b.box({-1.2f, -1.6f, 9}, {1.2f, 1.0f, 9.2f});
    for (float x : {-10.05f, 9.55f})
        for (float z : {-9.05f, 8.55f}) b.box({x, -6.5f, z}, {x + 0.5f, 4.1f, z + 0.5f});
    // The winding key on the right side.
    b.push();
    b.translate(10, 0, 0);
    b.rotateZ(-90);
    b.cylinder(0.5f, 0, 2.5f, 8);
    b.translate(0, 2.5f, 0);
    b.box({-1.8f, 0, -0.3f}, {1.8f, 0.6f, 0.3f});
    b.pop();
    return b.take();
}
}  // namespace

void addMalletModels(RecipeList& list) {
    list.push_back({"XylophoneMalletWhite.ms3d", malletModel});
    list.push_back({"MalletHitShadow.ms3d", hitShadowModel});
    list.push_back({"XylophoneLegs.ms3d", xylophoneLegs});
    list.push_back({"XylophoneCase.ms3d", xylophoneCase});
    list.push_back({"XylophoneWhiteBar.ms3d", [] { return barModel(false, false); }});
    list.push_back({"XylophoneWhiteBarDown.ms3d", [] { return barModel(false, true); }});
    list.push_back({"XylophoneBlackBar.ms3d", [] { return barModel(true, false); }});
    list.push_back({"XylophoneBlackBarDown.ms3d", [] { return barModel(true, true); }});
}

void addMusicBoxModels(RecipeList& list) {
    list.push_back({"MusicBoxSpindle.ms3d", musicBoxSpindle});
    list.push_back({"MusicBoxPoint.ms3d", musicBoxPoint});
    list.push_back({"MusicBoxKey.ms3d", musicBoxKey});
    list.push_back({"MusicBoxTopBlade.ms3d", musicBoxTopBlade});
    list.push_back({"MusicBoxCase.ms3d", musicBoxCase});
}

}  // namespace assetgen
