/*
 * Turns the model recipes, the generated textures and the font pictures into a list of named files
 * in memory. buildAssetSet drives the work: it builds each recipe's mesh, converts it with toMs3d,
 * encodes it, and adds the coarser versions that coarserLevels finds worth keeping. Textures
 * follow once all models are done, since the names the models use are gathered on the way and
 * checked against what was generated. The order in which files are appended is part of the result.
 */
#include "tools/assetgen/asset_set.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "player/assets/bmp_format.h"
#include "player/assets/detail_levels.h"
#include "player/assets/lyric_glyphs_format.h"
#include "tools/assetgen/font_pictures.h"
#include "tools/assetgen/model_kit.h"
#include "tools/assetgen/model_recipes.h"
#include "tools/assetgen/texture_maker.h"

namespace assetgen {

namespace {
// Every recipe in the archive's order: the archive's bytes depend on it, so a family's models
// are added where they have always been, not where their folder sorts.
RecipeList allRecipes() {
    // Both modelNames and buildAssetSet walk this list, so the names and the model files come in
    // the same order.
    RecipeList list;
    addDrumModels(list);
    addWhistleModels(list);
    addStringModels(list);
    addPianoModels(list);
    addAccordionModels(list);
    addMalletModels(list);
    addMusicBoxModels(list);
    addBrassSectionModels(list);
    addCornerWindModels(list);
    addSaxophoneModels(list);
    addRecorderModels(list);
    addSaxophoneKeyModels(list);
    addOcarinaModels(list);
    addBrassModels(list);
    addWoodwindModels(list);
    addBagpipeModels(list);
    addStageModels(list);
    addEffectModels(list);
    addWorldStringModels(list);
    return list;
}

// Both pointers must reach four floats, the size of each material colour.
void copyColour(float* to, const float* from) {
    for (int i = 0; i < 4; ++i) to[i] = from[i];
}

// BMP bytes of a top-down picture (the writer takes the bottom row first).
std::vector<uint8_t> bmpBytes(const Image& img) {
    // Relies on img.rgb holding exactly width x height x 3 bytes, with no padding between rows.
    std::vector<uint8_t> bottomUp(img.rgb.size());
    size_t row = size_t(img.width) * 3;
    // Row y of the result is row height - 1 - y of the picture: with a height of 2, row 0 takes
    // source row 1 and row 1 takes source row 0.
    for (int y = 0; y < img.height; ++y)
        std::copy(img.rgb.begin() + long(size_t(img.height - 1 - y) * row), img.rgb.begin() + long(size_t(img.height - y) * row),
                  bottomUp.begin() + long(size_t(y) * row));
    return writeBmp24(img.width, img.height, bottomUp);
}
// The length of the diagonal of the box around every triangle corner of the mesh.
float meshExtent(const Mesh& mesh) {
    // The first corner seeds both ends of the box, so no artificial start values are needed.
    // Vertices that no triangle uses do not count.
    bool any = false;
    Vec3 lo, hi;
    for (const MeshTriangle& t : mesh.triangles)
        for (uint16_t index : t.vertex) {
            const Vec3 p = mesh.vertices[index].position;
            lo = any ? Vec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)} : p;
            hi = any ? Vec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)} : p;
            // Set after both lo and hi are updated, because each of them tests it to recognise the
            // first corner.
            any = true;
        }
    const Vec3 size = hi - lo;
    return std::sqrt(dot(size, size));
}

// A coarser level is kept only when it draws at most this share of the triangles of the level above.
constexpr float kDetailLevelMostShare = 0.9f;
}  // namespace

// Rebuilds the recipe once per level instead of thinning out the full mesh. The levels returned
// can have gaps in their numbers, because a rejected level is skipped and the next one is still
// tried. Exceptions from the recipe pass through to the caller.
std::vector<DetailLevelMesh> coarserLevels(const ModelRecipe& recipe, const Mesh& full) {
    std::vector<DetailLevelMesh> levels;
    if (full.triangles.size() <= size_t(kDetailLevelMinTriangles)) return levels;
    const float extent = meshExtent(full);
    // Written as a negation so that a NaN extent is turned away too; a zero extent would make the
    // division below meaningless.
    if (!(extent > 0)) return levels;
    // Holds the triangle count of the last level kept, not of the last one tried, so a rejected
    // level does not loosen or tighten the test for the next.
    size_t above = full.triangles.size();
    for (int level = 1; level <= kDetailLevels; ++level) {
        // Pixels per model unit: if a level stood for 100 pixels, a model 20 units across would
        // get 5. build() takes no arguments, so this object has to be alive while it runs for the
        // scale to have an effect.
        ScreenScale scale(kDetailLevelPixels[level - 1] / extent);
        Mesh coarse = recipe.build();
        if (coarse.materials.size() != full.materials.size()) continue;   // not the same model
        // From a full mesh of 1000 triangles, a rebuild with 950 is dropped and one with 850 is
        // kept; the next level is then measured against 850, so 800 is dropped and 700 kept.
        if (float(coarse.triangles.size()) > kDetailLevelMostShare * float(above)) continue;
        above = coarse.triangles.size();
        levels.push_back({level, std::move(coarse)});
    }
    return levels;
}

// Vertices, triangles and materials are copied one for one in their order, so the indices that
// refer to them stay valid. Groups are the exception, as empty ones are left out. Triangles must
// be converted before groups, because the group loop writes back into them.
ms3d::File toMs3d(const Mesh& mesh) {
    ms3d::File f;
    for (const MeshVertex& v : mesh.vertices) {
        ms3d::Vertex out;
        out.position[0] = v.position.x;
        out.position[1] = v.position.y;
        out.position[2] = v.position.z;
        out.joint = v.joint;
        f.vertices.push_back(out);
    }
    for (const MeshTriangle& t : mesh.triangles) {
        ms3d::Triangle out;
        for (int c = 0; c < 3; ++c) {
            out.vertices[c] = t.vertex[c];
            out.normals[c][0] = t.normal[c].x;
            out.normals[c][1] = t.normal[c].y;
            out.normals[c][2] = t.normal[c].z;
            out.s[c] = t.s[c];
            out.t[c] = t.t[c];
        }
        f.triangles.push_back(out);
    }
    for (size_t g = 0; g < mesh.groups.size(); ++g) {
        const MeshGroup& group = mesh.groups[g];
        if (group.triangles.empty()) continue;
        ms3d::Group out;
        out.name = group.name;
        out.triangles = group.triangles;
        out.material = int8_t(group.material);
        // The size of f.groups before the push is the index this group is about to get. With
        // groups A, an empty one and C, the triangles of C are marked 1, not 2. The index is
        // stored in eight bits.
        for (uint16_t t : group.triangles) f.triangles[t].group = uint8_t(f.groups.size());
        f.groups.push_back(out);
    }
    for (const MeshMaterial& m : mesh.materials) {
        ms3d::Material out;
        out.name = m.name;
        copyColour(out.ambient, m.ambient);
        copyColour(out.diffuse, m.diffuse);
        copyColour(out.specular, m.specular);
        copyColour(out.emissive, m.emissive);
        out.shininess = m.shininess;
        out.texture = m.texture;
        out.alphaMap = m.alphaMap;
        f.materials.push_back(out);
    }
    for (const MeshJoint& j : mesh.joints) {
        ms3d::Joint out;
        out.name = j.name;
        // Joints are linked by their parent's name rather than by index.
        out.parentName = j.parent;
        out.rotation[0] = j.rotation.x;
        out.rotation[1] = j.rotation.y;
        out.rotation[2] = j.rotation.z;
        out.translation[0] = j.translation.x;
        out.translation[1] = j.translation.y;
        out.translation[2] = j.translation.z;
        f.joints.push_back(out);
    }
    return f;
}

// Lists the full models alone; the files of coarser levels that buildAssetSet adds are not among
// them.
std::vector<std::string> modelNames() {
    std::vector<std::string> names;
    for (const ModelRecipe& r : allRecipes()) names.push_back(r.name);
    return names;
}

std::string defaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

// Stops at the first failure. The list then holds what was finished up to that point, so a caller
// must not use files after a false return.
bool buildAssetSet(const std::string& fontPath, std::vector<ArchiveFile>& files, std::string& error) {
    files.clear();
    // A set, since many models can share a texture; it serves for the check below and does not
    // decide which textures are written.
    std::set<std::string> textureNames;
    for (const ModelRecipe& recipe : allRecipes()) {
        Mesh mesh;
        try {
            mesh = recipe.build();
        } catch (const std::exception& e) {
            error = recipe.name + ": " + e.what();
            return false;
        }
        for (const MeshMaterial& m : mesh.materials) {
            if (!m.texture.empty()) textureNames.insert(m.texture);
            if (!m.alphaMap.empty()) textureNames.insert(m.alphaMap);
        }
        std::string why;
        std::vector<uint8_t> bytes = ms3d::writeMs3d(toMs3d(mesh), why);
        // An empty result is how the encoder's failure shows; the reason is then in why.
        if (bytes.empty()) {
            error = recipe.name + ": " + why;
            return false;
        }
        // The full model goes in before its coarser levels, which therefore directly follow it in
        // the list.
        files.push_back({recipe.name, std::move(bytes)});
        std::vector<DetailLevelMesh> levels;
        try {
            levels = coarserLevels(recipe, mesh);
        } catch (const std::exception& e) {
            error = recipe.name + " (a coarser level): " + e.what();
            return false;
        }
        for (const DetailLevelMesh& coarse : levels) {
            const std::string name = detailLevelName(recipe.name, coarse.level);
            std::vector<uint8_t> levelBytes = ms3d::writeMs3d(toMs3d(coarse.mesh), why);
            if (levelBytes.empty()) {
                error = name + ": " + why;
                return false;
            }
            files.push_back({name, std::move(levelBytes)});
        }
    }
    // Every texture the pictures module makes: those the models name, and the replacement
    // textures that the catalogue swaps in at load time.
    std::map<std::string, Image> textures = makeAllTextures();
    // Catches a texture name in a recipe that has no generated picture, before an archive with a
    // dangling name can be made.
    for (const std::string& name : textureNames) {
        if (!textures.count(name)) {
            error = "a model names the texture " + name + ", which is not generated";
            return false;
        }
    }
    // The map is sorted by name, so the textures come in the same order on each run.
    for (const auto& [name, image] : textures) files.push_back({name, bmpBytes(image)});
    Image mask, colour;
    if (!makeFontPictures(fontPath, mask, colour, error)) return false;
    files.push_back({"Font0.bmp", bmpBytes(mask)});
    files.push_back({"Font1.bmp", bmpBytes(colour)});
    Image lyricGlyphs;
    if (!makeLyricGlyphPicture(fontPath, lyricGlyphs, error)) return false;
    files.push_back({lyric_glyphs::kPictureName, bmpBytes(lyricGlyphs)});
    return true;
}

}  // namespace assetgen
