/*
 * Answers for the back buffer without holding pixels or a description: each GetDesc asks the
 * device afresh, and both lock calls are refused.
 */
#include "back_buffer_surface.h"

#include "device.h"
#include "log.h"

namespace vellmora::d3d9 {

// The device is kept in a ComPtr because GetDesc needs it later.
BackBufferSurface::BackBufferSurface(Device* device) : device_(ComPtr<Device>::Share(device)) {}

HRESULT BackBufferSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (desc == nullptr) {
        return Refuse("IDirect3DSurface9::GetDesc", "no place for the description");
    }
    *desc = device_->BackBufferDesc();
    return D3D_OK;
}

HRESULT BackBufferSurface::LockRect(D3DLOCKED_RECT*, const RECT*, DWORD)
{
    return Refuse("IDirect3DSurface9::LockRect", "the back buffer is not lockable; copy it with GetRenderTargetData");
}

HRESULT BackBufferSurface::UnlockRect()
{
    return Refuse("IDirect3DSurface9::UnlockRect", "the back buffer is not lockable");
}

}  // namespace vellmora::d3d9
