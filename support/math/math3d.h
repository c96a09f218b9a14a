// Three-component vectors and Direct3D's 4x4 matrices: the few operations the engine and the
// D3DX layer build their geometry, normals and views with.
#pragma once
#include <windows.h>
#include <d3dtypes.h>
#include <cmath>

namespace zyk::math {

struct Vector {
    float x, y, z;
};

inline Vector operator+(const Vector& a, const Vector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector operator-(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector operator*(const Vector& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
inline float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(const Vector& v) { return std::sqrt(Dot(v, v)); }
inline Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// a then b: the product with a on the left, as row vectors are carried through both.
inline D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX m{};
    const float* pa = &a._11;
    const float* pb = &b._11;
    float* pm = &m._11;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += pa[row * 4 + k] * pb[k * 4 + col];
            pm[row * 4 + col] = sum;
        }
    return m;
}

} // namespace zyk::math
