/*
 * Draws a finished indexed triangle mesh and hands out its parts. The constructor takes over the
 * buffers, the declaration and its element list, and the other methods read these without changing
 * them. DrawSubset binds them to the device and draws, while the getters give callers a copy of
 * the elements or a further reference to a buffer.
 */
#include "d3dx_mesh.h"

#include <layer_log.h>

#include <algorithm>

namespace vellmora::d3dx {

Mesh::Mesh(IDirect3DDevice9* device, ComPtr<IDirect3DVertexBuffer9> vertices, ComPtr<IDirect3DIndexBuffer9> indices,
           ComPtr<IDirect3DVertexDeclaration9> declaration, std::vector<D3DVERTEXELEMENT9> elements,
           DWORD vertexCount, DWORD faceCount, DWORD bytesPerVertex, DWORD options)
    : device_(ComPtr<IDirect3DDevice9>::Share(device)),
      vertices_(std::move(vertices)),
      indices_(std::move(indices)),
      declaration_(std::move(declaration)),
      elements_(std::move(elements)),
      vertexCount_(vertexCount),
      faceCount_(faceCount),
      bytesPerVertex_(bytesPerVertex),
      options_(options) {}

// Subsets other than 0 hold no triangles and draw nothing.
HRESULT Mesh::DrawSubset(DWORD attribId) {
    if (attribId != 0) return D3D_OK;
    // The declaration, stream and indices stay bound after the draw. A failed bind skips the draw
    // and its error is returned.
    HRESULT hr = device_->SetVertexDeclaration(declaration_.get());
    if (SUCCEEDED(hr)) hr = device_->SetStreamSource(0, vertices_.get(), 0, bytesPerVertex_);
    if (SUCCEEDED(hr)) hr = device_->SetIndices(indices_.get());
    if (SUCCEEDED(hr)) hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount_, 0, faceCount_);
    return hr;
}

HRESULT Mesh::GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
    if (!declaration) return Refuse("ID3DXMesh::GetDeclaration", "no place for the declaration");
    // Copies as many elements as the mesh was given, terminator included: three for a sphere. The
    // list must fit in MAX_FVF_DECL_SIZE entries.
    std::copy(elements_.begin(), elements_.end(), declaration);
    return D3D_OK;
}

// The caller receives a reference of its own and has to release it.
HRESULT Mesh::GetVertexBuffer(IDirect3DVertexBuffer9** vertexBuffer) {
    if (!vertexBuffer) return Refuse("ID3DXMesh::GetVertexBuffer", "no place for the buffer");
    *vertexBuffer = ComPtr<IDirect3DVertexBuffer9>::Share(vertices_.get()).Detach();
    return D3D_OK;
}

HRESULT Mesh::GetIndexBuffer(IDirect3DIndexBuffer9** indexBuffer) {
    if (!indexBuffer) return Refuse("ID3DXMesh::GetIndexBuffer", "no place for the buffer");
    *indexBuffer = ComPtr<IDirect3DIndexBuffer9>::Share(indices_.get()).Detach();
    return D3D_OK;
}

}  // namespace vellmora::d3dx
