// Resource creation of the device.
#include "device.h"
#include "index_buffer.h"
#include "log.h"
#include "texture.h"
#include "vertex_buffer.h"
#include "vertex_declaration.h"

namespace vellmora::d3d9 {

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE* sharedHandle)
{
    // Refused before anything is created, and the caller's texture pointer is left as it was.
    if (sharedHandle != nullptr) {
        return Refuse("IDirect3DDevice9::CreateTexture", "shared handles are not supported");
    }
    // Size, levels, usage, format and pool are passed on unchecked; judging them is left to
    // Texture::Create.
    return Guarded("IDirect3DDevice9::CreateTexture",
                   [&] { return Texture::Create(this, width, height, levels, usage, format, pool, texture); });
}

// The fourth-from-last input, the FVF code, is unnamed and has no effect: draws take their vertex
// layout from the declaration set on the device.
HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** vertexBuffer, HANDLE* sharedHandle)
{
    if (sharedHandle != nullptr) {
        return Refuse("IDirect3DDevice9::CreateVertexBuffer", "shared handles are not supported");
    }
    return Guarded("IDirect3DDevice9::CreateVertexBuffer",
                   [&] { return VertexBuffer::Create(this, length, usage, pool, vertexBuffer); });
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle)
{
    if (sharedHandle != nullptr) {
        return Refuse("IDirect3DDevice9::CreateIndexBuffer", "shared handles are not supported");
    }
    // The format goes along here because a draw needs the index size and type, both of which it
    // asks of the index buffer.
    return Guarded("IDirect3DDevice9::CreateIndexBuffer",
                   [&] { return IndexBuffer::Create(this, length, usage, format, pool, indexBuffer); });
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration)
{
    // There is no shared handle to refuse; the elements, null or not, go to
    // VertexDeclaration::Create as they came.
    return Guarded("IDirect3DDevice9::CreateVertexDeclaration",
                   [&] { return VertexDeclaration::Create(this, elements, declaration); });
}

}  // namespace vellmora::d3d9
