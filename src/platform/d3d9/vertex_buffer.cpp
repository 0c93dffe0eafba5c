#include "vertex_buffer.h"

#include "d3d9_util.h"
#include "device.h"

namespace vellmora::d3d9 {

HRESULT VertexBuffer::Create(Device* device, UINT length, DWORD usage, D3DPOOL pool, IDirect3DVertexBuffer9** out)
{
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = nullptr;
    if (length == 0 || !IsBufferPool(pool) || !device->MakeCurrent()) {
        return D3DERR_INVALIDCALL;
    }
    if (length > kMaxResourceBytes) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = new VertexBuffer(device, length, usage);
    return D3D_OK;
}

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage)
    : device_(RefPtr<Device>::Share(device)), serial_(device->NextSerial()), storage_(length, usage)
{
}

VertexBuffer::~VertexBuffer()
{
    device_->MakeCurrent();
    device_->Forget(this);
}

HRESULT VertexBuffer::Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags)
{
    return storage_.Lock(offsetToLock, sizeToLock, data, flags);
}

HRESULT VertexBuffer::Unlock()
{
    if (!device_->MakeCurrent()) {
        return D3DERR_INVALIDCALL;
    }
    return storage_.Unlock();
}

}  // namespace vellmora::d3d9
