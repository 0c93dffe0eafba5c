// IDirect3DSurface9 for the device's back buffer, as GetBackBuffer hands it out: a render
// target that GetRenderTargetData copies from. It describes the back buffer as it is now, so a
// reference kept across a Reset sees the new size; it is not lockable.
#pragma once

#include <com_object.h>
#include <com_ptr.h>
#include <d3d9.h>

namespace vellmora::d3d9 {

class Device;

class BackBufferSurface final : public ComObject<IDirect3DSurface9> {
public:
    explicit BackBufferSurface(Device* device);

    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    Device* device() const { return device_.get(); }

private:
    ~BackBufferSurface() override = default;

    ComPtr<Device> device_;
};

}  // namespace vellmora::d3d9
