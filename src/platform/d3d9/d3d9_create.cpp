// Direct3DCreate9: the windowed Direct3D object, over the Win32 layer's SDL windows. Built
// only together with that layer.
#include "direct3d9.h"
#include "log.h"

#include <sdl_window_access.h>

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION) {
        return nullptr;
    }
    return vellmora::Guarded("Direct3DCreate9", static_cast<IDirect3D9*>(nullptr), []() -> IDirect3D9* {
        return vellmora::d3d9::Direct3D9::CreateWindowed(&vellmora::win32::SdlWindowFromHandle);
    });
}
