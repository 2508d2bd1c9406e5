// Small files for the asset tests, made with the same writers the tools use.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "player/assets/ms3d_format.h"

// A temporary stream holding bytes, rewound; closed when the pointer goes.
using StreamPtr = std::unique_ptr<FILE, int (*)(FILE*)>;
inline StreamPtr streamWith(const std::vector<uint8_t>& bytes) {
    StreamPtr stream(std::tmpfile(), &std::fclose);
    if (stream) {
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stream.get());
        std::rewind(stream.get());
    }
    return stream;
}

// A textured quad (two triangles) in group 0 with material 0, plus one untextured triangle in
// group 1 without a material; no joints.
inline ms3d::File quadModel() {
    ms3d::File f;
    const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (auto& c : corners) {
        ms3d::Vertex v;
        for (int i = 0; i < 3; ++i) v.position[i] = c[i];
        f.vertices.push_back(v);
    }
    ms3d::Vertex apex;
    apex.position[2] = 2;
    f.vertices.push_back(apex);
    auto triangle = [&f](uint16_t a, uint16_t b, uint16_t c) {
        ms3d::Triangle t;
        t.vertices[0] = a; t.vertices[1] = b; t.vertices[2] = c;
        for (int k = 0; k < 3; ++k) {
            t.normals[k][2] = 1;
            t.s[k] = f.vertices[t.vertices[k]].position[0];
            t.t[k] = 1 - f.vertices[t.vertices[k]].position[1];
        }
        f.triangles.push_back(t);
    };
    triangle(0, 1, 2);
    triangle(0, 2, 3);
    triangle(0, 1, 4);
    ms3d::Group quad;
    quad.name = "quad";
    quad.triangles = {0, 1};
    quad.material = 0;
    ms3d::Group bare;
    bare.name = "bare";
    bare.triangles = {2};
    bare.material = -1;
    f.groups = {quad, bare};
    ms3d::Material m;
    m.name = "wood";
    m.texture = "Wood.bmp";
    f.materials.push_back(m);
    return f;
}
