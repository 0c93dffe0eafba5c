// IDirect3DIndexBuffer9 over a GpuBuffer, with 16- or 32-bit indices.
#pragma once

#include "device_buffer.h"

namespace vellmora::d3d9 {

class IndexBuffer final : public DeviceBuffer<IndexBuffer, IDirect3DIndexBuffer9> {
public:
    // Once out is known to be non-null it is cleared before the other checks, so a failed call
    // leaves null there.
    static HRESULT Create(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DIndexBuffer9** out);

    // Create lets through only sizes 2 and 4, so anything but 2 means 32-bit indices.
    GLenum indexType() const { return indexSize_ == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT; }
    UINT indexSize() const { return indexSize_; }

private:
    IndexBuffer(Device* device, UINT length, DWORD usage, D3DPOOL pool, UINT indexSize);
    ~IndexBuffer() override { LeaveDevice(this); }

    UINT indexSize_;
};

}  // namespace vellmora::d3d9
