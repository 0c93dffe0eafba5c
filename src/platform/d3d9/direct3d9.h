// IDirect3D9: the adapter (the OpenGL implementation reached through SDL for windows or EGL
// surfaceless for headless use), its capabilities and device creation.
#pragma once

#include "egl_context.h"
#include "gl_capabilities.h"
#include "sdl_gl_context.h"

#include <com_object.h>
#include <com_ptr.h>
#include <d3d9.h>

#include <memory>

struct SDL_Window;

namespace vellmora::d3d9 {

using WindowLookup = SDL_Window* (*)(HWND);

class Direct3D9 final : public ComObject<IDirect3D9> {
public:
    // Over SDL windows found through lookup; null without video or OpenGL 3.3.
    static Direct3D9* CreateWindowed(WindowLookup lookup);
    // Over EGL surfaceless; devices get width x height back buffers when asked for 0 x 0.
    static Direct3D9* CreateHeadless(UINT width, UINT height);

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSampleType, DWORD* qualityLevels) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentationParameters,
                         IDirect3DDevice9** returnedDeviceInterface) override;

    const GlCapabilities& capabilities() const { return capabilities_; }

private:
    Direct3D9() = default;
    HRESULT CreateDeviceUnguarded(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                  D3DPRESENT_PARAMETERS* presentationParameters,
                                  IDirect3DDevice9** returnedDeviceInterface);
    ~Direct3D9() override;

    WindowLookup lookup_ = nullptr;  // null for headless
    bool sdlVideo_ = false;
    EGLDisplay egl_ = EGL_NO_DISPLAY;
    UINT headlessWidth_ = 0;
    UINT headlessHeight_ = 0;
    GlCapabilities capabilities_;
    // The context the capabilities were read in, kept for the first device: one context and
    // one hidden window in all, rather than a probe of each next to the device's own.
    std::unique_ptr<SdlGlContext> spareSdl_;
    std::unique_ptr<EglContext> spareEgl_;
};

// Whether the layer makes resources of the type, format and usage (textures, the back buffer's
// render target and depth-stencil formats).
bool MakesFormat(const GlCapabilities& caps, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format);

// D3D_OK with *qualityLevels = 1 when both GL and D3D allow the count for the format.
HRESULT CheckMultiSample(const GlCapabilities& caps, D3DFORMAT format, D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels);

}  // namespace vellmora::d3d9
