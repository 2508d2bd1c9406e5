// The bagpipe: bag, blowpipe, chanter with its finger models, three drones and the hands.
//
// Built around the bag's centre at the origin. The chanter's holes and fingers are those of the
// woodwinds (tone_holes.h): a finger model lies on its hole or hovers over it.
#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"
#include "tools/assetgen/tone_holes.h"

namespace assetgen {

namespace {
// The chanter leaves the bag's front and slants down towards the player's middle; its holes
// face out. Hole 0 (the thumb's) is behind. Its top lies inside the empty bag as the player draws
// it (centre 2 up, 0.7 as high), so that the chanter hangs from the bag at every fill.
constexpr Vec3 kChanterTop{-2.0f, 1.2f, 2.4f}, kChanterFoot{-3.8f, -12.6f, 4.4f};
Spot chanterHole(int k) {
    const float t = k == 0 ? 0.3f : 0.26f + 0.085f * float(k);
    const Vec3 axis = kChanterTop + (kChanterFoot - kChanterTop) * t;
    const Vec3 out = k == 0 ? Vec3{0.0f, -0.13f, -0.99f} : Vec3{0.0f, 0.13f, 0.99f};
    return {axis + out * 0.42f, out, 0.17f};
}

Mesh bagpipeBag() {
    MeshBuilder b;
    b.addMaterial(matte("tartan", "Tartan.bmp"));
    b.ellipsoid({0, 0, 0}, {4.2f, 3.0f, 3.4f}, 18, 12);
    b.addMaterial(coloured("fringe", {0.1f, 0.1f, 0.12f}, 10));
    b.translated(0, -2.4f, 0, [&] { b.torus(2.6f, 0.25f, 16, 4); });
    return b.take();
}

Mesh bagpipeBlowpipe() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "Grenadilla.bmp"));
    b.tube({{-1.2f, 4.2f, 1.8f}, {-2.4f, 8.0f, 1.4f}, {-3.2f, 11.0f, 0.8f}}, 0.28f, 8, true);
    b.addMaterial(coloured("ivory", {0.93f, 0.9f, 0.82f}, 40));
    b.tube({{-3.2f, 11.0f, 0.8f}, {-3.4f, 11.8f, 0.6f}}, 0.2f, 8, true);
    return b.take();
}

Mesh bagpipeChanter() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "Grenadilla.bmp"));
    const std::vector<float> radii{0.34f, 0.42f, 0.56f};
    b.tube({kChanterTop, kChanterTop + (kChanterFoot - kChanterTop) * 0.5f, kChanterFoot}, 0.4f, 12, true, &radii);
    b.addMaterial(coloured("ivory", {0.93f, 0.9f, 0.82f}, 40));
    b.tube({kChanterFoot, kChanterFoot + (kChanterFoot - kChanterTop) * 0.06f}, 0.6f, 12, true);
    b.addMaterial(coloured("hole", {0.02f, 0.02f, 0.02f}, 0));
    for (int k = 0; k < 8; ++k) holeMark(b, chanterHole(k));
    return b.take();
}

// A drone: three joints of wood with ivory mounts, rising along +y from its root; the bass drone
// (0) is the longest.
Mesh bagpipeDrone(int d) {
    MeshBuilder b;
    const float top = d == 0 ? 30.0f : 21.0f;
    b.addMaterial(lacquered("wood", "Grenadilla.bmp"));
    b.lathe({{0.32f, 0}, {0.32f, top * 0.45f}, {0.42f, top * 0.47f}, {0.36f, top * 0.8f}, {0.58f, top * 0.92f},
             {0.75f, top}},
            10, true, false);
    b.addMaterial(coloured("ivory", {0.93f, 0.9f, 0.82f}, 40));
    for (float f : {0.45f, 0.78f}) b.translated(0, top * f, 0, [&] { b.torus(0.42f, 0.12f, 10, 4); });
    b.translated(0, top, 0, [&] { b.torus(0.74f, 0.12f, 12, 4); });
    // Cords tying the drones together hang from the tenor drones' middle.
    b.addMaterial(coloured("cord", {0.6f, 0.1f, 0.12f}, 10));
    b.tube({{0, top * 0.6f, 0}, {0.6f, top * 0.5f, 0.4f}, {1.0f, top * 0.35f, 0.6f}}, 0.07f, 4, true);
    return b.take();
}

Mesh bagpipeHands() {
    MeshBuilder b;
    b.addMaterial(matte("skin", "Skin.bmp"));
    // The hands hold the chanter from behind it, the upper (left) one above.
    for (int hand = 0; hand < 2; ++hand) {
        const float t = hand == 0 ? 0.42f : 0.78f;
        const Vec3 c = kChanterTop + (kChanterFoot - kChanterTop) * t + Vec3{0, 0, -1.4f};
        b.ellipsoid(c + Vec3{hand == 0 ? 1.3f : -1.3f, 0, 0}, {0.8f, 1.4f, 1.1f}, 12, 8);
        const std::vector<float> arm{0.7f, 0.85f};
        const float side = hand == 0 ? 1.0f : -1.0f;
        b.tube({c + Vec3{side * 1.6f, -0.6f, -0.6f}, c + Vec3{side * 4.0f, -3.0f, -4.5f}}, 0.75f, 10, true, &arm);
    }
    return b.take();
}

Mesh bagpipeFinger(int k, bool down) {
    const Spot s = chanterHole(k);
    if (k == 0) return fingerModel(s, s.at + Vec3{1.2f, -1.0f, -1.2f}, 0.3f, down);
    const float side = k <= 3 ? 1.0f : -1.0f;
    return fingerModel(s, s.at + Vec3{side * 1.5f, 0.2f, -1.0f}, 0.27f, down);
}

}  // namespace

void addBagpipeModels(RecipeList& list) {
    list.push_back({"BagpipeBag.ms3d", bagpipeBag});
    list.push_back({"BagpipeBlowpipe.ms3d", bagpipeBlowpipe});
    list.push_back({"BagpipeChanter.ms3d", bagpipeChanter});
    list.push_back({"BagpipeHands.ms3d", bagpipeHands});
    addNumbered(list, "BagpipeDrone", 3, bagpipeDrone);
    addKeyPairs(list, "BagpipeFinger", 8, bagpipeFinger);
}

}  // namespace assetgen
