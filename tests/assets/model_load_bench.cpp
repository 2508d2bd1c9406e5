// Loading a stage's worth of models from one archive: 300 models of about 1,000 triangles, each
// with two textured materials, on SDL's offscreen GL driver (set SDL_VIDEODRIVER=offscreen).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "player/assets/archive.h"
#include "player/assets/bmp_format.h"
#include "player/assets/model.h"
#include "player/assets/ms3d_format.h"
#include "tests/assets/format_fixtures.h"
#include "tests/assets/gl_context.h"

namespace {

constexpr int kModels = 300;
// Each model uses two of these, so every texture serves 300 * 2 / 30 = 20 materials.
constexpr int kTextures = 30;
constexpr int kColumns = 22, kRows = 23;  // 22 x 23 quads = 1,012 triangles

// A wavy sheet of quads; models with an odd number follow two joints.
ms3d::File sheet(int number) {
    ms3d::File f;
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kColumns; ++c) {
            ms3d::Vertex v;
            v.position[0] = float(c);
            v.position[1] = float(r);
            // The model's number shifts the wave along the columns, so neighbouring models differ
            // in shape.
            v.position[2] = std::sin(float(c + number) * 0.3f) * std::cos(float(r) * 0.2f);
            // In odd models rows 0 to 11 follow joint 0 and rows 12 to 23 joint 1; -1 binds a
            // vertex to no joint.
            v.joint = (number % 2) ? int8_t(r > kRows / 2) : int8_t(-1);
            f.vertices.push_back(v);
        }
    ms3d::Group left, right;
    left.material = 0;
    right.material = 1;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // The corners of one quad: a and b on row r, d and e on the next, 23 vertices further
            // on. For r = 1 and c = 2 they are 25, 26, 48 and 49. The two triangles share the
            // diagonal from a to e and wind the same way.
            uint16_t a = uint16_t(r * (kColumns + 1) + c), b = uint16_t(a + 1), d = uint16_t(a + kColumns + 1),
                     e = uint16_t(d + 1);
            for (auto corners : {std::array<uint16_t, 3>{a, b, e}, std::array<uint16_t, 3>{a, e, d}}) {
                ms3d::Triangle t;
                for (int k = 0; k < 3; ++k) {
                    t.vertices[k] = corners[k];
                    t.normals[k][2] = 1;
                    t.s[k] = f.vertices[corners[k]].position[0] / kColumns;
                    t.t[k] = 1 - f.vertices[corners[k]].position[1] / kRows;
                }
                (c < kColumns / 2 ? left : right).triangles.push_back(uint16_t(f.triangles.size()));
                // Pushed only after its group has noted the index, which is the triangle count
                // before the push.
                f.triangles.push_back(t);
            }
        }
    f.groups = {left, right};
    for (int m = 0; m < 2; ++m) {
        ms3d::Material material;
        // Model 25 gets Texture25 and, as (25 + 7) % 30 = 2, Texture2; the step of 7 keeps a
        // model's two textures different.
        material.texture = "Texture" + std::to_string((number + m * 7) % kTextures) + ".bmp";
        f.materials.push_back(material);
    }
    if (number % 2) {
        ms3d::Joint root, arm;
        root.name = "Root";
        root.translation[1] = 2;
        arm.name = "Arm";
        arm.parentName = "Root";
        arm.rotation[0] = 0.3f;
        arm.translation[1] = float(kRows) / 2;
        // The order has to match the vertices' joint numbers: root is 0, arm is 1.
        f.joints = {root, arm};
    }
    return f;
}

// One GL context for every benchmark of the program.
GlContext& benchContext() {
    static GlContext context;
    return context;
}

// Builds the generated archive in a temporary stream and reads its directory. An empty error means
// that the stage is ready, so users must check it before loading. The stream needs its initializer
// because a unique_ptr with a function pointer as deleter has no default constructor.
struct Stage {
    GlContext& gl = benchContext();
    StreamPtr stream{nullptr, &std::fclose};
    std::vector<ArchiveEntry> entries;
    std::string error;

    Stage() {
        std::vector<ArchiveFile> files;
        for (int i = 0; i < kModels; ++i) {
            std::string writeError;
            files.push_back({"Model" + std::to_string(i) + ".ms3d", ms3d::writeMs3d(sheet(i), writeError)});
        }
        for (int i = 0; i < kTextures; ++i) {
            std::vector<uint8_t> rgb(256 * 256 * 3);
            // Bytes wrap at 256, and the step i + 3 gives each texture its own pattern: with i =
            // 0, byte 100 is 300 - 256 = 44.
            for (size_t p = 0; p < rgb.size(); ++p) rgb[p] = uint8_t(p * (i + 3));
            files.push_back({"Texture" + std::to_string(i) + ".bmp", writeBmp24(256, 256, rgb)});
        }
        std::vector<uint8_t> bytes;
        buildArchive(files, bytes, error);
        stream = streamWith(bytes);
        if (!gl.ok()) error = gl.error();
        else if (!readArchiveDirectory(stream.get(), entries, error)) error = "directory: " + error;
    }
};

// Deletes a model's lists and textures, with the GL context current. glDeleteTextures ignores the
// name 0, so materials without a texture need no check.
void releaseGl(Model& model) {
    for (auto& slot : model.slots)
        if (slot.displayList) glDeleteLists(slot.displayList, 1);
    for (auto& material : model.materials) {
        glDeleteTextures(1, &material.texture);
        glDeleteTextures(1, &material.alphaTexture);
    }
}

// Loads every model, and with textures also every material's textures, per iteration.
void loadStage(benchmark::State& state, bool textures) {
    // Built at the first call and shared by both benchmarks that come through here, so writing the
    // archive stays out of the timed loop.
    static Stage stage;
    if (!stage.error.empty()) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    size_t triangles = 0;
    for (auto _ : state) {
        // Keeps all models alive until the iteration ends. They are destroyed after the timer has
        // resumed, so freeing their memory is counted.
        std::vector<std::unique_ptr<Ms3dModel>> models;
        for (int i = 0; i < kModels; ++i) {
            auto model = std::make_unique<Ms3dModel>();
            if (!model->loadFromArchive("Model" + std::to_string(i) + ".ms3d", stage.stream.get(), stage.entries)) {
                state.SkipWithError("a model is missing");
                return;
            }
            models.push_back(std::move(model));
        }
        if (textures)
            for (auto& model : models) model->loadTexturesFromArchive(stage.stream.get(), stage.entries);
        // Waits until GL has finished the work handed to it, so that its time falls inside the
        // measurement.
        glFinish();
        state.PauseTiming();
        // Starts again in each iteration, so the counter reports one stage, 300 * 1,012 = 303,600
        // triangles, however many iterations run.
        triangles = 0;
        for (auto& model : models) {
            triangles += model->triangles.size();
            releaseGl(*model);
        }
        state.ResumeTiming();
    }
    state.counters["models"] = kModels;
    state.counters["triangles"] = double(triangles);
}
// Every model of the player's own archive (built beside the programs), with its textures.
void BM_LoadGeneratedArchive(benchmark::State& state) {
    GlContext& gl = benchContext();
    std::string path = std::string(KORVANE_BIN_DIR) + "/" + archive_format::kArchiveName;
    FILE* raw = nullptr;
    std::vector<ArchiveEntry> entries;
    std::string error;
    // GL is checked first; without it the archive is not opened and raw stays null, so the early
    // return has nothing to close.
    if (!gl.ok() || !openArchive(path, raw, entries, error)) {
        state.SkipWithError(gl.ok() ? error.c_str() : gl.error().c_str());
        return;
    }
    StreamPtr stream(raw, &std::fclose);
    std::vector<std::string> names;
    for (const ArchiveEntry& entry : entries) {
        std::string name = entry.name;
        // The comparison is case-sensitive, and a name needs something before the extension.
        // Coarser levels named like Quad.lod1.ms3d match too and count as models of their own.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".ms3d") == 0) names.push_back(name);
    }
    size_t triangles = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Ms3dModel>> models;
        for (const std::string& name : names) {
            models.push_back(std::make_unique<Ms3dModel>());
            models.back()->loadFromArchive(name, stream.get(), entries);
            // Textures follow each model at once here, whereas loadStage loads all models before
            // the first texture.
            models.back()->loadTexturesFromArchive(stream.get(), entries);
        }
        glFinish();
        state.PauseTiming();
        triangles = 0;
        for (auto& model : models) {
            triangles += model->triangles.size();
            releaseGl(*model);
        }
        state.ResumeTiming();
    }
    state.counters["models"] = double(names.size());
    state.counters["triangles"] = double(triangles);
}

void BM_Load300ModelsWithTextures(benchmark::State& state) { loadStage(state, true); }
void BM_Load300ModelsOnly(benchmark::State& state) { loadStage(state, false); }
// Paused time does not count towards the two seconds of measurement that each benchmark has to
// reach.
BENCHMARK(BM_Load300ModelsWithTextures)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Load300ModelsOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadGeneratedArchive)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
