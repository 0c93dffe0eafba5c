/*
 * Checks an index buffer request, turns its format into an index size in bytes and builds the
 * object, which keeps that size while the DeviceBuffer base takes length, usage and pool.
 */
#include "index_buffer.h"

#include "d3d9_util.h"
#include "device.h"
#include "log.h"

namespace vellmora::d3d9 {

HRESULT IndexBuffer::Create(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** out)
{
    if (out == nullptr) {
        return Refuse("IDirect3DDevice9::CreateIndexBuffer", "no place for the buffer");
    }
    *out = nullptr;
    // Zero stands for any other format and is refused below. A length of 3 passes with 16-bit
    // indices but not with 32-bit ones, as 3 < 4.
    const UINT indexSize = format == D3DFMT_INDEX16 ? 2u : format == D3DFMT_INDEX32 ? 4u : 0u;
    // MakeCurrent is tested last, so a bad argument is refused before the context is touched.
    if (indexSize == 0 || length < indexSize || !IsBufferPool(pool) || !device->MakeCurrent()) {
        return Refuse("IDirect3DDevice9::CreateIndexBuffer",
                      "an unsupported format or pool, too short, or no current context");
    }
    if (length > kMaxResourceBytes) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = new IndexBuffer(device, length, usage, pool, indexSize);
    return D3D_OK;
}

IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DPOOL pool, UINT indexSize)
    : DeviceBuffer(device, length, usage, pool), indexSize_(indexSize)
{
}

}  // namespace vellmora::d3d9
