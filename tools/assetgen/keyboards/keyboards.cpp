// Piano and accordion.
//
// Piano: keys pivot about the x axis at their back end (z = 0) and reach forward to +z; a white
// key is one unit wide and centred on its cursor position. The draw starts the cursor at -26 (the
// half width) and the last key's cursor is 25, so the keys run from x = -26.5 to 25.5: the case is
// built half a key to the left, so that its cheeks frame the keyboard evenly. Everything of a piano is drawn under the case's
// first material, so case and keys share the atlas "PianoBody.bmp".
#include <algorithm>
#include <cmath>

#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"

namespace assetgen {

namespace {
// Grand piano outline seen from above, as (x, -z) points counter-clockwise: the straight bass
// side on the left, the bent side curving in from the right to the tail.
std::vector<Vec2> grandOutline() {
    std::vector<Vec2> p{{-28, 1}, {28, 1}, {28, 31}};
    for (int i = 1; i <= 14; ++i) {
        float t = float(i) / 14;
        float a = t * kPi * 0.5f;
        p.push_back({28 - 28.5f * std::sin(a), 31 + 40 * (1 - std::cos(a)) + 10 * t});
    }
    p.push_back({-6, 84});
    p.push_back({-20, 82});
    p.push_back({-28, 78});
    return p;
}

// A slab of the outline between heights y0 and y1.
void outlineSlab(MeshBuilder& b, const std::vector<Vec2>& outline, float y0, float y1) {
    b.push();
    b.rotateX(-90);  // the polygon's (x, y) become (x, -z); the extrusion runs along +y
    b.extrude(outline, y0, y1);
    b.pop();
}

Mesh pianoCase() {
    MeshBuilder b;
    b.addMaterial(lacquered("piano", "PianoBody.bmp"));
    b.push();
    b.translate(-0.5f, 0, 0);
    // Key bed and cheeks.
    b.useRegion(atlasRegion(Cell::Body));
    b.box({-28, -2.5f, -1}, {28, -0.05f, 6.8f});
    b.box({-28, -2.5f, -1}, {-26.15f, 1.8f, 6.8f});
    b.box({26.15f, -2.5f, -1}, {28, 1.8f, 6.8f});
    // Fallboard and name board behind the keys, with a gold name strip.
    b.box({-26.15f, 0, -2.4f}, {26.15f, 2.6f, -0.15f});
    b.useRegion(atlasRegion(Cell::Gold));
    b.box({-4, 1.6f, -0.16f}, {4, 2.0f, -0.1f});
    // Body: black rim, gold plate, red felt line, strings.
    b.useRegion(atlasRegion(Cell::Body));
    auto outer = grandOutline();
    outlineSlab(b, outer, -9, 0.2f);
    b.useRegion(atlasRegion(Cell::Gold));
    b.push();
    b.translate(0, 0, -2.5f);
    b.scale(0.94f, 1, 0.94f);
    outlineSlab(b, outer, 0.2f, 0.9f);
    b.pop();
    b.useRegion(atlasRegion(Cell::Steel));
    for (int i = 0; i < 24; ++i) {
        float x = -24 + 2.0f * float(i);
        float len = 70 - std::max(0.0f, float(i - 8)) * 2.6f;
        b.box({x - 0.12f, 0.9f, -4 - len}, {x + 0.12f, 1.05f, -4});
    }
    b.useRegion(atlasRegion(Cell::Felt));
    b.box({-25, 0.9f, -5}, {25, 1.3f, -3.6f});
    // Rim wall around the top.
    b.useRegion(atlasRegion(Cell::Body));
    for (size_t i = 0; i < outer.size(); ++i) {
        Vec2 a = outer[i], c = outer[(i + 1) % outer.size()];
        Vec2 d{c.x - a.x, c.y - a.y};
        float l = std::sqrt(d.x * d.x + d.y * d.y);
        if (l < 1e-3f) continue;
        Vec2 n{-d.y / l * 1.0f, d.x / l * 1.0f};  // inward for a counter-clockwise outline
        std::vector<Vec2> wall{a, {a.x + n.x, a.y + n.y}, {c.x + n.x, c.y + n.y}, c};
        // Make it counter-clockwise.
        float area = 0;
        for (size_t k = 0; k < 4; ++k) area += wall[k].x * wall[(k + 1) % 4].y - wall[(k + 1) % 4].x * wall[k].y;
        if (area < 0) wall = {wall[3], wall[2], wall[1], wall[0]};
        outlineSlab(b, wall, 0.2f, 2.8f);
    }
    // Lid, hinged along the straight left side and propped open to the right.
    b.push();
    b.translate(-28, 2.8f, 0);
    b.rotateZ(36);
    b.translate(28, 0, 0);
    outlineSlab(b, outer, 0, 0.45f);
    b.pop();
    // Prop stick.
    b.useRegion(atlasRegion(Cell::BodyDark));
    float propX = 22;
    float lidY = 2.8f + std::sin(36 * kPi / 180) * (propX + 28) - 0.3f;
    b.tube({{propX, 2.8f, -34}, {propX - 3, lidY - 2.5f, -34}}, 0.35f, 6, true);
    // Music desk.
    b.useRegion(atlasRegion(Cell::Body));
    b.push();
    b.translate(0, 2.6f, -4.2f);
    b.rotateX(-18);
    b.box({-9, 0, -0.4f}, {9, 5, 0});
    b.box({-9, 0, -0.4f}, {9, 0.6f, 1.0f});  // ledge
    b.pop();
    b.pop();
    return b.take();
}

// White key parts (front from z = 4.1 to 6.4, back from 0 to 4.1) and black key; the pressed
// variants use the shaded atlas cells.
Mesh whitePart(bool down, float z0, float z1) {
    MeshBuilder b;
    b.addMaterial(lacquered("piano", "PianoBody.bmp"));
    b.useRegion(atlasRegion(down ? Cell::IvoryDown : Cell::Ivory));
    b.box({-0.47f, 0, z0}, {0.47f, 0.62f, z1});
    return b.take();
}

Mesh blackKey(bool down) {
    MeshBuilder b;
    b.addMaterial(lacquered("piano", "PianoBody.bmp"));
    b.useRegion(atlasRegion(down ? Cell::BlackDown : Cell::Black));
    b.box({-0.26f, 0.62f, 0}, {0.26f, 1.25f, 3.7f});
    b.translated(0, 1.25f, 3.7f, [&] { b.rotateX(35); b.box({-0.26f, -0.63f, -0.6f}, {0.26f, 0, 0}); });
    return b.take();
}

Mesh pianoStand() {
    MeshBuilder b;
    b.addMaterial(lacquered("stand", "PianoBody.bmp"));
    b.useRegion(atlasRegion(Cell::Body));
    // Three legs under the front corners and the tail, with brass casters.
    const Vec2 legs[3] = {{-25.5f, -3}, {25.5f, -3}, {-6, -76}};
    for (const Vec2& l : legs) {
        b.push();
        b.translate(l.x, 0, l.y);
        b.useRegion(atlasRegion(Cell::Body));
        b.lathe({{1.1f, -30}, {1.4f, -27}, {1.6f, -12}, {2.2f, -10.5f}, {2.0f, -9}}, 10, true, true);
        b.useRegion(atlasRegion(Cell::Gold));
        b.sphere(0.9f, 8, 5);
        b.translate(0, -31, 0);
        b.sphere(1.0f, 8, 5);
        b.pop();
    }
    // Pedal lyre with three brass pedals.
    b.useRegion(atlasRegion(Cell::Body));
    b.box({-3, -29, -7}, {3, -27, -3});
    b.box({-2.6f, -27, -5.8f}, {-1.8f, -9, -5});
    b.box({1.8f, -27, -5.8f}, {2.6f, -9, -5});
    b.box({-3.2f, -10, -6}, {3.2f, -9, -4.5f});
    b.useRegion(atlasRegion(Cell::Gold));
    for (int i = 0; i < 3; ++i) {
        float x = -1.6f + 1.6f * float(i);
        b.box({x - 0.35f, -28.6f, -3}, {x + 0.35f, -28.1f, 0.5f});
    }
    // Bench.
    b.useRegion(atlasRegion(Cell::Body));
    b.box({-11, -13, 12}, {11, -11.5f, 18});
    b.useRegion(atlasRegion(Cell::Felt));
    b.box({-10.5f, -11.5f, 12.3f}, {10.5f, -10.8f, 17.7f});
    b.useRegion(atlasRegion(Cell::Body));
    for (float x : {-10.0f, 10.0f})
        for (float z : {13.0f, 17.0f}) b.box({x - 0.5f, -32, z - 0.5f}, {x + 0.5f, -13, z + 0.5f});
    return b.take();
}

// Accordion: the body halves with the player's hands, the bellows folds and the keys. The folds
// fan about the z axis at the bottom hinge; the audience looks at +z, the player's chest is at -z.
// The left hand's half lies on +x with the bass buttons and the strap the hand slips under; the
// right hand's half lies on -x with the treble keyboard on its outside at x = -3.6 (from y = 29
// down to 13), the fingers over the keys' playing ends.
Mesh accordionHalf(bool left) {
    MeshBuilder b;
    b.addMaterial(lacquered("body", "AccordionBody.bmp"));
    const float inner = left ? 0.2f : -0.2f, outer = left ? 4.8f : -3.4f;
    b.box({std::min(inner, outer), 0, -6}, {std::max(inner, outer), 31, 6});
    b.addMaterial(coloured("trim", {0.92f, 0.92f, 0.95f}, 90));
    b.box({std::min(inner, outer) - 0.1f, -0.3f, -6.3f}, {std::max(inner, outer) + 0.1f, 0.5f, 6.3f});
    b.box({std::min(inner, outer) - 0.1f, 30.6f, -6.3f}, {std::max(inner, outer) + 0.1f, 31.4f, 6.3f});
    // Thin edges round the front and back faces.
    const float x0 = std::min(inner, outer), x1 = std::max(inner, outer);
    for (float z : {-6.0f, 6.0f})
        for (float x : {x0, x1}) b.box({x - 0.12f, 0, z - 0.12f}, {x + 0.12f, 31, z + 0.12f});
    MeshMaterial skin = matte("hand", "Skin.bmp");
    if (left) {
        b.addMaterial(coloured("buttons", {0.95f, 0.93f, 0.88f}, 40));
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) {
                b.push();
                b.translate(4.8f, 8 + 3.2f * float(r), -3.6f + 2.4f * float(c));
                b.rotateZ(-90);
                b.cylinder(0.55f, 0, 0.5f, 8);
                b.pop();
            }
        b.addMaterial(coloured("strap", {0.3f, 0.18f, 0.1f}, 5));
        b.box({5.4f, 5, 2.4f}, {5.9f, 27, 4.4f});
        // The hand under the strap, back of the hand out, fingers reaching back over the buttons.
        b.addMaterial(skin);
        b.push();
        b.translate(6.6f, 17, 2.6f);
        b.rotateZ(-90);
        b.scale(1.3f);
        const float curl[5] = {0.3f, 0.55f, 0.6f, 0.6f, 0.65f};
        hand(b, curl, 7, true);
        b.pop();
        b.addMaterial(coloured("sleeve", {0.12f, 0.12f, 0.2f}, 10));
        b.tube({{6.6f, 17, 6.5f}, {6.8f, 17, 11}}, 1.5f, 10, true);
    } else {
        // The keyboard's bed and the grille of the treble register beside it.
        b.addMaterial(coloured("bed", {0.1f, 0.08f, 0.08f}, 10));
        b.box({-3.62f, 12.2f, -6.3f}, {-3.38f, 29.8f, 0.2f});
        b.addMaterial(coloured("grille", {0.82f, 0.82f, 0.88f}, 80));
        b.box({-3.55f, 1.5f, 0.6f}, {-3.38f, 29.5f, 5.4f});
        b.addMaterial(coloured("slots", {0.15f, 0.12f, 0.12f}, 0));
        for (int i = 0; i < 9; ++i) b.box({-3.58f, 3 + 3 * float(i), 1.2f}, {-3.52f, 3.6f + 3 * float(i), 4.8f});
        // The hand: palm out beyond the keys' playing ends, back of the hand outwards, fingers
        // curled in over the upper keys.
        b.addMaterial(skin);
        b.push();
        b.translate(-6.4f, 23.5f, -8.6f);
        b.rotateZ(90);
        b.rotateY(180);
        b.scale(1.3f);
        const float curl[5] = {0.2f, 0.7f, 0.75f, 0.7f, 0.65f};
        hand(b, curl, 6, false);
        b.pop();
        b.addMaterial(coloured("sleeve", {0.12f, 0.12f, 0.2f}, 10));
        b.tube({{-6.4f, 23.5f, -12.2f}, {-6.9f, 22.5f, -17}}, 1.5f, 10, true);
    }
    return b.take();
}

// One fold of the bellows: dark cloth with light edges along its open sides and top.
Mesh accordionFold() {
    MeshBuilder b;
    b.addMaterial(matte("fold", "AccordionFold.bmp"));
    b.box({-0.15f, 1, -6}, {0.15f, 30, 6});
    b.addMaterial(coloured("edge", {0.55f, 0.08f, 0.1f}, 20));
    b.box({-0.2f, 29.6f, -6.1f}, {0.2f, 30.3f, 6.1f});
    b.box({-0.2f, 1, 5.8f}, {0.2f, 30.3f, 6.15f});
    b.box({-0.2f, 1, -6.15f}, {0.2f, 30.3f, -5.8f});
    b.addMaterial(coloured("corners", {0.85f, 0.85f, 0.9f}, 80));
    for (float z : {-6.1f, 6.1f})
        for (float y : {1.0f, 29.4f}) b.box({-0.25f, y, z - 0.25f}, {0.25f, y + 1.0f, z + 0.25f});
    return b.take();
}

// Keys lie along -z from their pivot at z = 0 (the playing end at -5.4, over the body's edge)
// with their faces outwards (-x); width along y. Black keys stand out over the white keys' back
// parts.
Mesh accordionKey(int part) {
    MeshBuilder b;
    if (part == 2) {
        b.addMaterial(lacquered("key", "AccordianKeyBlack.bmp"));
        b.box({-1.25f, -0.26f, -3.3f}, {-0.6f, 0.26f, 0});
    } else {
        b.addMaterial(lacquered("key", "AccordianKey.bmp"));
        if (part == 0)
            b.box({-0.6f, -0.46f, -5.4f}, {0, 0.46f, -3.3f});  // front
        else
            b.box({-0.6f, -0.46f, -3.3f}, {0, 0.46f, 0});      // back
    }
    return b.take();
}
}  // namespace

void addPianoModels(RecipeList& list) {
    list.push_back({"PianoCase.ms3d", pianoCase});
    list.push_back({"PianoKeyBlack.ms3d", [] { return blackKey(false); }});
    list.push_back({"PianoKeyBlackDown.ms3d", [] { return blackKey(true); }});
    list.push_back({"PianoKeyWhiteFront.ms3d", [] { return whitePart(false, 4.1f, 6.4f); }});
    list.push_back({"PianoKeyWhiteBack.ms3d", [] { return whitePart(false, 0, 4.1f); }});
    list.push_back({"PianoKeyWhiteFrontDown.ms3d", [] { return whitePart(true, 4.1f, 6.4f); }});
    list.push_back({"PianoKeyWhiteBackDown.ms3d", [] { return whitePart(true, 0, 4.1f); }});
    list.push_back({"PianoStand.ms3d", pianoStand});
}

void addAccordionModels(RecipeList& list) {
    list.push_back({"AccordianKeyWhiteBack.ms3d", [] { return accordionKey(1); }});
    list.push_back({"AccordianKeyWhiteFront.ms3d", [] { return accordionKey(0); }});
    list.push_back({"AccordianKeyBlack.ms3d", [] { return accordionKey(2); }});
    list.push_back({"AccordianFold.ms3d", accordionFold});
    list.push_back({"AccordianLeftHand.ms3d", [] { return accordionHalf(true); }});
    list.push_back({"AccordianRightHand.ms3d", [] { return accordionHalf(false); }});
}

}  // namespace assetgen
