// The whole generated asset set: every model of the catalogue, every texture its materials name,
// and the two font pictures, as named files ready to be packed into the archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/assets/archive.h"
#include "player/assets/ms3d_format.h"
#include "tools/assetgen/mesh_builder.h"

namespace assetgen {

// Converts a built model to the MilkShape records.
ms3d::File toMs3d(const Mesh& mesh);

// Every model file name the generator makes, in catalogue order (each name once).
std::vector<std::string> modelNames();

// Builds every file: models, textures, fonts (fontPath: the TrueType font to draw with).
// Returns false with the reason in error when a model cannot be encoded or the font is missing.
bool buildAssetSet(const std::string& fontPath, std::vector<ArchiveFile>& files, std::string& error);

// The TrueType font used by default (DejaVu Sans Bold from fonts-dejavu-core).
std::string defaultFontPath();

}  // namespace assetgen
