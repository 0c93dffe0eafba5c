// IDirect3DVertexBuffer9 over a GpuBuffer.
#pragma once

#include "device_buffer.h"

#include <cstdint>

namespace vellmora::d3d9 {

class VertexBuffer final : public DeviceBuffer<VertexBuffer, IDirect3DVertexBuffer9> {
public:
    static HRESULT Create(Device* device, UINT length, DWORD usage, D3DPOOL pool, IDirect3DVertexBuffer9** out);

    std::uint64_t serial() const { return serial_; }

private:
    VertexBuffer(Device* device, UINT length, DWORD usage, D3DPOOL pool);
    // Called here rather than in the base, while the object is still a complete VertexBuffer.
    ~VertexBuffer() override { LeaveDevice(this); }

    // Identifies the buffer in cache keys, where a pointer could match a later buffer at the same
    // address.
    std::uint64_t serial_;
};

}  // namespace vellmora::d3d9
