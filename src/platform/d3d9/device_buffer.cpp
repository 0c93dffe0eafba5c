/*
 * Common part of the vertex and index buffers: it keeps a reference to the device, counts the
 * buffer in the device's pool tally and passes locks on to storage_.
 */
#include "device_buffer.h"

#include "device.h"
#include "index_buffer.h"
#include "log.h"
#include "vertex_buffer.h"

namespace vellmora::d3d9 {

template <class Derived, class Interface>
DeviceBuffer<Derived, Interface>::DeviceBuffer(Device* device, UINT length, DWORD usage, D3DPOOL pool)
    : device_(ComPtr<Device>::Share(device)), pool_(pool), storage_(length, usage)
{
    device_->CountPoolResource(pool_, +1);
}

template <class Derived, class Interface>
DeviceBuffer<Derived, Interface>::~DeviceBuffer() = default;

// Undoes the constructor's count, so it has to run once per buffer; a D3DPOOL_DEFAULT buffer that
// skipped it would make Reset refuse from then on.
template <class Derived, class Interface>
void DeviceBuffer<Derived, Interface>::LeaveDevice(const Derived* self)
{
    device_->MakeCurrent();
    device_->Forget(self);
    device_->CountPoolResource(pool_, -1);
}

template <class Derived, class Interface>
HRESULT DeviceBuffer<Derived, Interface>::Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags)
{
    return storage_.Lock(offsetToLock, sizeToLock, data, flags);
}

template <class Derived, class Interface>
HRESULT DeviceBuffer<Derived, Interface>::Unlock()
{
    // Lock does without this step. On failure storage_.Unlock() is not reached.
    if (!device_->MakeCurrent()) {
        return Refuse("Unlock", "the device's GL context cannot be made current");
    }
    return storage_.Unlock();
}

// The member definitions are in this source file, so another buffer type needs its own
// instantiation here to link.
template class DeviceBuffer<VertexBuffer, IDirect3DVertexBuffer9>;
template class DeviceBuffer<IndexBuffer, IDirect3DIndexBuffer9>;

}  // namespace vellmora::d3d9
