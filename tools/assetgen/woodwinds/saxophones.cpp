// Saxophones: soprano, alto, tenor and baritone bodies and bells, and the alto's twenty keys.
//
// The body tube runs from y = -22 to the neck; the bell hangs from the draw's bell offset, and
// the twenty key models sit on the alto's body in body space (every saxophone plays them).
#include <cmath>

#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"

namespace assetgen {

namespace {
float saxRadius(float y) { return 0.55f + (4 - y) * 0.034f; }

struct SaxKeyPlace {
    Vec3 at;      // pad centre on the body surface
    Vec3 normal;  // outwards
};
SaxKeyPlace saxKey(int k) {
    float y, angle;
    if (k < 5) { y = 2.5f - 1.5f * float(k); angle = 0; }                       // left-hand stack
    else if (k < 10) { y = -6 - 1.5f * float(k - 5); angle = 0; }               // right-hand stack
    else if (k < 15) { y = 1.5f - 3.0f * float(k - 10); angle = 70; }           // side keys
    else { y = -14 - 1.6f * float(k - 15); angle = -50 + 25.0f * float(k % 3); } // low keys
    float a = angle * kPi / 180;
    Vec3 n{std::sin(a), 0, std::cos(a)};
    return {n * saxRadius(y) + Vec3{0, y, 0}, n};
}

// The pad cup's radius at a key: pads grow with the bore.
float saxPadRadius(const SaxKeyPlace& p) { return 0.3f + 0.25f * saxRadius(p.at.y); }
// Where a key's arm meets the key rod: beside the body, on the side of the hinge rods.
Vec3 saxHinge(const SaxKeyPlace& p) {
    float a = std::atan2(p.normal.x, p.normal.z) + 0.9f;
    return Vec3{std::sin(a), 0, std::cos(a)} * (saxRadius(p.at.y) + 0.2f) + Vec3{0, p.at.y, 0};
}

// A key: a domed cup with a rolled rim and a leather pad, over its tone hole (down) or lifted
// clear of it (up), hinged on an arm to the key rod; the main stack's keys carry a pearl touch.
// A key is at most some 15 pixels across in the nearest view: 12 facets round.
Mesh saxKeyModel(int k, bool down) {
    MeshBuilder b;
    SaxKeyPlace p = saxKey(k);
    const float pad = saxPadRadius(p);
    const float lift = down ? 0.12f : 0.55f;
    const Vec3 c = p.at + p.normal * lift;
    const float yaw = std::atan2(p.normal.x, p.normal.z) * 180 / kPi;
    b.addMaterial(shiny("key", "Brass.bmp"));
    b.push();
    b.translate(c.x, c.y, c.z);
    b.rotateY(yaw);
    b.rotateX(90);   // y now points out of the body
    b.lathe({{pad, 0}, {pad * 1.02f, 0.12f}, {pad * 0.8f, 0.24f}, {pad * 0.45f, 0.3f}, {0, 0.32f}}, 12, false, false);
    b.torus(pad, 0.06f, 8, 3);
    b.pop();
    b.tube({c + p.normal * 0.2f, saxHinge(p) + p.normal * 0.1f}, 0.07f, 5, true);
    b.addMaterial(coloured("pad", {0.42f, 0.3f, 0.18f}, 5));
    b.push();
    b.translate(c.x, c.y, c.z);
    b.rotateY(yaw);
    b.rotateX(90);
    b.cylinder(pad * 0.94f, -0.1f, 0.0f, 8, true);
    b.pop();
    if (k < 10) {
        b.addMaterial(coloured("pearl", {0.93f, 0.9f, 0.84f}, 90));
        b.ellipsoid(c + p.normal * 0.33f, Vec3{0.28f, 0.28f, 0.28f} * (pad / 0.6f), 8, 4);
    }
    return b.take();
}

enum class Sax { Alto, Soprano, Tenor, Baritone };

Mesh saxBody(Sax kind) {
    MeshBuilder b;
    b.addMaterial(shiny("body", "Brass.bmp"));
    // Conical body tube, y from -22 up to the neck joint at y = 4.
    std::vector<Vec2> profile;
    for (int i = 0; i <= 6; ++i) {
        float y = -22 + 26 * float(i) / 6;
        profile.push_back({saxRadius(y), y});
    }
    b.lathe(profile, 14, false, false);
    // Neck and mouthpiece.
    b.addMaterial(shiny("neck", "Brass.bmp"));
    std::vector<Vec3> neck;
    if (kind == Sax::Soprano) {
        neck = {{0, 4, 0}, {0, 8, 0}};
    } else if (kind == Sax::Baritone) {
        neck = {{0, 4, 0}, {0, 7, 0}, {0, 8.5f, -1.4f}, {0, 7.2f, -2.8f}, {0, 6, -2}, {0, 6.6f, -0.6f}, {0, 8.8f, -1.8f}, {0, 9.6f, -3.4f}};
    } else {
        neck = {{0, 4, 0}, {0, 6.5f, -0.2f}, {0, 7.6f, -1.2f}, {0, 8.0f, -2.6f}};
    }
    b.tube(neck, 0.42f, 8, false);
    b.addMaterial(coloured("mouthpiece", {0.06f, 0.06f, 0.06f}, 60));
    Vec3 end = neck.back(), dir = normalized(neck.back() - neck[neck.size() - 2]);
    b.tube({end, end + dir * 1.6f}, 0.4f, 8, true);
    // Tone-hole chimneys under the keys and the key rods the arms hinge on.
    b.addMaterial(shiny("chimneys", "Brass.bmp"));
    for (int k = 0; k < 20; ++k) {
        SaxKeyPlace p = saxKey(k);
        b.tube({p.at - p.normal * 0.1f, p.at + p.normal * 0.1f}, saxPadRadius(p) * 0.8f, 8, false);
    }
    b.addMaterial(shiny("rods", "Silver.bmp"));
    for (int stack : {0, 5, 10, 15}) {
        std::vector<Vec3> rod;
        for (int k = stack; k < stack + 5; ++k) rod.push_back(saxHinge(saxKey(k)) + saxKey(k).normal * 0.1f);
        b.tube(rod, 0.07f, 5, true);
    }
    return b.take();
}

Mesh saxHorn(Sax kind) {
    MeshBuilder b;
    b.addMaterial(shiny("bell", "Brass.bmp"));
    if (kind == Sax::Soprano) {
        b.push();
        b.rotateX(180);
        flare(b, 0, 7, saxRadius(-22), 2.6f);
        b.pop();
        return b.take();
    }
    float drop = kind == Sax::Baritone ? -12.0f : 0.0f;  // the baritone's bell hangs from y = -10
    float r0 = saxRadius(-22);
    std::vector<Vec3> bow{{0, drop + 0.4f, 0}, {0, drop - 1.6f, 0.3f}, {0, drop - 2.9f, 1.7f}, {0, drop - 2.9f, 3.6f},
                          {0, drop - 1.6f, 5.0f}, {0, drop + 0.4f, 5.3f}, {0, drop + 3.0f, 5.4f}};
    std::vector<float> radii{r0, r0 + 0.05f, r0 + 0.1f, r0 + 0.15f, r0 + 0.2f, r0 + 0.25f, r0 + 0.3f};
    b.tube(bow, r0, 12, false, &radii);
    b.push();
    b.translate(0, drop + 3.0f, 5.4f);
    flare(b, 0, 6, r0 + 0.3f, 3.1f);
    b.pop();
    return b.take();
}
}  // namespace

void addSaxophoneModels(RecipeList& list) {
    const std::pair<const char*, Sax> saxes[4] = {
        {"BaritoneSax", Sax::Baritone}, {"TenorSax", Sax::Tenor}, {"SapranoSax", Sax::Soprano}, {"AltoSax", Sax::Alto}};
    for (const auto& [name, kind] : saxes) {
        Sax k = kind;
        list.push_back({std::string(name) + "Body.ms3d", [k] { return saxBody(k); }});
        list.push_back({std::string(name) + "Horn.ms3d", [k] { return saxHorn(k); }});
    }
}

void addSaxophoneKeyModels(RecipeList& list) {
    addKeyPairs(list, "AltoSaxKey", 20, saxKeyModel);
}

}  // namespace assetgen
