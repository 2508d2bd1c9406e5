// Fuzzes the MilkShape 3D parser and the model set-up that follows it (joint matrices, skinning,
// slot arrays; with no GL context the display lists are refused, which the model survives).
// A file the parser accepts must write back and parse again.
#include <string>

#include "player/assets/model.h"
#include "player/assets/ms3d_format.h"

namespace {
void quiet(const char*, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setModelLoadFailureHandler(quiet);
    ms3d::File file;
    std::string error;
    bool parsed = ms3d::parseMs3dFile(data, size, file, error);
    if (!parsed && error.empty()) __builtin_trap();
    if (parsed) {
        std::vector<uint8_t> again = ms3d::writeMs3d(file, error);
        ms3d::File back;
        if (again.empty() || !ms3d::parseMs3dFile(again.data(), again.size(), back, error)) __builtin_trap();
        if (back.vertices.size() != file.vertices.size() || back.joints.size() != file.joints.size()) __builtin_trap();
    }
    Ms3dModel model;
    if (model.parseMs3d(data, size, "fuzz.ms3d") != parsed) __builtin_trap();
    return 0;
}
