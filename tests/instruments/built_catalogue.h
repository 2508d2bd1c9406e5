// The model catalogue of the archive the build writes, loaded with its textures into the current
// GL context, for the picture tests of the instruments.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "player/assets/archive.h"
#include "player/core/startup_tables.h"
#include "player/shell/catalogue.h"

// Opens the built archive and loads every model and texture of the catalogue, then fills the
// start-up tables. Returns what went wrong, or an empty text.
inline std::string loadBuiltCatalogue(FILE*& stream, std::vector<ArchiveEntry>& entries) {
    std::string error;
    if (!openArchive(std::string(KORVANE_BIN_DIR) + "/Korvane.ZRC", stream, entries, error)) return error;
    std::string missing;
    if (!loadCatalogue(stream, entries, missing)) return "model missing: " + missing;
    loadCatalogueTextures(stream, entries);
    fillStartupTables();
    return {};
}

// Releases what loadBuiltCatalogue made (the GL context must still be current).
inline void unloadBuiltCatalogue(FILE*& stream) {
    if (models) destroyCatalogue();
    if (stream) std::fclose(stream);
    stream = nullptr;
}
