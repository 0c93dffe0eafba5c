/*
 * Creates vertex buffers on top of DeviceBuffer and gives each a serial from the device, by which
 * the vertex array cache recognises it.
 */
#include "vertex_buffer.h"

#include "d3d9_util.h"
#include "device.h"
#include "log.h"

namespace vellmora::d3d9 {

HRESULT VertexBuffer::Create(Device* device, UINT length, DWORD usage, D3DPOOL pool, IDirect3DVertexBuffer9** out)
{
    if (out == nullptr) {
        return Refuse("IDirect3DDevice9::CreateVertexBuffer", "no place for the buffer");
    }
    *out = nullptr;
    if (length == 0 || !IsBufferPool(pool) || !device->MakeCurrent()) {
        return Refuse("IDirect3DDevice9::CreateVertexBuffer", "zero length, an unsupported pool or no current context");
    }
    // Checked before construction, so an oversized request gets its own error code and allocates
    // nothing.
    if (length > kMaxResourceBytes) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = new VertexBuffer(device, length, usage, pool);
    return D3D_OK;
}

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, D3DPOOL pool)
    : DeviceBuffer(device, length, usage, pool), serial_(device->NextSerial())
{
}

}  // namespace vellmora::d3d9
