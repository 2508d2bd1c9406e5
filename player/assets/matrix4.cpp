/*
 * Does the joint arithmetic of a model on matrices whose bottom row is taken to be 0, 0, 0, 1. The
 * rotation and translation setters write separate elements, so either may run first on an identity
 * matrix. To undo a rigid transform, take the translation off first and then apply the inverse
 * rotation.
 */
#include "player/assets/matrix4.h"

#include <cmath>

Matrix4::Matrix4() {
    // Elements 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix4::setRotationRadians(const float angles[3]) {
    double cx = std::cos(angles[0]), sx = std::sin(angles[0]);
    double cy = std::cos(angles[1]), sy = std::sin(angles[1]);
    double cz = std::cos(angles[2]), sz = std::sin(angles[2]);
    m[0] = float(cy * cz);
    m[1] = float(cy * sz);
    m[2] = float(-sy);
    m[4] = float(sx * sy * cz - cx * sz);
    m[5] = float(sx * sy * sz + cx * cz);
    m[6] = float(sx * cy);
    m[8] = float(cx * sy * cz + sx * sz);
    m[9] = float(cx * sy * sz - sx * cz);
    m[10] = float(cx * cy);
}

void Matrix4::setTranslation(const float t[3]) {
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
}

Matrix4 Matrix4::operator*(const Matrix4& b) const {
    Matrix4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 3; ++row)
            r.m[col * 4 + row] = m[row] * b.m[col * 4] + m[4 + row] * b.m[col * 4 + 1] + m[8 + row] * b.m[col * 4 + 2];
    // Only b's fourth column has a 1 in its bottom row, so this translation is added to that
    // column alone.
    for (int row = 0; row < 3; ++row) r.m[12 + row] += m[12 + row];
    r.m[3] = r.m[7] = r.m[11] = 0.0f;
    r.m[15] = 1.0f;
    return r;
}

Vector4 Matrix4::transform(const Vector4& p) const {
    // w takes no part in the sum, so even a vector with w = 0 is translated.
    float v[3] = {p.x, p.y, p.z};
    transformPoint(v);
    return Vector4(v[0], v[1], v[2], p.w);
}

void Matrix4::transformPoint(float p[3]) const {
    // Copied first, because p is overwritten while its old values are still needed.
    float x = p[0], y = p[1], z = p[2];
    p[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    p[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    p[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

void Matrix4::rotateVector(float v[3]) const {
    float x = v[0], y = v[1], z = v[2];
    v[0] = m[0] * x + m[4] * y + m[8] * z;
    v[1] = m[1] * x + m[5] * y + m[9] * z;
    v[2] = m[2] * x + m[6] * y + m[10] * z;
}

// The transpose undoes the 3 x 3 part only while that is a pure rotation, without scale.
void Matrix4::inverseRotateVector(float v[3]) const {
    float x = v[0], y = v[1], z = v[2];
    v[0] = m[0] * x + m[1] * y + m[2] * z;
    v[1] = m[4] * x + m[5] * y + m[6] * z;
    v[2] = m[8] * x + m[9] * y + m[10] * z;
}

void Matrix4::inverseTranslateVector(float v[3]) const {
    v[0] -= m[12];
    v[1] -= m[13];
    v[2] -= m[14];
}
