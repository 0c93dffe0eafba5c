// Quaternion functions of D3DX, (x, y, z, w) with w the scalar part.
#include <d3dx9math.h>

#include <cmath>

bool D3DXQUATERNION::operator==(const D3DXQUATERNION& q) const {
    return x == q.x && y == q.y && z == q.z && w == q.w;
}

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
    *out = D3DXQUATERNION(0, 0, 0, 1);
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    const float s = std::sin(angle * 0.5f);
    *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
    return out;
}

// The Hamilton product q2 * q1, which applies q1 first and q2 second.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2) {
    const D3DXQUATERNION a = *q2, b = *q1;
    *out = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,  //
                          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,  //
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,  //
                          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    return out;
}

// A zero quaternion stays zero rather than becoming NaN.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    const float length = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
    const float k = length > 0.0f ? 1.0f / length : 0.0f;
    *out = D3DXQUATERNION(q->x * k, q->y * k, q->z * k, q->w * k);
    return out;
}
