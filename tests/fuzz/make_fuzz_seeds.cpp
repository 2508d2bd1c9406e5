// Writes small valid inputs for the fuzz targets into CORPUS/<target>/, made with the writers.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "player/assets/archive.h"
#include "player/assets/bmp_format.h"
#include "player/assets/ms3d_format.h"
#include "tests/assets/format_fixtures.h"

namespace {

// A failed write is only printed to stderr; the remaining seeds are still written and main still
// returns 0.
void save(const std::filesystem::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(folder);
    std::string error;
    if (!writeWholeFile((folder / name).string(), bytes.data(), bytes.size(), error)) std::fprintf(stderr, "%s\n", error.c_str());
}

// The test's quad model with an alpha map and two joints that its vertices follow.
ms3d::File jointedModel() {
    ms3d::File f = quadModel();
    f.materials[0].alphaMap = "..\\Mask.bmp";
    ms3d::Joint a, b;
    a.name = "A";
    a.rotation[1] = 0.5f;
    b.name = "B";
    b.parentName = "a";
    b.translation[0] = 1;
    b.rotationKeys.push_back({0.1f, {1, 2, 3}});
    b.translationKeys.push_back({0.2f, {4, 5, 6}});
    f.joints = {a, b};
    // Cycles through -1, 0 and 1, so vertices 0 to 3 get -1, 0, 1, -1, where -1 means no joint.
    for (size_t i = 0; i < f.vertices.size(); ++i) f.vertices[i].joint = int8_t(int(i % 3) - 1);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds CORPUS\n");
        return 2;
    }
    std::filesystem::path corpus = argv[1];
    std::string error;
    ms3d::File model = jointedModel();
    save(corpus / "ms3d_parse_fuzz", "jointed.ms3d", ms3d::writeMs3d(model, error));
    model.joints.clear();
    // With the joints cleared, indices 0 and 1 would refer to nothing, so every vertex goes back
    // to -1.
    for (auto& v : model.vertices) v.joint = -1;
    model.version = 3;
    save(corpus / "ms3d_parse_fuzz", "rigid_v3.ms3d", ms3d::writeMs3d(model, error));

    std::vector<uint8_t> rgb(5 * 3 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7);
    // A row of 5 pixels takes 15 bytes and is padded to 16; the 4-pixel rows of plain.bmp take 12
    // and need no padding.
    auto picture = writeBmp24(5, 3, rgb);
    save(corpus / "bmp_decode_fuzz", "padded.bmp", picture);
    save(corpus / "bmp_decode_fuzz", "plain.bmp", writeBmp24(4, 2, std::vector<uint8_t>(24, 9)));
    auto paletted = writeBmp24(4, 1, std::vector<uint8_t>(12, 0));
    // Turns the 24-bit picture into an 8-bit one: keeps the 54 header bytes, patches the low bytes
    // of the bit count (28) and colours used (46), then appends two 4-byte palette entries and the
    // pixel indices 0, 1, 1, 0. The pixels now start after the palette, at 54 + 8 = 62.
    paletted.resize(54);
    paletted[28] = 8;
    paletted[46] = 2;
    paletted.insert(paletted.end(), {1, 2, 3, 0, 4, 5, 6, 0, 0, 1, 1, 0});
    paletted[10] = uint8_t(54 + 8);
    save(corpus / "bmp_decode_fuzz", "palette.bmp", paletted);

    std::vector<uint8_t> archive;
    // The model is by now the jointless version 3 one; Empty.bmp gives an entry of zero bytes.
    buildArchive({{"Model.ms3d", ms3d::writeMs3d(model, error)}, {"Empty.bmp", {}}, {"Wood.bmp", picture}}, archive, error);
    save(corpus / "archive_directory_fuzz", "three.zrc", archive);
    buildArchive({}, archive, error);
    save(corpus / "archive_directory_fuzz", "empty.zrc", archive);
    return 0;
}
