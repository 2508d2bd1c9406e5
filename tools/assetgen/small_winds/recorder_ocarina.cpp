// Recorder and ocarina with their hand poses.
//
// Recorder: foot at y = -10.5 (where its puffs leave), holes on +z; the left and right hand
// models show each fingering. Ocarina: an egg along x with its holes on top.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"

namespace assetgen {

namespace {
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

void addRecorderModels(RecipeList& list) {
    list.push_back({"Recorder.ms3d", recorder});
    addNumbered(list, "RecorderHandLeft", 13, [](int i) { return recorderHandModel(true, i); });
    addNumbered(list, "RecorderHandRight", 11, [](int i) { return recorderHandModel(false, i); });
}

void addOcarinaModels(RecipeList& list) {
    list.push_back({"Ocarina.ms3d", ocarina});
    addNumbered(list, "OcarinaHand", 12, ocarinaHand);
}

}  // namespace assetgen
