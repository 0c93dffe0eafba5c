// ID3DXMesh over device-made buffers: one vertex buffer, one 16-bit index buffer, one
// declaration and a single subset (0) covering every triangle.
#pragma once

#include <com_object.h>
#include <com_ptr.h>
#include <d3dx9.h>

#include <vector>

namespace vellmora::d3dx {

// Its members are set once by the constructor, and none of the methods declared here changes them
// afterwards.
class Mesh final : public ComObject<ID3DXMesh> {
public:
    // The counts and the stride must match what the buffers hold: they are stored unchecked, and
    // DrawSubset passes them to the device as they are. The elements must end with the terminator.
    Mesh(IDirect3DDevice9* device, ComPtr<IDirect3DVertexBuffer9> vertices, ComPtr<IDirect3DIndexBuffer9> indices,
         ComPtr<IDirect3DVertexDeclaration9> declaration, std::vector<D3DVERTEXELEMENT9> elements, DWORD vertexCount,
         DWORD faceCount, DWORD bytesPerVertex, DWORD options);

    HRESULT DrawSubset(DWORD attribId) override;
    DWORD GetNumFaces() override { return faceCount_; }
    DWORD GetNumVertices() override { return vertexCount_; }
    DWORD GetNumBytesPerVertex() override { return bytesPerVertex_; }
    // Reports the flags given at construction; drawing does not depend on them.
    DWORD GetOptions() override { return options_; }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override;
    HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** vertexBuffer) override;
    HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** indexBuffer) override;

private:
    ComPtr<IDirect3DDevice9> device_;
    ComPtr<IDirect3DVertexBuffer9> vertices_;
    ComPtr<IDirect3DIndexBuffer9> indices_;
    ComPtr<IDirect3DVertexDeclaration9> declaration_;
    std::vector<D3DVERTEXELEMENT9> elements_;  // terminator included
    // bytesPerVertex_ doubles as the stream stride in DrawSubset, where vertexCount_ and
    // faceCount_ set the range drawn.
    DWORD vertexCount_, faceCount_, bytesPerVertex_, options_;
};

}  // namespace vellmora::d3dx
