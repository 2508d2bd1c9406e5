// The whole generated asset set: every model of the catalogue, every texture its materials name,
// and the two font pictures, as named files ready to be packed into the archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/assets/archive.h"
#include "player/assets/ms3d_format.h"
#include "tools/assetgen/mesh_builder.h"
#include "tools/assetgen/model_kit.h"

namespace assetgen {

// Converts a built model to the MilkShape records.
ms3d::File toMs3d(const Mesh& mesh);

// A coarser version of a model (see player/assets/detail_levels.h) and its level, from 1.
struct DetailLevelMesh {
    int level;
    Mesh mesh;
};
// The coarser levels worth writing for a model built by recipe whose full mesh is full: each
// level's recipe rebuilt at that level's screen scale, kept when it has clearly fewer triangles
// than the level above and the same materials. None for a model of few triangles.
std::vector<DetailLevelMesh> coarserLevels(const ModelRecipe& recipe, const Mesh& full);

// Every model file name the generator makes, in catalogue order (each name once).
std::vector<std::string> modelNames();

// Builds every file: models, textures, fonts (fontPath: the TrueType font to draw with).
// Returns false with the reason in error when a model cannot be encoded or the font is missing.
bool buildAssetSet(const std::string& fontPath, std::vector<ArchiveFile>& files, std::string& error);

// The TrueType font used by default (DejaVu Sans Bold from fonts-dejavu-core).
std::string defaultFontPath();

}  // namespace assetgen
