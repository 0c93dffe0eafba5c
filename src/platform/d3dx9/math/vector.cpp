// Vector operators and functions of D3DX.
#include <d3dx9math.h>

#include <cmath>

// Each component is read and written on its own, so v may be the vector itself.
D3DXVECTOR3& D3DXVECTOR3::operator+=(const D3DXVECTOR3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

D3DXVECTOR3& D3DXVECTOR3::operator-=(const D3DXVECTOR3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

D3DXVECTOR3& D3DXVECTOR3::operator*=(float f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

D3DXVECTOR3 D3DXVECTOR3::operator+(const D3DXVECTOR3& v) const { return {x + v.x, y + v.y, z + v.z}; }
D3DXVECTOR3 D3DXVECTOR3::operator-(const D3DXVECTOR3& v) const { return {x - v.x, y - v.y, z - v.z}; }
D3DXVECTOR3 D3DXVECTOR3::operator*(float f) const { return {x * f, y * f, z * f}; }
D3DXVECTOR3 D3DXVECTOR3::operator-() const { return {-x, -y, -z}; }
// Exact comparison: rounding differences count, and a NaN component makes a vector unequal to
// itself.
bool D3DXVECTOR3::operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
bool D3DXVECTOR3::operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) { return v * f; }

bool D3DXVECTOR4::operator==(const D3DXVECTOR4& v) const {
    return x == v.x && y == v.y && z == v.z && w == v.w;
}

float D3DXVec3Dot(const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    return v1->x * v2->x + v1->y * v2->y + v1->z * v2->z;
}

// The squares can overflow: a component above about 1.8e19 gives an infinite length.
float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(D3DXVec3Dot(v, v)); }

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2) {
    // Completed before the store, so out may be v1 or v2. Swapping the operands flips the sign; x
    // cross y is +z.
    const D3DXVECTOR3 r(v1->y * v2->z - v1->z * v2->y, v1->z * v2->x - v1->x * v2->z, v1->x * v2->y - v1->y * v2->x);
    *out = r;
    return out;
}

// A zero vector stays zero rather than becoming NaN.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    // Taken before *out is written, so out may be v. A NaN length fails the test below and also
    // gives the zero vector.
    const float length = D3DXVec3Length(v);
    *out = length > 0.0f ? *v * (1.0f / length) : D3DXVECTOR3();
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const D3DXVECTOR4 in(v->x, v->y, v->z, 1.0f);
    D3DXVECTOR4 r;
    D3DXVec4Transform(&r, &in, m);
    // A w of 0 has no quotient, so the coordinates are then left undivided. (2, 4, 6) with w 2
    // becomes (1, 2, 3).
    const float scale = r.w != 0.0f ? 1.0f / r.w : 1.0f;
    *out = D3DXVECTOR3(r.x * scale, r.y * scale, r.z * scale);
    return out;
}

// Each output component is the row vector times one column of m, with no division by w.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    // The copy and r keep the input intact until the end, so out may be v.
    const float in[4] = {v->x, v->y, v->z, v->w};
    float r[4];
    for (int c = 0; c < 4; ++c) {
        r[c] = in[0] * m->m[0][c] + in[1] * m->m[1][c] + in[2] * m->m[2][c] + in[3] * m->m[3][c];
    }
    *out = D3DXVECTOR4(r[0], r[1], r[2], r[3]);
    return out;
}
