// Stage floor, backdrop, song fill bar and the floor shadows.
//
// The backdrop and the fill bar are drawn with the identity model-view matrix, so they are built
// in eye coordinates: the backdrop far away (z = -1000) filling the view, the bar at z = -250
// near the top edge, starting at x = 0 so that the draw's move to -122.087 and its scaling by the
// song's progress grow it from the left end. Shadows lie just above the floor (y = 0.1) of the
// frame their instrument is drawn in.
#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"

namespace assetgen {

namespace {
Mesh stage() {
    MeshBuilder b;
    b.addMaterial(matte("planks", "StageFloor.bmp"));
    b.useRegion({0, 0, 6, 6});  // the plank picture repeats six times across the floor
    b.lathe({{175, -0.5f}, {175, 0}}, 64, false, true);
    b.useRegion({});
    b.addMaterial(lacquered("apron", "DarkWood.bmp"));
    b.lathe({{172, -6}, {176, -0.5f}}, 64, false, false);
    b.addMaterial(coloured("edge", {0.85f, 0.65f, 0.25f}, 60));
    b.torus(175.5f, 0.45f, 64, 4);
    return b.take();
}

Mesh screenGradient() {
    MeshBuilder b;
    b.addMaterial(glowing("backdrop", "ScreenGradient.bmp"));
    b.quad({-2500, -1000, -1000}, {2500, -1000, -1000}, {2500, 1000, -1000}, {-2500, 1000, -1000});
    return b.take();
}

constexpr float kBarLength = 2 * 122.087f;
constexpr float kBarY0 = 93, kBarY1 = 96.5f, kBarZ = -250;

Mesh fillBarBox() {
    MeshBuilder b;
    b.addMaterial(coloured("trough", {0.05f, 0.04f, 0.06f}, 0));
    b.quad({-123.5f, kBarY0 - 1.3f, kBarZ - 0.4f}, {123.5f, kBarY0 - 1.3f, kBarZ - 0.4f}, {123.5f, kBarY1 + 1.3f, kBarZ - 0.4f},
           {-123.5f, kBarY1 + 1.3f, kBarZ - 0.4f});
    MeshMaterial frame = glowing("frame", "");
    frame.emissive[0] = 0.75f;
    frame.emissive[1] = 0.62f;
    frame.emissive[2] = 0.4f;
    b.addMaterial(frame);
    const float z = kBarZ - 0.2f;
    b.box({-123.5f, kBarY0 - 1.3f, z}, {123.5f, kBarY0 - 0.9f, z + 0.1f});
    b.box({-123.5f, kBarY1 + 0.9f, z}, {123.5f, kBarY1 + 1.3f, z + 0.1f});
    b.box({-123.5f, kBarY0 - 1.3f, z}, {-123.1f, kBarY1 + 1.3f, z + 0.1f});
    b.box({123.1f, kBarY0 - 1.3f, z}, {123.5f, kBarY1 + 1.3f, z + 0.1f});
    return b.take();
}

Mesh fillBar() {
    MeshBuilder b;
    b.addMaterial(glowing("bar", "SongFillbar.bmp"));
    b.quad({0, kBarY0, kBarZ}, {kBarLength, kBarY0, kBarZ}, {kBarLength, kBarY1, kBarZ}, {0, kBarY1, kBarZ});
    return b.take();
}

Mesh shadow(float x0, float z0, float x1, float z1) {
    MeshBuilder b;
    shadowQuad(b, x0, z0, x1, z1);
    return b.take();
}
}  // namespace

void addStageModels(RecipeList& list) {
    list.push_back({"ScreenGradient.ms3d", screenGradient});
    list.push_back({"SongFillbarBox.ms3d", fillBarBox});
    list.push_back({"SongFillbar.ms3d", fillBar});
    list.push_back({"PianoShadow.ms3d", [] { return shadow(-34, -92, 34, 6); }});
    list.push_back({"XylophoneShadow.ms3d", [] { return shadow(-62, -22, 62, 20); }});
    list.push_back({"BassShadow.ms3d", [] { return shadow(-18, -7, 18, 7); }});
    list.push_back({"GuitarShadow.ms3d", [] { return shadow(-17, -6.5f, 17, 6.5f); }});
    list.push_back({"DrumShadow.ms3d", [] { return shadow(-44, -26, 44, 40); }});
    list.push_back({"HarpShadow.ms3d", [] { return shadow(-8, -46, 8, 9); }});
    list.push_back({"Stage.ms3d", stage});
}

}  // namespace assetgen
