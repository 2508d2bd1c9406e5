// 4 x 4 matrices for the joints of a model: column order as OpenGL takes them (elements 12, 13,
// 14 are the translation), affine products, and the point and direction transforms that
// the skeletal set-up needs.
#pragma once

// A point or direction with a w component; a point made from 3 floats has w = 1.
struct Vector4 {
    float x = 0, y = 0, z = 0, w = 1;
    Vector4() = default;
    Vector4(float x_, float y_, float z_, float w_ = 1) : x(x_), y(y_), z(z_), w(w_) {}
    explicit Vector4(const float p[3]) : x(p[0]), y(p[1]), z(p[2]), w(1) {}
};

struct Matrix4 {
    float m[16];  // column order: m[col * 4 + row]

    Matrix4();                                        // the identity
    void setRotationRadians(const float angles[3]);   // upper 3 x 3 from Euler x, y, z (Rz * Ry * Rx)
    void setTranslation(const float t[3]);            // elements 12, 13, 14
    Matrix4 operator*(const Matrix4& b) const;        // affine product: 3 x 3 times, plus translation
    Vector4 transform(const Vector4& p) const;        // M * p with the translation (w stays)
    void transformPoint(float p[3]) const;            // p = M * p with the translation
    void rotateVector(float v[3]) const;              // v = 3 x 3 * v
    void inverseRotateVector(float v[3]) const;       // v = transposed 3 x 3 * v
    void inverseTranslateVector(float v[3]) const;    // v = v - translation
};
