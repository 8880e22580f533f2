// Column-major 4 x 4 matrices and 3-vectors for the model views.
#pragma once

#include <cmath>

namespace pinwall {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// The unit vector along a, or the fallback when a is too short to have a direction.
inline Vec3 NormalizeOr(Vec3 a, Vec3 fallback) {
    float l = Length(a);
    return l > 1e-12f ? a * (1.0f / l) : fallback;
}

// m[column * 4 + row]
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }
};

inline Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.At(row, k) * b.At(k, c);
            r.At(row, c) = s;
        }
    return r;
}

// a * (x, y, z, w)
inline void Transform(const Mat4& a, const float in[4], float out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] = a.At(row, 0) * in[0] + a.At(row, 1) * in[1] + a.At(row, 2) * in[2] + a.At(row, 3) * in[3];
}

}  // namespace pinwall
