// A GL test context with the model catalogue of the archive the build writes loaded into it, with
// its textures, for the picture tests of the instruments.
#pragma once

#include <gtest/gtest.h>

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

// A suite of picture tests drawn on one BuiltStage, which the suite opens in its own
// SetUpTestSuite(). Each test first finds the stage ready, and starts and ends with the band's
// state put back by the suite's static resetAll().
template <class Suite>
class BuiltStageTest : public ::testing::Test {
public:
    static inline BuiltStage stage;

protected:
    static void TearDownTestSuite() { stage.close(); }
    void SetUp() override {
        ASSERT_TRUE(stage.gl->ok()) << stage.gl->error();
        ASSERT_TRUE(stage.setupError.empty()) << stage.setupError;
        Suite::resetAll();
    }
    void TearDown() override { Suite::resetAll(); }
};
