// A preview of the generated models in their places on stage, for checking sizes, pivots and
// orientation against the player's drawing transforms (the families stand where the player's place
// table puts them, and the keyboards follow its key tables): the stage and backdrop, the piano with all
// keys, the drum kit with its sticks in the hit pose, guitar, bass, harp, mallets, violin, cello,
// alto sax, trumpet and their floor shadows, drawn from several of the player's camera views.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "player/assets/archive_format.h"

namespace assetgen {

// Renders one picture per camera view (width x height, current GL context) and returns the RGB
// pixels of each, bottom row first; false with the reason in error when a model is missing.
bool renderStagePreview(FILE* archive, const std::vector<ArchiveEntry>& entries, int width, int height,
                        std::vector<std::vector<uint8_t>>& pictures, std::vector<std::string>& viewNames, std::string& error);

}  // namespace assetgen
