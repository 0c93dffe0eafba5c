// The back buffer as a surface, and copying it into system memory.
#include "back_buffer_surface.h"
#include "device.h"
#include "layer_cast.h"
#include "log.h"
#include "system_memory_surface.h"

namespace vellmora::d3d9 {

// Size comes from the back buffer itself, format and multisampling from the presentation
// parameters. GetRenderTargetData holds its destination against this description.
D3DSURFACE_DESC Device::BackBufferDesc() const
{
    return D3DSURFACE_DESC{params_.BackBufferFormat,     D3DRTYPE_SURFACE,       D3DUSAGE_RENDERTARGET,
                           D3DPOOL_DEFAULT,              params_.MultiSampleType, params_.MultiSampleQuality,
                           backBuffer_->width(),         backBuffer_->height()};
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface)
{
    constexpr const char* where = "IDirect3DDevice9::GetBackBuffer";
    if (surface == nullptr) {
        return Refuse(where, "no place for the surface");
    }
    *surface = nullptr;
    // The surface pointer is already null by now, so a refused request leaves no stale pointer
    // with the caller.
    if (swapChain != 0 || backBuffer != 0 || type != D3DBACKBUFFER_TYPE_MONO) {
        return Refuse(where, "there is one swap chain with one mono back buffer");
    }
    // The allocation can throw, and no C++ exception may leave a COM method, so it runs inside
    // Guarded.
    return Guarded(where, [&] {
        *surface = new BackBufferSurface(this);
        return D3D_OK;
    });
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** surface, HANDLE* sharedHandle)
{
    if (sharedHandle != nullptr) {
        return Refuse("IDirect3DDevice9::CreateOffscreenPlainSurface", "shared handles are not supported");
    }
    // Size, format, pool and the output pointer are passed on as they came;
    // SystemMemorySurface::Create answers for them.
    return Guarded("IDirect3DDevice9::CreateOffscreenPlainSurface",
                   [&] { return SystemMemorySurface::Create(width, height, format, pool, surface); });
}

// The picture as it will be presented: a multisampled back buffer is resolved first, as the
// presentation does.
HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface)
{
    constexpr const char* where = "IDirect3DDevice9::GetRenderTargetData";
    const BackBufferSurface* source = LayerCast<BackBufferSurface>(renderTarget);
    SystemMemorySurface* target = LayerCast<SystemMemorySurface>(destSurface);
    // A back buffer surface of another device is refused too: ReadBack reads this device's back
    // buffer, whichever surface was passed.
    if (source == nullptr || source->device() != this) {
        return Refuse(where, "the source is not this device's back buffer");
    }
    if (target == nullptr) {
        return Refuse(where, "the destination is not a system-memory surface");
    }
    const D3DSURFACE_DESC desc = BackBufferDesc();
    // Nothing here scales or converts, so size and format must match exactly: an 800 x 600 back
    // buffer needs an 800 x 600 destination of the same format.
    if (target->width() != desc.Width || target->height() != desc.Height || target->format() != desc.Format) {
        return Refuse(where, "the destination's size or format is not the back buffer's");
    }
    // ReadBack reports the size it read, which the check above has already settled, so both values
    // are dropped.
    UINT width = 0;
    UINT height = 0;
    return ReadBack(target->texels(), width, height);
}

}  // namespace vellmora::d3d9
