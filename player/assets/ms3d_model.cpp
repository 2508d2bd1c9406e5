/*
 * Turns MilkShape models from the asset archive into the arrays and display lists used for
 * drawing. Loading finds the entry by name, parses its bytes into a temporary ms3d::File, copies
 * that into the model with texture rows and key times converted, then sets up joints, pose and
 * lists. Once the main model has parsed, its coarser levels pass through the same reader and are
 * offered to it. A main model that does not parse is reported through a replaceable handler.
 */
#include <cstdio>

#include "player/assets/archive.h"
#include "player/assets/detail_levels.h"
#include "player/assets/model.h"
#include "player/assets/ms3d_format.h"

namespace {

void reportToStandardError(const char* text, const char* caption) { std::fprintf(stderr, "%s: %s\n", caption, text); }

// Never null: the setter puts the standard error reporter back when given null, so callers need no
// check.
ModelLoadFailureHandler failureHandler = reportToStandardError;

void copy4(float* to, const float* from) { for (int i = 0; i < 4; ++i) to[i] = from[i]; }

}  // namespace

void setModelLoadFailureHandler(ModelLoadFailureHandler handler) {
    failureHandler = handler ? handler : reportToStandardError;
}

void reportModelLoadFailure(const char* text, const char* caption) { failureHandler(text, caption); }

// Strips the leading run of dots and backslashes, so ".\hat.bmp" and "..\hat.bmp" both give
// "hat.bmp"; later dots stay. An empty name, or one made only of those characters, comes back
// unchanged.
std::string cleanTextureName(const std::string& name) {
    size_t first = name.find_first_not_of(".\\");
    return first == std::string::npos ? name : name.substr(first);
}

bool Ms3dModel::loadFromArchive(const std::string& name, FILE* stream, const std::vector<ArchiveEntry>& entries) {
    int index = findArchiveEntry(entries, name);
    std::vector<uint8_t> bytes;
    if (index < 0 || !findArchiveFile(stream, entries, name, bytes)) return false;
    // A file that does not parse has already reported itself; the load itself counts as done.
    if (parseMs3d(bytes.data(), bytes.size(), entries[index].name)) loadDetailLevels(name, stream, entries);
    return true;
}

// Runs after the main model has parsed, since each level is added to it. A missing level is
// skipped without ending the search, so level 2 can load where level 1 is absent.
void Ms3dModel::loadDetailLevels(const std::string& name, FILE* stream, const std::vector<ArchiveEntry>& entries) {
    if (!detailLevelsEnabled()) return;   // they would never be drawn
    for (int level = 1; level <= kDetailLevels; ++level) {
        const std::string levelName = detailLevelName(name, level);
        std::vector<uint8_t> bytes;
        if (findArchiveEntry(entries, levelName) < 0 || !findArchiveFile(stream, entries, levelName, bytes)) continue;
        Ms3dModel coarse;
        // Must be set before readMs3d, which looks at it in its last step.
        coarse.deferLists = true;   // its arrays are taken over; the lists are compiled with the model's
        // A level that does not parse or does not fit the model is left out: the model draws as it is.
        if (coarse.readMs3d(bytes.data(), bytes.size())) addDetailLevel(coarse, kDetailLevelPixels[level - 1]);
    }
}

// Adds the report to readMs3d. Detail levels call readMs3d directly, so a bad one never reaches
// the failure handler.
bool Ms3dModel::parseMs3d(const uint8_t* data, size_t size, const std::string& name) {
    if (readMs3d(data, size)) return true;
    std::string text = "Couldn't load the model " + name;
    failureHandler(text.c_str(), "Error");
    return false;
}

// Parses into a local File first, so a failure leaves the model's arrays as they were and changes
// only loadError.
bool Ms3dModel::readMs3d(const uint8_t* data, size_t size) {
    ms3d::File file;
    loadError.clear();
    if (!ms3d::parseMs3dFile(data, size, file, loadError)) return false;

    vertices.resize(file.vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].joint = file.vertices[i].joint;
        for (int k = 0; k < 3; ++k) vertices[i].position[k] = file.vertices[i].position[k];
    }

    triangles.resize(file.triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        const ms3d::Triangle& from = file.triangles[i];
        Triangle& to = triangles[i];
        for (int corner = 0; corner < 3; ++corner) {
            for (int k = 0; k < 3; ++k) to.normals[corner][k] = from.normals[corner][k];
            to.s[corner] = from.s[corner];
            // Turns the stored top-down row coordinate into a bottom-up one: 0.25 becomes 0.75.
            to.t[corner] = 1.0f - from.t[corner];
            to.vertices[corner] = from.vertices[corner];
        }
    }

    meshes.resize(file.groups.size());
    for (size_t i = 0; i < meshes.size(); ++i) {
        meshes[i].material = file.groups[i].material;
        meshes[i].triangleCount = int32_t(file.groups[i].triangles.size());
        meshes[i].triangles.assign(file.groups[i].triangles.begin(), file.groups[i].triangles.end());
    }

    materials.resize(file.materials.size());
    for (size_t i = 0; i < materials.size(); ++i) {
        const ms3d::Material& from = file.materials[i];
        Material& to = materials[i];
        copy4(to.ambient, from.ambient);
        copy4(to.diffuse, from.diffuse);
        copy4(to.specular, from.specular);
        copy4(to.emissive, from.emissive);
        to.shininess = from.shininess;
        // Only the file names are recorded here; no texture object is made while reading, so both
        // handles start at 0.
        to.texture = 0;
        to.textureFile = cleanTextureName(from.texture);
        to.alphaTexture = 0;
        to.alphaFile = cleanTextureName(from.alphaMap);
    }

    // There is one slot more than there are materials: 3 materials give slots 0 to 3. A mesh with
    // a negative slot marks none as used.
    slots.assign(materials.size() + 1, MaterialSlot{});
    slotUsed.assign(materials.size() + 1, 0);
    for (const Mesh& mesh : meshes) {
        int slot = slotOfMesh(mesh);
        if (slot >= 0) slotUsed[slot] = 1;
    }

    joints.resize(file.joints.size());
    for (size_t j = 0; j < joints.size(); ++j) {
        const ms3d::Joint& from = file.joints[j];
        Joint& to = joints[j];
        for (int k = 0; k < 3; ++k) {
            to.rotation[k] = from.rotation[k];
            to.translation[k] = from.translation[k];
        }
        to.parent = from.parent;
        auto keys = [j](const std::vector<ms3d::Key>& in, std::vector<Key>& out) {
            out.resize(in.size());
            for (size_t i = 0; i < in.size(); ++i) {
                out[i].joint = int32_t(j);
                // Seconds become milliseconds, so a key at 1.5 is kept as 1500.
                out[i].time = in[i].time * 1000.0f;
                for (int k = 0; k < 3; ++k) out[i].value[k] = in[i].value[k];
            }
        };
        keys(from.rotationKeys, to.rotationKeys);
        keys(from.translationKeys, to.translationKeys);
    }

    // The arrays above must be complete before this point; the drawing data is built last, after
    // the joints are set up and the pose reset.
    setupJoints();
    resetPose();
    if (deferLists)
        buildArraysDeferringLists();
    else
        buildDisplayLists();
    return true;
}
