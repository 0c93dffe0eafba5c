// IDirect3DIndexBuffer9 over a GpuBuffer, with 16- or 32-bit indices.
#pragma once

#include "com_object.h"
#include "gpu_buffer.h"

namespace vellmora::d3d9 {

class Device;

class IndexBuffer final : public ComObject<IDirect3DIndexBuffer9> {
public:
    static HRESULT Create(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DIndexBuffer9** out);

    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    const GpuBuffer& storage() const { return storage_; }
    GLenum indexType() const { return indexSize_ == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT; }
    UINT indexSize() const { return indexSize_; }

private:
    IndexBuffer(Device* device, UINT length, DWORD usage, UINT indexSize);
    ~IndexBuffer() override;

    RefPtr<Device> device_;
    GpuBuffer storage_;
    UINT indexSize_;
};

}  // namespace vellmora::d3d9
