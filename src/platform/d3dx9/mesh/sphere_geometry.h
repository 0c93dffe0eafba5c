// The vertices and triangles of a UV sphere about the z axis, as D3DX lays it out: a pole
// vertex at +z and at -z, and stacks - 1 rings of slices vertices between them.
#pragma once

#include <d3dx9math.h>

#include <cstdint>
#include <vector>

namespace vellmora::d3dx {

struct SphereVertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
};

struct SphereGeometry {
    std::vector<SphereVertex> vertices;
    // Three indices per triangle, clockwise as seen from outside (Direct3D's front faces).
    std::vector<std::uint16_t> indices;
};

// Vertex and triangle counts of a sphere; the caller checks they fit 16-bit indices.
constexpr std::uint64_t SphereVertexCount(std::uint64_t slices, std::uint64_t stacks) {
    return slices * (stacks - 1) + 2;
}
constexpr std::uint64_t SphereTriangleCount(std::uint64_t slices, std::uint64_t stacks) {
    return 2 * slices * (stacks - 1);
}

// Requires slices >= 2, stacks >= 2 and a vertex count below 65536.
SphereGeometry BuildSphere(float radius, unsigned slices, unsigned stacks);

// Three neighbouring triangles per triangle (0xFFFFFFFF where an edge has none).
std::vector<DWORD> TriangleAdjacency(const std::vector<std::uint16_t>& indices);

}  // namespace vellmora::d3dx
