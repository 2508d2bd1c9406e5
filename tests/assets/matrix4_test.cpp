/*
 * Checks Matrix4's rotations, products and point transforms. Rotations are compared with a
 * separate 3 x 3 calculation in double precision; products and inverses are checked by taking the
 * same point along two routes. Elements are in column order, so row r of column c is m[c * 4 + r]
 * and the translation sits in m[12] to m[14].
 */
#include "player/assets/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Column-order 3 x 3 rotations about one axis, multiplied the plain way.
using M3 = std::array<double, 9>;
// Any value of which other than 0 and 1 means the z axis. A quarter turn about z takes (1, 0, 0)
// to (0, 1, 0).
M3 axis(int which, double a) {
    double c = std::cos(a), s = std::sin(a);
    if (which == 0) return {1, 0, 0, 0, c, s, 0, -s, c};
    if (which == 1) return {c, 0, -s, 0, 1, 0, s, 0, c};
    return {c, s, 0, -s, c, 0, 0, 0, 1};
}
// The result applies b first, then a.
M3 mul(const M3& a, const M3& b) {
    M3 r{};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 3; ++k) r[col * 3 + row] += a[k * 3 + row] * b[col * 3 + k];
    return r;
}

TEST(Matrix4, EulerRotationIsZThenYThenXAppliedToColumns) {
    const float angleSets[][3] = {{0.3f, -1.1f, 2.0f}, {1.5707964f, 0, 0}, {0, 0, -0.7f}, {3.0f, 0.2f, -2.5f}};
    for (const auto& angles : angleSets) {
        Matrix4 m;
        m.setRotationRadians(angles);
        // On a column vector this product turns about x first and about z last.
        M3 expected = mul(axis(2, angles[2]), mul(axis(1, angles[1]), axis(0, angles[0])));
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row) EXPECT_NEAR(m.m[col * 4 + row], expected[col * 3 + row], 1e-6);
        // The rest of the identity is untouched.
        EXPECT_EQ(m.m[3], 0.0f);
        EXPECT_EQ(m.m[12], 0.0f);
        EXPECT_EQ(m.m[15], 1.0f);
    }
}

TEST(Matrix4, AffineProductAndPointTransformsCompose) {
    const float ra[3] = {0.4f, 0.1f, -0.9f}, ta[3] = {1, 2, 3};
    const float rb[3] = {-1.2f, 0.5f, 0.3f}, tb[3] = {-4, 0.5f, 2};
    Matrix4 a, b;
    a.setRotationRadians(ra);
    a.setTranslation(ta);
    b.setRotationRadians(rb);
    b.setTranslation(tb);
    a.m[3] = 7;  // a stray projective row never leaks into a product
    Matrix4 ab = a * b;
    EXPECT_EQ(ab.m[3], 0.0f);
    EXPECT_EQ(ab.m[7], 0.0f);
    EXPECT_EQ(ab.m[11], 0.0f);
    EXPECT_EQ(ab.m[15], 1.0f);
    float viaProduct[3] = {0.5f, -2, 3};
    float stepwise[3] = {0.5f, -2, 3};
    // a * b has to equal b followed by a, which is why the stepwise point goes through b first.
    ab.transformPoint(viaProduct);
    b.transformPoint(stepwise);
    a.transformPoint(stepwise);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(viaProduct[i], stepwise[i], 1e-5);

    // Inverse translation then inverse rotation undoes transformPoint; rotateVector ignores translation.
    float p[3] = {0.5f, -2, 3};
    ab.transformPoint(p);
    // The translation was added last, so it must come off first; the other order would rotate it
    // along with the point.
    ab.inverseTranslateVector(p);
    ab.inverseRotateVector(p);
    EXPECT_NEAR(p[0], 0.5f, 1e-5);
    EXPECT_NEAR(p[1], -2.0f, 1e-5);
    EXPECT_NEAR(p[2], 3.0f, 1e-5);
    float v[3] = {1, 0, 0};
    // The x unit vector picks out the first column.
    ab.rotateVector(v);
    EXPECT_NEAR(v[0], ab.m[0], 1e-6);
    EXPECT_NEAR(v[1], ab.m[1], 1e-6);
    EXPECT_NEAR(v[2], ab.m[2], 1e-6);
    // The origin comes out as the translation, which requires the vector's w to be 1 without being
    // given.
    Vector4 w = ab.transform(Vector4(0, 0, 0));
    EXPECT_NEAR(w.x, ab.m[12], 1e-6);
    EXPECT_EQ(w.w, 1.0f);
}

}  // namespace
