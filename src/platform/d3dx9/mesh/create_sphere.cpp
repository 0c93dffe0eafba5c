// D3DXCreateSphere: geometry built on the CPU, copied into managed device buffers.
#include "d3dx_mesh.h"
#include "sphere_geometry.h"

#include <api_guard.h>
#include <layer_log.h>

#include <cstring>

namespace vellmora::d3dx {
namespace {

// Serves the vertex and the index buffer alike, since both have the same Lock and Unlock. Offset 0
// and size 0 lock the whole buffer, so bytes must not exceed the size the buffer was created with.
template <class Buffer>
HRESULT Fill(Buffer* buffer, const void* data, size_t bytes) {
    void* target = nullptr;
    const HRESULT hr = buffer->Lock(0, 0, &target, 0);
    if (FAILED(hr)) return hr;
    std::memcpy(target, data, bytes);
    return buffer->Unlock();
}

HRESULT CreateSphere(IDirect3DDevice9* device, float radius, UINT slices, UINT stacks, ID3DXMesh** mesh,
                     ID3DXBuffer** adjacency) {
    // Counted in 64 bits, so huge arguments cannot wrap to a small number. 255 slices and 256
    // stacks give 255 * 255 + 2 = 65027 vertices and pass; 256 and 257 give 65538 and are refused.
    // This must come before BuildSphere, which narrows its indices to 16 bits.
    if (SphereVertexCount(slices, stacks) > 0xFFFF)
        return Refuse("D3DXCreateSphere", "more vertices than 16-bit indices reach");
    const SphereGeometry g = BuildSphere(radius, slices, stacks);
    const auto vertexBytes = static_cast<UINT>(g.vertices.size() * sizeof(SphereVertex));
    const auto indexBytes = static_cast<UINT>(g.indices.size() * sizeof(g.indices[0]));
    // The normal starts at byte 12, after the three 4-byte floats of the position. The end marker
    // is part of the list because Mesh::GetDeclaration copies the list as it stands.
    const std::vector<D3DVERTEXELEMENT9> elements = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        D3DDECL_END(),
    };

    ComPtr<IDirect3DVertexBuffer9> vertices;
    ComPtr<IDirect3DIndexBuffer9> indices;
    ComPtr<IDirect3DVertexDeclaration9> declaration;
    // Each step runs only if the ones before it succeeded, so hr ends up holding the first
    // failure.
    HRESULT hr = device->CreateVertexBuffer(vertexBytes, 0, 0, D3DPOOL_MANAGED, vertices.out(), nullptr);
    if (SUCCEEDED(hr)) hr = Fill(vertices.get(), g.vertices.data(), vertexBytes);
    if (SUCCEEDED(hr)) hr = device->CreateIndexBuffer(indexBytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, indices.out(), nullptr);
    if (SUCCEEDED(hr)) hr = Fill(indices.get(), g.indices.data(), indexBytes);
    if (SUCCEEDED(hr)) hr = device->CreateVertexDeclaration(elements.data(), declaration.out());
    if (FAILED(hr)) return hr;

    ComPtr<ID3DXBuffer> adjacencyBuffer;
    // Done before the mesh is made, so a failure here returns with *mesh still null.
    if (adjacency) {
        const std::vector<DWORD> neighbours = TriangleAdjacency(g.indices);
        hr = D3DXCreateBuffer(static_cast<DWORD>(neighbours.size() * sizeof(DWORD)), adjacencyBuffer.out());
        if (FAILED(hr)) return hr;
        std::memcpy(adjacencyBuffer->GetBufferPointer(), neighbours.data(), neighbours.size() * sizeof(DWORD));
    }
    *mesh = new Mesh(device, std::move(vertices), std::move(indices), std::move(declaration), elements,
                     static_cast<DWORD>(g.vertices.size()), static_cast<DWORD>(g.indices.size() / 3),
                     sizeof(SphereVertex), D3DXMESH_MANAGED);
    if (adjacency) *adjacency = adjacencyBuffer.Detach();
    return D3D_OK;
}

}  // namespace
}  // namespace vellmora::d3dx

HRESULT D3DXCreateSphere(IDirect3DDevice9* device, FLOAT radius, UINT slices, UINT stacks, ID3DXMesh** mesh,
                         ID3DXBuffer** adjacency) {
    if (mesh) *mesh = nullptr;
    if (adjacency) *adjacency = nullptr;
    // Written as a negated >= so that a NaN radius is refused too; a radius of 0 passes. With 1
    // stack there would be no ring between the poles for BuildSphere to join.
    if (!device || !mesh || !(radius >= 0.0f) || slices < 2 || stacks < 2)
        return vellmora::Refuse("D3DXCreateSphere",
                                "no device, no place for the mesh, a negative radius or fewer than 2 slices or stacks");
    return vellmora::Guarded("D3DXCreateSphere", [&] {
        return vellmora::d3dx::CreateSphere(device, radius, slices, stacks, mesh, adjacency);
    });
}
