// An archive for running the player from outside quickly: every model of the catalogue as one small
// quad, so that start-up finds all it needs.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "player/assets/archive.h"
#include "player/shell/catalogue.h"
#include "tests/assets/format_fixtures.h"

inline std::vector<ArchiveFile> catalogueOfQuads() {
    std::string error;
    const std::vector<uint8_t> quad = writeMs3d(quadModel(), error);
    ModelCatalogue scratch;
    std::set<std::string> names;
    std::vector<ArchiveFile> files;
    for (const CatalogueEntry& entry : catalogueEntries(scratch))
        if (names.insert(entry.name).second) files.push_back({entry.name, quad});
    return files;
}
