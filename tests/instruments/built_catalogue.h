// A GL test context with the model catalogue of the archive the build writes loaded into it, with
// its textures, for the picture tests of the instruments.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "player/assets/archive.h"
#include "player/core/startup_tables.h"
#include "player/shell/catalogue.h"
#include "tests/shell/gl_test_context.h"

struct BuiltStage {
    GlTestContext* gl = nullptr;
    FILE* stream = nullptr;
    std::vector<ArchiveEntry> entries;
    std::string setupError;      // what went wrong loading the catalogue; empty when all is there

    // Makes the context, runs prepareGl (GL state the test wants before loading, may be null),
    // opens the built archive, loads every model and texture and fills the start-up tables.
    void open(int width, int height, void (*prepareGl)() = nullptr) {
        gl = new GlTestContext(width, height);
        if (!gl->ok()) return;
        if (prepareGl) prepareGl();
        if (!openArchive(std::string(KORVANE_BIN_DIR) + "/Korvane.ZRC", stream, entries, setupError)) return;
        std::string missing;
        if (!loadCatalogue(stream, entries, missing)) {
            setupError = "model missing: " + missing;
            return;
        }
        loadCatalogueTextures(stream, entries);
        fillStartupTables();
    }
    // Releases the catalogue while the context is current, then the context.
    void close() {
        if (gl && gl->ok() && models) destroyCatalogue();
        if (stream) std::fclose(stream);
        stream = nullptr;
        delete gl;
        gl = nullptr;
    }
};
