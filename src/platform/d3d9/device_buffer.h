// What vertex and index buffers share: the reference to their device, the GpuBuffer storage,
// Lock and Unlock, and telling the device when they go. Derived is the buffer class itself.
#pragma once

#include "gpu_buffer.h"

#include <com_object.h>
#include <com_ptr.h>
#include <d3d9.h>

namespace vellmora::d3d9 {

class Device;

template <class Derived, class Interface>
class DeviceBuffer : public ComObject<Interface> {
public:
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    const GpuBuffer& storage() const { return storage_; }

protected:
    DeviceBuffer(Device* device, UINT length, DWORD usage, D3DPOOL pool);
    ~DeviceBuffer() override;
    // Called by the derived destructor, while the buffer is still whole: the device drops
    // every binding and cached vertex array of it.
    void LeaveDevice(const Derived* self);

private:
    ComPtr<Device> device_;
    D3DPOOL pool_;
    GpuBuffer storage_;
};

class VertexBuffer;
class IndexBuffer;
extern template class DeviceBuffer<VertexBuffer, IDirect3DVertexBuffer9>;
extern template class DeviceBuffer<IndexBuffer, IDirect3DIndexBuffer9>;

}  // namespace vellmora::d3d9
