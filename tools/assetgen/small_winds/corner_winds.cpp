// The corner winds: whistle, pan pipe, harmonica, blown bottle and the steam puff they blow.
#include <cmath>

#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"

namespace assetgen {

namespace {
Mesh whistle() {
    MeshBuilder b;
    b.addMaterial(shiny("whistle", "Chrome.bmp"));
    b.cylinder(0.35f, 0, 1.2f, 8, true);
    b.lathe({{0.75f, 1.2f}, {0.75f, 1.45f}}, 12, true, false);
    b.lathe({{0.75f, 1.75f}, {0.75f, 3.4f}, {0.5f, 3.9f}, {0, 4.1f}}, 12, true, false);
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
}  // namespace

void addWhistleModels(RecipeList& list) { list.push_back({"Whistle.ms3d", whistle}); }

void addCornerWindModels(RecipeList& list) {
    list.push_back({"PanPipe.ms3d", panPipe});
    list.push_back({"Harmonica.ms3d", harmonica});
    list.push_back({"PopBottle.ms3d", popBottle});
    list.push_back({"PopBottleMiddle.ms3d", [] { return popBottleBand(false); }});
    list.push_back({"PopBottlePop.ms3d", [] { return popBottleBand(true); }});
    list.push_back({"PopBottleLabel.ms3d", popBottleLabel});
    list.push_back({"SteamCloud.ms3d", steamCloud});
}

}  // namespace assetgen
