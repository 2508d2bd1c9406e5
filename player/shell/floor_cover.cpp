#include "player/shell/floor_cover.h"

#include <algorithm>
#include <cmath>

#include "player/assets/model.h"

namespace {

struct Point2 {
    float x, z;
};

// Andrew's monotone chain: the convex hull, counter-clockwise in (x, z), without repeated points.
std::vector<Point2> convexHull(std::vector<Point2> points) {
    std::sort(points.begin(), points.end(), [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    points.erase(std::unique(points.begin(), points.end(), [](const Point2& a, const Point2& b) { return a.x == b.x && a.z == b.z; }),
                 points.end());
    if (points.size() < 3) return {};
    auto cross = [](const Point2& o, const Point2& a, const Point2& b) {
        return double(a.x - o.x) * double(b.z - o.z) - double(a.z - o.z) * double(b.x - o.x);
    };
    std::vector<Point2> hull(points.size() * 2);
    size_t k = 0;
    for (const Point2& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

struct Clip {
    double c[4];   // x, y, z, w in clip space
};

// Keeps the part of a convex polygon where distance(point) >= 0 (Sutherland and Hodgman).
template <typename Distance>
std::vector<Clip> clipAgainst(const std::vector<Clip>& polygon, Distance distance) {
    std::vector<Clip> kept;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Clip& a = polygon[i];
        const Clip& b = polygon[(i + 1) % polygon.size()];
        const double da = distance(a), db = distance(b);
        if (da >= 0) kept.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            const double t = da / (da - db);
            Clip between;
            for (int k = 0; k < 4; ++k) between.c[k] = a.c[k] + (b.c[k] - a.c[k]) * t;
            kept.push_back(between);
        }
    }
    return kept;
}

// The eye's height in the model's coordinates: the model-view's affine part inverted at the origin.
bool eyeHeight(const float* m, double& y) {
    const double a[3][3] = {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}, {m[2], m[6], m[10]}};   // rows
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (!(std::fabs(det) > 1e-12)) return false;
    // Row 1 of the inverse (the cofactors of column 1, over the determinant) times -translation.
    const double inverseRow1[3] = {-(a[1][0] * a[2][2] - a[1][2] * a[2][0]) / det, (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det,
                                   -(a[0][0] * a[1][2] - a[0][2] * a[1][0]) / det};
    y = -(inverseRow1[0] * m[12] + inverseRow1[1] * m[13] + inverseRow1[2] * m[14]);
    return std::isfinite(y);
}

}  // namespace

bool floorTopOf(const Model& floor, FloorTop& top) {
    top = FloorTop{};
    if (floor.slots.size() < 2 || floor.slotUsed.size() < 2 || !floor.slotUsed[1] || !floor.slots[1].arrayBuilt) return false;
    const std::vector<Model::SlotVertex>& vertices = floor.slots[1].vertices;
    if (vertices.empty()) return false;
    float highest = vertices[0].position[1];
    for (const Model::SlotVertex& v : vertices) highest = std::max(highest, v.position[1]);
    std::vector<Point2> points;
    for (const Model::SlotVertex& v : vertices)
        if (v.position[1] == highest) points.push_back({v.position[0], v.position[2]});
    const std::vector<Point2> hull = convexHull(std::move(points));
    if (hull.empty()) return false;
    top.y = highest;
    for (const Point2& p : hull) {
        top.x.push_back(p.x);
        top.z.push_back(p.z);
    }
    return true;
}

void floorCoverRows(const FloorTop& top, const float modelView[16], const float projection[16], const int viewport[4],
                    float margin, std::vector<RowCover>& rows) {
    const int width = viewport[2], height = viewport[3];
    rows.assign(size_t(std::max(height, 0)), RowCover{});
    double eyeY = 0;
    if (width <= 0 || height <= 0 || top.x.size() < 3 || top.x.size() != top.z.size()) return;
    if (!eyeHeight(modelView, eyeY) || !(eyeY > top.y)) return;   // the face turns its back to the eye: culled
    float m[16];   // projection * model-view
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * modelView[c * 4 + k];
            m[c * 4 + r] = sum;
        }
    std::vector<Clip> polygon;
    for (size_t i = 0; i < top.x.size(); ++i) {
        const float p[3] = {top.x[i], top.y, top.z[i]};
        Clip clip;
        for (int r = 0; r < 4; ++r) clip.c[r] = double(m[r]) * p[0] + double(m[4 + r]) * p[1] + double(m[8 + r]) * p[2] + double(m[12 + r]);
        for (double value : clip.c)
            if (!std::isfinite(value)) return;
        polygon.push_back(clip);
    }
    // What GL keeps of the face: in front of the near plane and before the far one.
    polygon = clipAgainst(polygon, [](const Clip& p) { return p.c[2] + p.c[3]; });
    polygon = clipAgainst(polygon, [](const Clip& p) { return p.c[3] - p.c[2]; });
    if (polygon.size() < 3) return;
    std::vector<double> wx, wy;
    for (const Clip& p : polygon) {
        if (!(p.c[3] > 0)) return;
        wx.push_back((p.c[0] / p.c[3] * 0.5 + 0.5) * width);
        wy.push_back((p.c[1] / p.c[3] * 0.5 + 0.5) * height);
    }
    // Each edge crosses the centres of the rows between its ends (half-open, so that a row meets a
    // convex outline at two edges); the row's cover reaches from the least crossing to the greatest.
    std::vector<double> least(rows.size(), INFINITY), most(rows.size(), -INFINITY);
    for (size_t i = 0; i < wx.size(); ++i) {
        const size_t j = (i + 1) % wx.size();
        if (wy[i] == wy[j]) continue;
        const double low = std::min(wy[i], wy[j]), high = std::max(wy[i], wy[j]);
        const int first = std::max(0, int(std::ceil(low - 0.5)));
        const int last = std::min(height - 1, int(std::ceil(high - 0.5)) - 1);
        for (int row = first; row <= last; ++row) {
            const double centre = row + 0.5;
            const double x = wx[i] + (centre - wy[i]) * (wx[j] - wx[i]) / (wy[j] - wy[i]);
            least[size_t(row)] = std::min(least[size_t(row)], x);
            most[size_t(row)] = std::max(most[size_t(row)], x);
        }
    }
    for (size_t row = 0; row < rows.size(); ++row) {
        if (!(least[row] < most[row])) continue;
        const double left = least[row] + margin, right = most[row] - margin;
        if (left < right) rows[row] = RowCover{float(left), float(right)};
    }
}
