// The sphere's layout on the CPU: counts, radius, normals, winding and closedness.
#include "mesh/sphere_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vellmora::d3dx::BuildSphere;
using vellmora::d3dx::SphereGeometry;

struct SphereCase {
    float radius;
    unsigned slices, stacks;
    size_t vertices, triangles;
};

class SphereGeometryTest : public testing::TestWithParam<SphereCase> {};

TEST_P(SphereGeometryTest, CountsRadiusNormalsAndWinding) {
    const SphereCase c = GetParam();
    const SphereGeometry g = BuildSphere(c.radius, c.slices, c.stacks);
    ASSERT_EQ(g.vertices.size(), c.vertices);
    ASSERT_EQ(g.indices.size(), c.triangles * 3);

    for (const auto& v : g.vertices) {
        EXPECT_NEAR(D3DXVec3Length(&v.position), c.radius, 1e-5f);
        EXPECT_NEAR(D3DXVec3Length(&v.normal), 1.0f, 1e-5f);
        const D3DXVECTOR3 scaled = v.normal * c.radius;
        EXPECT_NEAR(scaled.x, v.position.x, 1e-5f);
        EXPECT_NEAR(scaled.y, v.position.y, 1e-5f);
        EXPECT_NEAR(scaled.z, v.position.z, 1e-5f);
    }
    // Two slices make a flat lens and radius 0 a point: no facing to check.
    const bool hasVolume = c.slices >= 3 && c.radius > 0;
    for (size_t t = 0; hasVolume && t < c.triangles; ++t) {
        const D3DXVECTOR3 a = g.vertices.at(g.indices[t * 3]).position, b = g.vertices.at(g.indices[t * 3 + 1]).position,
                          d = g.vertices.at(g.indices[t * 3 + 2]).position;
        D3DXVECTOR3 edge1 = b - a, edge2 = d - a, facing;
        D3DXVec3Cross(&facing, &edge1, &edge2);
        // Left-handed: b - a cross d - a points towards a viewer who sees a, b, d clockwise.
        const D3DXVECTOR3 centre = (a + b + d) * (1.0f / 3);
        EXPECT_GT(D3DXVec3Dot(&facing, &centre), 0.0f) << "triangle " << t << " faces inwards or is degenerate";
    }
    // Closed surface: every edge has a neighbour across it.
    const auto adjacency = vellmora::d3dx::TriangleAdjacency(g.indices);
    EXPECT_EQ(std::count(adjacency.begin(), adjacency.end(), 0xFFFFFFFFu), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SphereGeometryTest,
                         testing::Values(SphereCase{1.0f, 2, 2, 4, 4}, SphereCase{0.5f, 3, 4, 11, 18},
                                         SphereCase{2.0f, 32, 32, 994, 1984}, SphereCase{0.0f, 5, 3, 12, 20}));

TEST(SphereGeometry, PolesOnTheZAxis) {
    const SphereGeometry g = BuildSphere(3.0f, 8, 6);
    EXPECT_NEAR(g.vertices.front().position.z, 3.0f, 1e-6f);
    EXPECT_NEAR(g.vertices.back().position.z, -3.0f, 1e-6f);
}

}  // namespace
