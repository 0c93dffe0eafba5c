/*
 * Computes the vertices and triangle indices of a sphere, and finds which triangles of an index
 * list share edges. BuildSphere stores the +z pole first, then the rings from top to bottom, then
 * the -z pole, and its index arithmetic depends on that order. TriangleAdjacency looks at indices
 * and not at positions, so it finds neighbours only where triangles use the same vertices.
 */
#include "sphere_geometry.h"

#include <cmath>
#include <map>
#include <utility>

namespace vellmora::d3dx {

SphereGeometry BuildSphere(float radius, unsigned slices, unsigned stacks) {
    SphereGeometry g;
    g.vertices.reserve(SphereVertexCount(slices, stacks));
    g.indices.reserve(SphereTriangleCount(slices, stacks) * 3);

    // The unit vector is also the normal, so normals keep length 1 whatever the radius, even 0.
    auto add = [&](const D3DXVECTOR3& unit) { g.vertices.push_back({unit * radius, unit}); };
    add(D3DXVECTOR3(0, 0, 1));
    for (unsigned i = 1; i < stacks; ++i) {
        // Runs strictly between the poles: 4 stacks give rings at 45, 90 and 135 degrees.
        const float theta = D3DX_PI * static_cast<float>(i) / static_cast<float>(stacks);
        for (unsigned j = 0; j < slices; ++j) {
            // Each ring starts at +y and turns towards +x, as D3DX orders its vertices.
            const float phi = D3DX_PI / 2 - 2 * D3DX_PI * static_cast<float>(j) / static_cast<float>(slices);
            add(D3DXVECTOR3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)));
        }
    }
    add(D3DXVECTOR3(0, 0, -1));

    // The 1 skips the pole at index 0, and the modulo closes the ring: with 8 slices, ring(1, 8)
    // is 1 + 8 + 0 = 9, the first vertex of the second ring.
    const auto ring = [slices](unsigned i, unsigned j) { return static_cast<std::uint16_t>(1 + i * slices + j % slices); };
    const auto triangle = [&g](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        g.indices.insert(g.indices.end(), {a, b, c});
    };
    const unsigned rings = stacks - 1;
    const auto bottom = static_cast<std::uint16_t>(g.vertices.size() - 1);
    // Slice j + 1 lies clockwise of slice j seen from +z; every triangle below is clockwise
    // seen from outside.
    for (unsigned j = 0; j < slices; ++j) triangle(0, ring(0, j + 1), ring(0, j));
    // With 2 stacks there is a single ring, so this loop does nothing and the two pole fans meet
    // at that ring.
    for (unsigned i = 0; i + 1 < rings; ++i) {
        for (unsigned j = 0; j < slices; ++j) {
            triangle(ring(i, j), ring(i, j + 1), ring(i + 1, j));
            triangle(ring(i, j + 1), ring(i + 1, j + 1), ring(i + 1, j));
        }
    }
    for (unsigned j = 0; j < slices; ++j) triangle(bottom, ring(rings - 1, j), ring(rings - 1, j + 1));
    return g;
}

std::vector<DWORD> TriangleAdjacency(const std::vector<std::uint16_t>& indices) {
    const size_t triangles = indices.size() / 3;
    std::vector<DWORD> adjacency(triangles * 3, 0xFFFFFFFFu);
    // Each undirected edge remembers the first (triangle, edge) that used it.
    std::map<std::pair<std::uint16_t, std::uint16_t>, size_t> firstUse;
    for (size_t t = 0; t < triangles; ++t) {
        for (size_t e = 0; e < 3; ++e) {
            std::uint16_t a = indices[t * 3 + e], b = indices[t * 3 + (e + 1) % 3];
            if (a > b) std::swap(a, b);
            // The stored number holds both parts: 7 is edge 1 of triangle 2. Sorting a and b first
            // lets two triangles that run along an edge in opposite directions find each other. A
            // third user of an edge is paired with the first and replaces its earlier neighbour.
            const auto [it, inserted] = firstUse.try_emplace({a, b}, t * 3 + e);
            if (!inserted) {
                adjacency[t * 3 + e] = static_cast<DWORD>(it->second / 3);
                adjacency[it->second] = static_cast<DWORD>(t);
            }
        }
    }
    return adjacency;
}

}  // namespace vellmora::d3dx
