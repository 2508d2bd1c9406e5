// Sitar, banjo and shamisen. As on the guitar, the strings lie in the plane z = 0 with the front
// (+z) to the audience, the nut above and the bridge below, and the player draws the guitar's
// string and finger models over them, scaled to each instrument's string length, under the
// body's first material: so each body's atlas has the guitar's cell layout.
//   sitar: 60 units of string, nut at y 34, bridge at y −26;
//   banjo: 36 units, nut at y 18, bridge at y −18 (the short string's nut at the 5th fret);
//   shamisen: 40 units, nut at y 26, bridge at y −14; its plectrum's origin is the grip, the
//   blade rising along +y to its striking edge at y 9.
#include <cmath>
#include <vector>

#include "player/instruments/world/world_strings.h"
#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"

namespace assetgen {

namespace {
Rgb rgb255f(int r, int g, int b) { return Rgb{r / 255.0f, g / 255.0f, b / 255.0f}; }

// The y of fret n on a string from nutY of the given length.
float fretY(float nutY, float length, int n) { return nutY - length * (1.0f - std::pow(2.0f, -float(n) / 12.0f)); }

// A peg turned out sideways from the head at (x, y, z), dir −1 to the left, +1 to the right.
void sidePeg(MeshBuilder& b, float x, float y, float z, float dir, float length) {
    b.tube({{x, y, z}, {x + dir * length, y, z}}, 0.22f, 8, true);
    b.translated(x + dir * (length + 0.4f), y, z, [&] { b.ellipsoid({0, 0, 0}, {0.5f, 0.65f, 0.3f}, 8, 5); });
}

// A neck box from y0 to y1, half widths w0 (at y0) and w1, between depths zBack and zFront.
void neckBox(MeshBuilder& b, float y0, float y1, float w0, float w1, float zBack, float zFront) {
    Vec3 bottom[4] = {{-w0, y0, zBack}, {w0, y0, zBack}, {w1, y1, zBack}, {-w1, y1, zBack}};
    Vec3 top[4] = {{-w0, y0, zFront}, {w0, y0, zFront}, {w1, y1, zFront}, {-w1, y1, zFront}};
    hexahedron(b, bottom, top);
}

Mesh sitar() {
    MeshBuilder b;
    b.addMaterial(lacquered("body", "SitarBody.bmp"));
    // The gourd behind a flat soundboard, with an ivory rosette and rim.
    b.useRegion(atlasRegion(Cell::Body));
    b.ellipsoid({0.0f, -23.0f, -8.6f}, {11.0f, 12.5f, 7.2f}, 28, 16);
    b.useRegion(atlasRegion(Cell::BodyDark));
    std::vector<Vec2> board;
    for (int k = 0; k < 36; ++k) {
        const float a = 2.0f * kPi * float(k) / 36.0f;
        board.push_back({9.6f * std::cos(a), -23.0f + 11.0f * std::sin(a)});
    }
    b.extrude(board, -2.0f, -1.5f);
    b.useRegion(atlasRegion(Cell::Ivory));
    for (float r : {5.0f, 8.8f}) {
        b.push();
        b.translate(0.0f, -23.0f, -1.5f);
        b.rotateX(90.0f);
        b.scale(1.0f, 1.0f, 11.0f / 9.6f);
        b.torus(r, 0.12f, 32, 4);
        b.pop();
    }
    // The long hollow neck and its fingerboard.
    b.useRegion(atlasRegion(Cell::BodyDark));
    neckBox(b, -14.0f, 38.5f, 2.1f, 1.8f, -3.4f, -1.6f);
    b.useRegion(atlasRegion(Cell::Body));
    neckBox(b, -14.0f, 38.5f, 2.0f, 1.7f, -1.6f, -1.3f);
    b.useRegion(atlasRegion(Cell::Ivory));
    for (float x : {-1.95f, 1.95f}) b.box({x - 0.08f, -14.0f, -1.6f}, {x + 0.08f, 38.5f, -1.2f});   // inlay edges
    // Curved raised frets: metal arches over the board, the strings running over their tops.
    b.useRegion(atlasRegion(Cell::Steel));
    for (int n = 1; n <= 19; ++n) {
        const float y = fretY(34.0f, 60.0f, n);
        std::vector<Vec3> arch;
        for (int k = 0; k <= 8; ++k) {
            const float x = -1.8f + 3.6f * float(k) / 8.0f;
            arch.push_back({x, y, -1.3f + 1.05f * (1.0f - (x / 1.8f) * (x / 1.8f))});
        }
        b.tube(arch, 0.07f, 5, true);
    }
    // Nut and the broad bone bridge.
    b.useRegion(atlasRegion(Cell::Ivory));
    b.box({-1.8f, 33.8f, -1.3f}, {1.8f, 34.3f, -0.05f});
    b.box({-2.6f, -26.5f, -1.5f}, {2.6f, -25.6f, -0.05f});
    b.box({-2.0f, -34.5f, -2.0f}, {2.0f, -33.5f, -0.5f});   // tail button
    // The head: a pegbox with seven pegs and a small gourd behind it.
    b.useRegion(atlasRegion(Cell::BodyDark));
    neckBox(b, 38.5f, 47.0f, 1.8f, 1.5f, -3.4f, -1.3f);
    b.useRegion(atlasRegion(Cell::Body));
    b.ellipsoid({0.0f, 44.0f, -6.5f}, {4.2f, 4.4f, 3.6f}, 16, 10);
    b.useRegion(atlasRegion(Cell::Ivory));
    for (int k = 0; k < 7; ++k) {
        const float dir = k % 2 == 0 ? -1.0f : 1.0f;
        sidePeg(b, dir * 1.8f, 39.5f + 1.1f * float(k), -2.3f, dir, 1.4f);
    }
    // The sympathetic strings' little pegs along the neck's right side.
    for (int k = 0; k < 11; ++k) {
        b.translated(2.1f, 1.0f + 1.6f * float(k), -2.4f, [&] { b.rotateZ(-90.0f); b.cylinder(0.14f, 0.0f, 1.0f, 6); });
    }
    return b.take();
}

Mesh banjo() {
    MeshBuilder b;
    b.addMaterial(lacquered("body", "BanjoBody.bmp"));
    const float potY = -10.5f;
    // The pot: a wooden rim, chrome brackets and hoop, and the white drum head.
    b.useRegion(atlasRegion(Cell::Body));
    b.push();
    b.translate(0.0f, potY, -0.9f);
    b.rotateX(-90.0f);
    b.lathe({{8.3f, 0.0f}, {9.0f, 0.0f}, {9.0f, 3.4f}, {8.3f, 3.4f}}, 40, false, false);
    b.pop();
    b.useRegion(atlasRegion(Cell::BodyDark));   // the resonator behind
    b.push();
    b.translate(0.0f, potY, -4.3f);
    b.rotateX(-90.0f);
    b.lathe({{9.6f, 0.0f}, {9.8f, 0.8f}, {8.8f, 1.6f}, {0.0f, 1.9f}}, 40, false, true);
    b.pop();
    b.useRegion(atlasRegion(Cell::White));
    b.translated(0.0f, potY, -0.9f, [&] { b.rotateX(90.0f); b.cylinder(8.4f, -0.05f, 0.0f, 40, true); });
    b.useRegion(atlasRegion(Cell::Chrome));
    b.translated(0.0f, potY, -0.85f, [&] { b.rotateX(90.0f); b.torus(8.65f, 0.28f, 40, 6); });
    for (int k = 0; k < 20; ++k) {   // brackets round the rim
        const float a = 2.0f * kPi * float(k) / 20.0f;
        b.push();
        b.translate(9.1f * std::cos(a), potY + 9.1f * std::sin(a), -2.2f);
        b.rotateZ(a * 180.0f / kPi);
        b.box({-0.15f, -0.22f, -1.2f}, {0.35f, 0.22f, 1.2f});
        b.pop();
    }
    // Tailpiece from the rim to near the bridge.
    const Vec3 tailBottom[4] = {{-0.9f, -19.6f, -0.7f}, {0.9f, -19.6f, -0.7f}, {0.5f, -15.5f, -0.5f}, {-0.5f, -15.5f, -0.5f}};
    const Vec3 tailTop[4] = {{-0.9f, -19.6f, -0.4f}, {0.9f, -19.6f, -0.4f}, {0.5f, -15.5f, -0.2f}, {-0.5f, -15.5f, -0.2f}};
    hexahedron(b, tailBottom, tailTop);
    // The bridge on the head.
    b.useRegion(atlasRegion(Cell::Ivory));
    b.box({-1.8f, -18.3f, -0.9f}, {1.8f, -17.8f, -0.05f});
    // Neck, fingerboard, frets and the dot inlays. The fingerboard runs on over the drum head, on
    // a thin extension of the neck, to below its last fret.
    const float boardEnd = fretY(18.0f, 36.0f, kBanjoFrets) - 0.6f;
    b.useRegion(atlasRegion(Cell::BodyDark));
    neckBox(b, -2.0f, 18.3f, 1.45f, 1.15f, -2.2f, -0.6f);
    neckBox(b, boardEnd, -2.0f, 1.5f, 1.45f, -0.85f, -0.6f);
    b.useRegion(atlasRegion(Cell::Black));
    neckBox(b, boardEnd, 18.3f, 1.5f, 1.1f, -0.6f, -0.35f);
    for (int n = 1; n <= kBanjoFrets; ++n) {
        const float y = fretY(18.0f, 36.0f, n);
        b.useRegion(atlasRegion(Cell::Steel));
        b.box({-1.4f, y - 0.05f, -0.35f}, {1.4f, y + 0.05f, -0.22f});
        if (n == 3 || n == 5 || n == 7 || n == 10 || n == 12 || n == 15 || n == 17 || n == 19) {
            b.useRegion(atlasRegion(Cell::Ivory));
            b.translated(0.0f, y + 0.5f, -0.35f, [&] { b.rotateX(90.0f); b.cylinder(0.18f, 0.0f, 0.02f, 8); });
        }
    }
    // The fifth string's peg at the 5th fret, on the low side.
    b.useRegion(atlasRegion(Cell::Ivory));
    sidePeg(b, -1.3f, fretY(18.0f, 36.0f, 5), -0.9f, -1.0f, 0.8f);
    b.box({-1.15f, fretY(18.0f, 36.0f, 5) - 0.15f, -0.35f}, {-0.85f, fretY(18.0f, 36.0f, 5) + 0.15f, -0.1f});
    // Nut and the headstock with four pegs.
    b.box({-1.1f, 17.9f, -0.6f}, {1.1f, 18.3f, -0.05f});
    b.useRegion(atlasRegion(Cell::BodyDark));
    b.push();
    b.translate(0.0f, 18.3f, -0.6f);
    b.rotateX(-10.0f);
    const Vec3 headBottom[4] = {{-1.15f, 0.0f, -0.6f}, {1.15f, 0.0f, -0.6f}, {2.0f, 6.5f, -0.6f}, {-2.0f, 6.5f, -0.6f}};
    const Vec3 headTop[4] = {{-1.15f, 0.0f, 0.0f}, {1.15f, 0.0f, 0.0f}, {2.0f, 6.5f, 0.0f}, {-2.0f, 6.5f, 0.0f}};
    hexahedron(b, headBottom, headTop);
    b.useRegion(atlasRegion(Cell::Chrome));
    for (int k = 0; k < 4; ++k) {
        const float dir = k % 2 == 0 ? -1.0f : 1.0f;
        sidePeg(b, dir * 1.6f, 2.0f + 2.8f * float(k / 2), -0.3f, dir, 0.9f);
    }
    b.pop();
    return b.take();
}

Mesh shamisen() {
    MeshBuilder b;
    b.addMaterial(lacquered("body", "ShamisenBody.bmp"));
    // The square body: wooden frame, a skin on its face and a coloured guard on the skin.
    b.useRegion(atlasRegion(Cell::Body));
    std::vector<Vec2> frame;
    const Vec2 corners[4] = {{5.0f, -19.5f}, {5.0f, -7.0f}, {-5.0f, -7.0f}, {-5.0f, -19.5f}};
    for (int c = 0; c < 4; ++c) {   // slightly bulging sides
        const Vec2 a = corners[(c + 3) % 4], d = corners[c];
        for (int k = 0; k < 6; ++k) {
            const float t = float(k) / 6.0f, bulge = 0.45f * std::sin(kPi * t);
            const Vec2 p{a.x + (d.x - a.x) * t, a.y + (d.y - a.y) * t};
            const float nx = (d.y - a.y), ny = -(d.x - a.x), len = std::sqrt(nx * nx + ny * ny);
            frame.push_back({p.x + bulge * nx / len, p.y + bulge * ny / len});
        }
    }
    b.extrude(frame, -4.2f, -1.0f);
    b.useRegion(atlasRegion(Cell::Ivory));
    b.push();
    b.scale(0.94f, 1.0f, 1.0f);
    b.translate(0.0f, 0.0f, 0.0f);
    std::vector<Vec2> skin;
    for (const Vec2& p : frame) skin.push_back({p.x * 0.97f, -13.25f + (p.y + 13.25f) * 0.97f});
    b.extrude(skin, -1.0f, -0.9f);
    b.pop();
    b.useRegion(atlasRegion(Cell::Felt));
    b.box({2.6f, -12.5f, -0.9f}, {4.6f, -8.0f, -0.86f});   // the guard where the plectrum strikes
    // The thin neck running through the body, the tail cord and the bridge.
    b.useRegion(atlasRegion(Cell::BodyDark));
    neckBox(b, -7.0f, 27.0f, 0.8f, 0.7f, -2.2f, -0.4f);
    b.box({-0.5f, -21.0f, -3.0f}, {0.5f, -19.5f, -2.0f});
    b.useRegion(atlasRegion(Cell::Felt));
    b.box({-0.7f, -19.6f, -1.0f}, {0.7f, -18.8f, -0.6f});
    b.useRegion(atlasRegion(Cell::Ivory));
    b.box({-1.0f, -14.3f, -0.9f}, {1.0f, -13.8f, -0.05f});
    b.box({-0.7f, 25.9f, -0.4f}, {0.7f, 26.2f, -0.05f});
    // The pegbox bent back, three pegs and the curled top.
    b.useRegion(atlasRegion(Cell::BodyDark));
    b.push();
    b.translate(0.0f, 27.0f, -1.2f);
    b.rotateX(-18.0f);
    b.box({-0.75f, 0.0f, -0.9f}, {0.75f, 6.5f, 0.8f});
    b.translated(0.0f, 6.5f, 0.0f, [&] { b.rotateX(-30.0f); b.box({-0.85f, 0.0f, -1.0f}, {0.85f, 2.2f, 0.6f}); });
    b.useRegion(atlasRegion(Cell::Ivory));
    sidePeg(b, -0.75f, 1.5f, 0.0f, -1.0f, 1.6f);
    sidePeg(b, 0.75f, 3.0f, 0.0f, 1.0f, 1.6f);
    sidePeg(b, -0.75f, 4.5f, 0.0f, -1.0f, 1.6f);
    b.pop();
    return b.take();
}

// The large plectrum: a handle rising from the grip into a fan whose straight edge strikes.
Mesh plectrum() {
    MeshBuilder b;
    b.addMaterial(lacquered("plectrum", "ShamisenBody.bmp"));
    b.useRegion(atlasRegion(Cell::BodyDark));
    b.extrude({{-0.45f, -1.0f}, {0.45f, -1.0f}, {0.55f, 4.0f}, {-0.55f, 4.0f}}, -0.35f, 0.35f);
    b.useRegion(atlasRegion(Cell::Ivory));
    b.extrude({{-0.55f, 4.0f}, {0.55f, 4.0f}, {2.7f, 9.0f}, {-2.7f, 9.0f}}, -0.12f, 0.12f);
    return b.take();
}
// The koto lies along x, its player's end at +x, the strings running 1.7 above its arched top
// across z from −4.2 to 4.2. Its bridges (origin at the foot, the string's notch at y 1.7) and the
// hand (origin at the picks' tips) are drawn per string.
Mesh koto() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "Wood.bmp"));
    std::vector<Vec2> section;   // across (x here) and up, counter-clockwise
    for (int k = 0; k <= 12; ++k) {
        const float x = 5.2f - 10.4f * float(k) / 12.0f;
        section.push_back({x, 0.35f + 0.65f * (1.0f - (x / 5.2f) * (x / 5.2f))});
    }
    section.push_back({-5.2f, -1.4f});
    section.push_back({5.2f, -1.4f});
    std::vector<Vec2> ccw(section.rbegin(), section.rend());
    b.push();
    b.rotateY(90.0f);
    b.extrude(ccw, -22.0f, 21.5f);
    b.pop();
    b.addMaterial(coloured("ends", rgb255f(60, 30, 20), 60));
    b.box({17.8f, 0.6f, -5.0f}, {21.5f, 1.75f, 5.0f});    // the player's end, where the strings rest
    b.box({-22.0f, 0.6f, -5.0f}, {-19.8f, 1.75f, 5.0f});
    b.addMaterial(coloured("brocade", rgb255f(150, 30, 40), 20));
    b.box({19.0f, -1.4f, -5.25f}, {21.5f, 0.7f, 5.25f});
    b.addMaterial(coloured("stand", rgb255f(50, 28, 18), 40));
    for (float x : {-15.0f, 13.0f}) {   // two low trestles
        b.box({x - 0.6f, -7.5f, -4.5f}, {x + 0.6f, -1.4f, -3.5f});
        b.box({x - 0.6f, -7.5f, 3.5f}, {x + 0.6f, -1.4f, 4.5f});
        b.box({x - 0.6f, -7.5f, -4.5f}, {x + 0.6f, -6.8f, 4.5f});
    }
    return b.take();
}

Mesh kotoBridge() {
    MeshBuilder b;
    b.addMaterial(coloured("bridge", rgb255f(240, 232, 205), 40));
    b.extrude({{-0.7f, 0.0f}, {-0.35f, 0.0f}, {0.0f, 1.25f}, {0.35f, 0.0f}, {0.7f, 0.0f}, {0.12f, 1.8f}, {-0.12f, 1.8f}},
              -0.18f, 0.18f);
    return b.take();
}

Mesh kotoHand() {
    MeshBuilder b;
    b.addMaterial(coloured("skin", rgb255f(232, 180, 145), 20));
    const float curl[5] = {0.5f, 0.45f, 0.5f, 0.8f, 0.9f};
    b.push();
    b.translate(0.0f, 2.6f, 1.4f);
    b.scale(0.55f);
    b.rotateY(90.0f);
    b.rotateX(-70.0f);
    hand(b, curl, 6.0f, false);
    b.pop();
    b.addMaterial(coloured("picks", rgb255f(245, 240, 225), 60));
    for (float z : {-0.5f, 0.0f, 0.5f}) b.ellipsoid({0.0f, 0.25f, z}, {0.35f, 0.3f, 0.18f}, 6, 4);
    return b.take();
}

// The kalimba stands upright facing the audience: its box front at z = 0, the tines rising from
// the bridge at y −2.5. A tine's model is 1 unit long along +y (scaled to each tine's length); a
// thumb's origin is its tip.
Mesh kalimbaBox() {
    MeshBuilder b;
    b.addMaterial(lacquered("wood", "Wood.bmp"));
    b.box({-7.2f, -6.5f, -3.2f}, {7.2f, 6.5f, 0.0f});
    b.addMaterial(coloured("hole", rgb255f(20, 14, 10), 10));
    b.translated(0.0f, -4.6f, 0.0f, [&] { b.rotateX(90.0f); b.cylinder(1.1f, -0.02f, 0.02f, 16); });
    b.addMaterial(coloured("steel", rgb255f(200, 202, 210), 90));
    b.box({-7.0f, -2.75f, 0.0f}, {7.0f, -2.25f, 0.6f});   // the bridge
    b.box({-7.0f, -3.7f, 0.0f}, {7.0f, -3.4f, 0.9f});     // the bar that holds the tines down
    b.addMaterial(coloured("stand", rgb255f(50, 28, 18), 40));
    b.box({-5.0f, -14.0f, -2.0f}, {5.0f, -13.2f, 2.0f});
    b.box({-0.6f, -13.2f, -1.8f}, {0.6f, -6.5f, -1.0f});
    return b.take();
}

Mesh kalimbaTine() {
    MeshBuilder b;
    b.addMaterial(shiny("tine", "Chrome.bmp"));
    b.box({-0.24f, -0.15f, -0.06f}, {0.24f, 0.97f, 0.06f});
    return b.take();
}

Mesh kalimbaThumb(bool left) {
    MeshBuilder b;
    b.addMaterial(coloured("skin", rgb255f(232, 180, 145), 20));
    const float side = left ? -1.0f : 1.0f;
    b.ellipsoid({0.0f, 0.15f, 0.3f}, {0.42f, 0.5f, 0.38f}, 8, 6);
    b.tube({{0.0f, 0.2f, 0.35f}, {side * 0.3f, 1.6f, 0.9f}, {side * 0.9f, 2.8f, 1.5f}}, 0.42f, 8, false);
    b.ellipsoid({side * 2.0f, 3.6f, 2.2f}, {1.7f, 1.5f, 0.9f}, 12, 8);
    b.tube({{side * 2.0f, 4.0f, 2.5f}, {side * 2.6f, 7.0f, 3.4f}}, 1.0f, 10, true);
    return b.take();
}
}  // namespace

void addWorldStringModels(RecipeList& list) {
    list.push_back({"Sitar.ms3d", sitar});
    list.push_back({"Banjo.ms3d", banjo});
    list.push_back({"Shamisen.ms3d", shamisen});
    list.push_back({"ShamisenPlectrum.ms3d", plectrum});
    list.push_back({"Koto.ms3d", koto});
    list.push_back({"KotoBridge.ms3d", kotoBridge});
    list.push_back({"KotoHand.ms3d", kotoHand});
    list.push_back({"KalimbaBox.ms3d", kalimbaBox});
    list.push_back({"KalimbaTine.ms3d", kalimbaTine});
    list.push_back({"KalimbaThumbLeft.ms3d", [] { return kalimbaThumb(true); }});
    list.push_back({"KalimbaThumbRight.ms3d", [] { return kalimbaThumb(false); }});
}

}  // namespace assetgen
