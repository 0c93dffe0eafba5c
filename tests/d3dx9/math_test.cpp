// D3DX math against values worked out by hand for left-handed, row-vector conventions.
#include <d3dx9math.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kEps = 1e-5f;

void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, kEps);
    EXPECT_NEAR(v.y, y, kEps);
    EXPECT_NEAR(v.z, z, kEps);
}

void ExpectMatrixNear(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    for (UINT r = 0; r < 4; ++r) {
        for (UINT c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), kEps) << "row " << r << " col " << c;
    }
}

D3DXVECTOR3 Transform(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

D3DXQUATERNION AxisAngle(float x, float y, float z, float angle) {
    const D3DXVECTOR3 axis(x, y, z);
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &axis, angle);
    return q;
}

D3DXMATRIX FromQuaternion(const D3DXQUATERNION& q) {
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    return m;
}

TEST(D3DXVectors, DotCrossLengthNormalize) {
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), v(3, 4, 12);
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&v, &v), 169.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 13.0f);
    D3DXVECTOR3 out;
    ExpectVector(*D3DXVec3Cross(&out, &x, &y), 0, 0, 1);
    ExpectVector(*D3DXVec3Normalize(&out, &v), 3.0f / 13, 4.0f / 13, 12.0f / 13);
    const D3DXVECTOR3 zero;
    ExpectVector(*D3DXVec3Normalize(&out, &zero), 0, 0, 0);
    ExpectVector(v + x - y * 2.0f, 4, 2, 12);
    ExpectVector(-(0.5f * v), -1.5f, -2, -6);
}

TEST(D3DXRotations, QuarterTurnAboutYMapsXToMinusZ) {
    D3DXMATRIX rotationY;
    D3DXMatrixRotationY(&rotationY, D3DX_PI / 2);
    ExpectVector(Transform(D3DXVECTOR3(1, 0, 0), rotationY), 0, 0, -1);
    ExpectVector(Transform(D3DXVECTOR3(0, 0, 1), rotationY), 1, 0, 0);

    const D3DXMATRIX fromQuaternion = FromQuaternion(AxisAngle(0, 1, 0, D3DX_PI / 2));
    ExpectVector(Transform(D3DXVECTOR3(1, 0, 0), fromQuaternion), 0, 0, -1);
    ExpectMatrixNear(fromQuaternion, rotationY);
}

TEST(D3DXRotations, QuaternionFromAxisAngle) {
    // Half angle: a third of a turn about a non-unit axis along z gives (0, 0, sin 60, cos 60).
    const D3DXQUATERNION q = AxisAngle(0, 0, 5, 2 * D3DX_PI / 3);
    EXPECT_NEAR(q.x, 0, kEps);
    EXPECT_NEAR(q.y, 0, kEps);
    EXPECT_NEAR(q.z, std::sqrt(3.0f) / 2, kEps);
    EXPECT_NEAR(q.w, 0.5f, kEps);
    // A quarter turn about z maps +x to +y.
    ExpectVector(Transform(D3DXVECTOR3(1, 0, 0), FromQuaternion(AxisAngle(0, 0, 1, D3DX_PI / 2))), 0, 1, 0);
}

TEST(D3DXRotations, QuaternionProductAppliesFirstThenSecond) {
    const D3DXQUATERNION aboutY = AxisAngle(0, 1, 0, D3DX_PI / 2), aboutZ = AxisAngle(0, 0, 1, D3DX_PI / 2);
    D3DXQUATERNION yThenZ, zThenY;
    D3DXQuaternionMultiply(&yThenZ, &aboutY, &aboutZ);
    D3DXQuaternionMultiply(&zThenY, &aboutZ, &aboutY);
    // +x: about y to -z, then about z stays -z. The other way: about z to +y, then stays +y.
    ExpectVector(Transform(D3DXVECTOR3(1, 0, 0), FromQuaternion(yThenZ)), 0, 0, -1);
    ExpectVector(Transform(D3DXVECTOR3(1, 0, 0), FromQuaternion(zThenY)), 0, 1, 0);
    // Same as multiplying the matrices in that order.
    ExpectMatrixNear(FromQuaternion(yThenZ), FromQuaternion(aboutY) * FromQuaternion(aboutZ));

    D3DXQUATERNION aliased = aboutY;
    D3DXQuaternionMultiply(&aliased, &aliased, &aboutZ);
    EXPECT_EQ(aliased, yThenZ);
}

TEST(D3DXRotations, QuaternionNormalize) {
    D3DXQUATERNION q(0, 3, 0, 4);
    D3DXQuaternionNormalize(&q, &q);
    EXPECT_NEAR(q.y, 0.6f, kEps);
    EXPECT_NEAR(q.w, 0.8f, kEps);
    D3DXQUATERNION identity;
    D3DXQuaternionIdentity(&identity);
    EXPECT_EQ(identity, D3DXQUATERNION(0, 0, 0, 1));
    D3DXMATRIX i;
    D3DXMatrixIdentity(&i);
    EXPECT_EQ(FromQuaternion(identity), i);
}

TEST(D3DXMatrices, ProductOrderMatters) {
    D3DXMATRIX translate, rotate;
    D3DXMatrixTranslation(&translate, 5, 0, 0);
    D3DXMatrixRotationY(&rotate, D3DX_PI / 2);
    // Row vectors: the left factor applies first.
    ExpectVector(Transform(D3DXVECTOR3(1, 0, 0), translate * rotate), 0, 0, -6);
    ExpectVector(Transform(D3DXVECTOR3(1, 0, 0), rotate * translate), 5, 0, -1);

    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &translate, &rotate);
    EXPECT_EQ(product, translate * rotate);
    EXPECT_NE(product, rotate * translate);
    D3DXMATRIX aliased = translate;
    aliased *= rotate;
    EXPECT_EQ(aliased, product);
    D3DXMatrixMultiply(&aliased, &rotate, &aliased);
    EXPECT_EQ(aliased, rotate * product);
}

TEST(D3DXMatrices, TranslationScalingTranspose) {
    D3DXMATRIX t, s, tt;
    D3DXMatrixTranslation(&t, 1, 2, 3);
    EXPECT_EQ(t._41, 1.0f);
    EXPECT_EQ(t._42, 2.0f);
    EXPECT_EQ(t._43, 3.0f);
    EXPECT_EQ(t._14, 0.0f);
    ExpectVector(Transform(D3DXVECTOR3(1, 1, 1), t), 2, 3, 4);
    D3DXMatrixScaling(&s, 2, 3, 4);
    ExpectVector(Transform(D3DXVECTOR3(1, 1, 1), s), 2, 3, 4);
    D3DXMatrixTranspose(&tt, &t);
    EXPECT_EQ(tt._14, 1.0f);
    EXPECT_EQ(tt._41, 0.0f);
}

TEST(D3DXMatrices, InverseUndoesAndSingularFails) {
    D3DXMATRIX t, r, s, m, inverse, product, identity;
    D3DXMatrixTranslation(&t, 1, -2, 3);
    r = FromQuaternion(AxisAngle(1, 2, 3, 0.7f));
    D3DXMatrixScaling(&s, 2, 0.5f, 3);
    m = s * r * t;
    float determinant = 0;
    ASSERT_NE(D3DXMatrixInverse(&inverse, &determinant, &m), nullptr);
    EXPECT_NEAR(determinant, 3.0f, 1e-4f);  // rotation 1, scaling 2 * 0.5 * 3
    D3DXMatrixIdentity(&identity);
    ExpectMatrixNear(m * inverse, identity);
    ExpectMatrixNear(inverse * m, identity);

    D3DXMATRIX singular;
    D3DXMatrixScaling(&singular, 1, 0, 1);
    EXPECT_EQ(D3DXMatrixInverse(&inverse, &determinant, &singular), nullptr);
    EXPECT_EQ(determinant, 0.0f);
}

TEST(D3DXMatrices, PerspectiveFovLH) {
    // fovy 90 degrees: cot(45) = 1; aspect 2 halves x; near 1, far 11: q = 11/10.
    D3DXMATRIX p;
    D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 2, 2.0f, 1.0f, 11.0f);
    const D3DXMATRIX expected(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0);
    ExpectMatrixNear(p, expected);
    // fovy 60 degrees: cot(30) = sqrt(3).
    D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 3, 1.0f, 0.5f, 100.0f);
    EXPECT_NEAR(p._22, std::sqrt(3.0f), kEps);
    EXPECT_NEAR(p._11, std::sqrt(3.0f), kEps);
    // Near maps to depth 0, far to 1.
    EXPECT_NEAR(Transform(D3DXVECTOR3(0, 0, 0.5f), p).z, 0.0f, kEps);
    EXPECT_NEAR(Transform(D3DXVECTOR3(0, 0, 100.0f), p).z, 1.0f, kEps);
}

TEST(D3DXMatrices, LookAtLH) {
    // Eye at (0, 0, -5) looking at the origin: a plain translation by +5 along z.
    const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view, expected;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixTranslation(&expected, 0, 0, 5);
    ExpectMatrixNear(view, expected);
    // Eye on +x looking at the origin: the origin is straight ahead, world +z is on the
    // right (left-handed: turning the view from +z to -x turns the right hand from +x to +z).
    const D3DXVECTOR3 side(10, 0, 0);
    D3DXMatrixLookAtLH(&view, &side, &at, &up);
    ExpectVector(Transform(at, view), 0, 0, 10);
    ExpectVector(Transform(D3DXVECTOR3(0, 0, 1), view), 1, 0, 10);
}

TEST(D3DXMatrices, Vec4TransformKeepsW) {
    D3DXMATRIX p;
    D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 2, 1.0f, 1.0f, 11.0f);
    const D3DXVECTOR4 v(1, 2, 3, 1);
    D3DXVECTOR4 out;
    D3DXVec4Transform(&out, &v, &p);
    EXPECT_NEAR(out.x, 1, kEps);
    EXPECT_NEAR(out.y, 2, kEps);
    EXPECT_NEAR(out.z, 3 * 1.1f - 1.1f, kEps);
    EXPECT_NEAR(out.w, 3, kEps);
}

}  // namespace
