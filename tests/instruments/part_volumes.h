// The volumes the parts of a picture fill on stage, for checking that no instrument cuts through
// another: every model drawn while a collector watches (modelDrawWatcher) becomes a few boxes in
// stage space, one per cell of a split of its triangles along their longest extent, each turned,
// scaled and moved by the model-view it was drawn with (the caller draws with the stage's own
// space as the model-view, not a camera).
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "player/assets/model.h"

// A box as a parallelepiped in stage space: corner k is origin + the edges whose bit is set in k.
struct PartBox {
    int owner = 0;          // who drew it (the caller's number: the instrument kind)
    float origin[3] = {};
    float edge[3][3] = {};  // edge i's vector
    float lo[3] = {}, hi[3] = {};   // the axis-aligned box around it

    std::array<float, 3> corner(int k) const {
        std::array<float, 3> c{origin[0], origin[1], origin[2]};
        for (int i = 0; i < 3; ++i)
            if (k & (1 << i))
                for (int a = 0; a < 3; ++a) c[size_t(a)] += edge[i][a];
        return c;
    }
    std::array<float, 3> centre() const {
        std::array<float, 3> c{};
        for (int a = 0; a < 3; ++a) c[size_t(a)] = 0.5f * (lo[a] + hi[a]);
        return c;
    }
};

namespace part_volumes {
using Vec = std::array<float, 3>;
inline Vec cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline float dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A local box: min and max corner.
struct LocalBox {
    float lo[3], hi[3];
};

// Splits the triangles (each given by its three corners) in two along the longest extent of
// their box, at the median of their centres, down to `depth` levels or a box no longer than
// `shortest`; each cell's box holds its triangles whole, so the cells cover every triangle.
// A long or bent model (a neck, a shelf on posts) so becomes a chain of boxes close around it.
inline void splitTriangles(std::vector<std::array<Vec, 3>>& tris, size_t from, size_t to, int depth, float shortest,
                           std::vector<LocalBox>& out) {
    LocalBox box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (size_t t = from; t < to; ++t)
        for (const Vec& v : tris[t])
            for (int a = 0; a < 3; ++a) {
                box.lo[a] = std::min(box.lo[a], v[size_t(a)]);
                box.hi[a] = std::max(box.hi[a], v[size_t(a)]);
            }
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (box.hi[a] - box.lo[a] > box.hi[axis] - box.lo[axis]) axis = a;
    if (depth == 0 || to - from < 8 || box.hi[axis] - box.lo[axis] < shortest) {
        out.push_back(box);
        return;
    }
    const size_t mid = (from + to) / 2;
    auto centreOf = [axis](const std::array<Vec, 3>& t) { return t[0][size_t(axis)] + t[1][size_t(axis)] + t[2][size_t(axis)]; };
    std::nth_element(tris.begin() + long(from), tris.begin() + long(mid), tris.begin() + long(to),
                     [&](const auto& a, const auto& b) { return centreOf(a) < centreOf(b); });
    splitTriangles(tris, from, mid, depth - 1, shortest, out);
    splitTriangles(tris, mid, to, depth - 1, shortest, out);
}
}  // namespace part_volumes

// Collects the boxes of every model drawn between start and stop, owned by the number set with
// ownedBy. Models for which skip() is true (drifting smoke, say) are left out.
class PartCollector {
public:
    std::function<bool(const Model&)> skip;

    void start() {
        active_ = this;
        modelDrawWatcher = &PartCollector::watch;
    }
    void stop() {
        modelDrawWatcher = nullptr;
        active_ = nullptr;
    }
    void ownedBy(int owner) { owner_ = owner; }
    const std::vector<PartBox>& boxes() const { return boxes_; }

private:
    static inline PartCollector* active_ = nullptr;

    static void watch(const Model& model) {
        if (active_ != nullptr) active_->add(model);
    }
    // The model's cells in its own space, split once and kept.
    const std::vector<part_volumes::LocalBox>& cellsOf(const Model& model) {
        auto found = cells_.find(&model);
        if (found != cells_.end()) return found->second;
        std::vector<std::array<part_volumes::Vec, 3>> tris;
        for (const Model::Triangle& t : model.triangles) {
            std::array<part_volumes::Vec, 3> corners{};
            bool ok = true;
            for (int c = 0; c < 3; ++c) {
                const int32_t v = t.vertices[c];
                if (v < 0 || size_t(v) >= model.vertices.size()) ok = false;
                else
                    for (int a = 0; a < 3; ++a) corners[size_t(c)][size_t(a)] = model.vertices[size_t(v)].position[a];
            }
            if (ok) tris.push_back(corners);
        }
        std::vector<part_volumes::LocalBox>& out = cells_[&model];
        if (!tris.empty()) part_volumes::splitTriangles(tris, 0, tris.size(), 6, 3.0f, out);
        return out;
    }
    void add(const Model& model) {
        if (skip && skip(model)) return;
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        for (const part_volumes::LocalBox& cell : cellsOf(model)) {
            PartBox box;
            box.owner = owner_;
            for (int a = 0; a < 3; ++a)
                box.origin[a] = m[a] * cell.lo[0] + m[4 + a] * cell.lo[1] + m[8 + a] * cell.lo[2] + m[12 + a];
            for (int i = 0; i < 3; ++i)
                for (int a = 0; a < 3; ++a) box.edge[i][a] = m[4 * i + a] * (cell.hi[i] - cell.lo[i]);
            for (int a = 0; a < 3; ++a) box.lo[a] = 1e30f, box.hi[a] = -1e30f;
            for (int k = 0; k < 8; ++k) {
                const auto c = box.corner(k);
                for (int a = 0; a < 3; ++a) {
                    box.lo[a] = std::min(box.lo[a], c[size_t(a)]);
                    box.hi[a] = std::max(box.hi[a], c[size_t(a)]);
                }
            }
            // The same part in the same place is kept once, however many poses drew it.
            std::array<int, 13> key{owner_};
            for (int k = 0; k < 3; ++k) key[size_t(1 + k)] = int(std::lround(box.origin[k] * 100));
            for (int i = 0; i < 3; ++i)
                for (int a = 0; a < 3; ++a) key[size_t(4 + 3 * i + a)] = int(std::lround(box.edge[i][a] * 100));
            if (seen_.insert(key).second) boxes_.push_back(box);
        }
    }

    int owner_ = 0;
    std::vector<PartBox> boxes_;
    std::set<std::array<int, 13>> seen_;
    std::map<const Model*, std::vector<part_volumes::LocalBox>> cells_;
};

// How deep two boxes cut into each other: 0 when a plane separates them (the separating-axis test
// on their face normals and the crossings of their edges), else the least overlap of their
// extents along those axes, in stage units.
inline float partOverlap(const PartBox& a, const PartBox& b) {
    using namespace part_volumes;
    for (int k = 0; k < 3; ++k)
        if (a.hi[k] <= b.lo[k] || b.hi[k] <= a.lo[k]) return 0.0f;
    Vec ea[3], eb[3];
    for (int i = 0; i < 3; ++i) {
        ea[i] = {a.edge[i][0], a.edge[i][1], a.edge[i][2]};
        eb[i] = {b.edge[i][0], b.edge[i][1], b.edge[i][2]};
    }
    std::vector<Vec> axes;
    for (int i = 0; i < 3; ++i) {
        axes.push_back(cross(ea[(i + 1) % 3], ea[(i + 2) % 3]));
        axes.push_back(cross(eb[(i + 1) % 3], eb[(i + 2) % 3]));
        for (int j = 0; j < 3; ++j) axes.push_back(cross(ea[i], eb[j]));
    }
    float least = 1e30f;
    for (Vec axis : axes) {
        const float length = std::sqrt(dot(axis, axis));
        if (length < 1e-6f) continue;
        for (float& c : axis) c /= length;
        float aLo = 1e30f, aHi = -1e30f, bLo = 1e30f, bHi = -1e30f;
        for (int k = 0; k < 8; ++k) {
            const float pa = dot(a.corner(k), axis), pb = dot(b.corner(k), axis);
            aLo = std::min(aLo, pa), aHi = std::max(aHi, pa);
            bLo = std::min(bLo, pb), bHi = std::max(bHi, pb);
        }
        const float overlap = std::min(aHi, bHi) - std::max(aLo, bLo);
        if (overlap <= 0.0f) return 0.0f;
        least = std::min(least, overlap);
    }
    return least == 1e30f ? 0.0f : least;
}
