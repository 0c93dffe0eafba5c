// IDirect3DVertexBuffer9 over a GpuBuffer.
#pragma once

#include "com_object.h"
#include "gpu_buffer.h"

#include <cstdint>

namespace vellmora::d3d9 {

class Device;

class VertexBuffer final : public ComObject<IDirect3DVertexBuffer9> {
public:
    static HRESULT Create(Device* device, UINT length, DWORD usage, D3DPOOL pool, IDirect3DVertexBuffer9** out);

    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    std::uint64_t serial() const { return serial_; }
    const GpuBuffer& storage() const { return storage_; }

private:
    VertexBuffer(Device* device, UINT length, DWORD usage);
    ~VertexBuffer() override;

    RefPtr<Device> device_;
    std::uint64_t serial_;
    GpuBuffer storage_;
};

}  // namespace vellmora::d3d9
