// The sphere's layout on the CPU: counts, radius, normals, winding and closedness.
#include "mesh/sphere_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

// Ring i at polar angle theta = pi * i / stacks, slice j at phi = pi / 2 - 2 pi j / slices: each
// ring starts at +y and turns towards +x.
TEST(SphereGeometry, RingsStartAtPlusYAndTurnTowardsPlusX) {
    const SphereGeometry small = BuildSphere(1.0f, 3, 4);
    const struct {
        size_t vertex;
        float x, y, z;
    } expected[] = {
        {1, 0.0f, 0.70710678f, 0.70710678f},
        {2, 0.61237244f, -0.35355339f, 0.70710678f},
        {3, -0.61237244f, -0.35355339f, 0.70710678f},
        {4, 0.0f, 1.0f, 0.0f},
        {7, 0.0f, 0.70710678f, -0.70710678f},
    };
    for (const auto& e : expected) {
        const D3DXVECTOR3 p = small.vertices.at(e.vertex).position;
        EXPECT_NEAR(p.x, e.x, 1e-6f) << "vertex " << e.vertex;
        EXPECT_NEAR(p.y, e.y, 1e-6f) << "vertex " << e.vertex;
        EXPECT_NEAR(p.z, e.z, 1e-6f) << "vertex " << e.vertex;
    }

    const unsigned slices = 32, stacks = 32;
    const SphereGeometry g = BuildSphere(2.0f, slices, stacks);
    for (unsigned i = 1; i < stacks; ++i) {
        const double theta = 3.14159265358979 * i / stacks;
        for (unsigned j = 0; j < slices; ++j) {
            const double phi = 3.14159265358979 / 2 - 2 * 3.14159265358979 * j / slices;
            const D3DXVECTOR3 p = g.vertices.at(1 + (i - 1) * slices + j).position;
            ASSERT_NEAR(p.x, 2 * std::sin(theta) * std::cos(phi), 1e-5) << i << "," << j;
            ASSERT_NEAR(p.y, 2 * std::sin(theta) * std::sin(phi), 1e-5) << i << "," << j;
            ASSERT_NEAR(p.z, 2 * std::cos(theta), 1e-5) << i << "," << j;
        }
    }
}

TEST(SphereGeometry, PolesOnTheZAxis) {
    const SphereGeometry g = BuildSphere(3.0f, 8, 6);
    EXPECT_NEAR(g.vertices.front().position.z, 3.0f, 1e-6f);
    EXPECT_NEAR(g.vertices.back().position.z, -3.0f, 1e-6f);
}

}  // namespace
