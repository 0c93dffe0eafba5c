/*
 * Answers what formats, sample counts and display mode the adapter offers, and creates devices
 * over SDL windows or a surfaceless EGL display. Either factory reads the GL capabilities once, in
 * a probe context, and the format and multisample queries answer from that stored copy without
 * calling GL. The probe context is then kept as a spare that device creation tries to use before
 * making a new one. A null lookup_ stands for headless use and decides where the display mode
 * comes from and which kind of context a device gets.
 */
#include "direct3d9.h"

#include "device.h"
#include "log.h"
#include "texture.h"

#include <SDL.h>
#include <driver_shader_cache.h>

#include <algorithm>

namespace vellmora::d3d9 {

namespace {

constexpr DWORD kVertexProcessing =
    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;

bool ValidBehaviorFlags(DWORD flags)
{
    const DWORD processing = flags & kVertexProcessing;
    // Exactly one processing bit may be set. Software with hardware is 0x20 | 0x40 = 0x60, and
    // 0x60 & 0x5F leaves 0x40, so the pair is refused.
    const bool oneProcessing = processing != 0 && (processing & (processing - 1)) == 0;
    // A pure device is accepted only together with hardware vertex processing.
    const bool pureOk = (flags & D3DCREATE_PUREDEVICE) == 0 || processing == D3DCREATE_HARDWARE_VERTEXPROCESSING;
    const DWORD known = kVertexProcessing | D3DCREATE_PUREDEVICE | D3DCREATE_FPU_PRESERVE | D3DCREATE_MULTITHREADED;
    return oneProcessing && pureOk && (flags & ~known) == 0;
}

// Reads the capabilities in a context of its own hidden window, since no device window exists
// yet; the context is kept for the first device.
std::unique_ptr<SdlGlContext> ProbeSdl(GlCapabilities& caps)
{
    auto context = SdlGlContext::CreateHidden();
    // The order matters: capabilities can be read only in a current context. If a step fails, the
    // context is destroyed on return.
    return context && context->MakeCurrent() && QueryGlCapabilities(caps) ? std::move(context) : nullptr;
}

// Takes the back buffer size because the probe's context may go on to serve a device.
std::unique_ptr<EglContext> ProbeEgl(EGLDisplay display, UINT width, UINT height, GlCapabilities& caps)
{
    auto context = EglContext::Create(display, width, height);
    return context && context->MakeCurrent() && QueryGlCapabilities(caps) ? std::move(context) : nullptr;
}

}  // namespace

HRESULT CheckMultiSample(const GlCapabilities& caps, D3DFORMAT format, D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels)
{
    const std::vector<int>* counts = caps.SamplesFor(format);
    if (counts == nullptr) {
        return Refuse("IDirect3D9::CheckDeviceMultiSampleType", "an unsupported format");
    }
    // No multisampling is supported for every format that has an entry, whatever counts the entry
    // lists.
    bool supported = type == D3DMULTISAMPLE_NONE;
    // In this range the enumeration values equal the sample counts, so D3DMULTISAMPLE_4_SAMPLES is
    // looked up as 4. D3DMULTISAMPLE_NONMASKABLE is 1, falls outside and is reported as not
    // available.
    if (type >= D3DMULTISAMPLE_2_SAMPLES && type <= D3DMULTISAMPLE_16_SAMPLES) {
        supported = std::find(counts->begin(), counts->end(), static_cast<int>(type)) != counts->end();
    }
    if (qualityLevels != nullptr) {
        *qualityLevels = supported ? 1u : 0u;
    }
    return supported ? D3D_OK : D3DERR_NOTAVAILABLE;
}

bool MakesFormat(const GlCapabilities& caps, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format)
{
    if (type == D3DRTYPE_TEXTURE) {
        const auto layout = TextureFormatOf(format);
        const DWORD made = D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_QUERY_SRGBREAD;
        // Any mix of the three usages passes, none at all included, but the sRGB query also needs
        // a format that can be decoded on this GL.
        return layout && (usage & ~made) == 0 &&
               ((usage & D3DUSAGE_QUERY_SRGBREAD) == 0 || Texture::DecodesSrgb(caps, *layout));
    }
    if (type != D3DRTYPE_SURFACE || caps.SamplesFor(format) == nullptr) {
        return false;
    }
    const bool colour = format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
    // Surfaces need exactly one usage: render target for the two colour formats, depth-stencil for
    // the others that have sample counts. Usage 0 or any further bit gives false.
    return usage == (colour ? D3DUSAGE_RENDERTARGET : D3DUSAGE_DEPTHSTENCIL);
}

Direct3D9* Direct3D9::CreateWindowed(WindowLookup lookup)
{
    // Runs before SDL video starts and thus before the probe creates a GL context.
    vellmora::KeepDriverShaderCacheSafe();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogError("Direct3DCreate9", SDL_GetError());
        return nullptr;
    }
    ComPtr<Direct3D9> d3d = ComPtr<Direct3D9>::Adopt(new Direct3D9());
    // Set as soon as the object exists, so that the early return below, which releases it, also
    // balances SDL_InitSubSystem through the destructor.
    d3d->sdlVideo_ = true;
    d3d->lookup_ = lookup;
    d3d->spareSdl_ = ProbeSdl(d3d->capabilities_);
    // A context alone is not enough: without clip control the object is given up as well.
    if (!d3d->spareSdl_ || !d3d->capabilities_.clipControl) {
        LogError("Direct3DCreate9", "no OpenGL 3.3 core context with clip control");
        return nullptr;
    }
    // Detach hands the one reference to the caller; until here the ComPtr would have released it.
    return d3d.Detach();
}

Direct3D9* Direct3D9::CreateHeadless(UINT width, UINT height)
{
    if (width == 0 || height == 0) {
        return nullptr;
    }
    ComPtr<Direct3D9> d3d = ComPtr<Direct3D9>::Adopt(new Direct3D9());
    // The display is initialised once and shared by the whole process, which is why the destructor
    // does not terminate it.
    d3d->egl_ = SurfacelessDisplay();
    d3d->headlessWidth_ = width;
    d3d->headlessHeight_ = height;
    if (d3d->egl_ != EGL_NO_DISPLAY) {
        d3d->spareEgl_ = ProbeEgl(d3d->egl_, width, height, d3d->capabilities_);
    }
    if (!d3d->spareEgl_ || !d3d->capabilities_.clipControl) {
        LogError("CreateHeadlessDirect3D9", "no surfaceless EGL OpenGL 3.3 core context with clip control");
        return nullptr;
    }
    return d3d.Detach();
}

Direct3D9::~Direct3D9()
{
    // Members are destroyed only after the destructor's body, so without these resets the spare
    // SDL context and its window would outlive SDL's video subsystem.
    spareSdl_.reset();
    spareEgl_.reset();
    if (sdlVideo_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

HRESULT Direct3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (adapter != D3DADAPTER_DEFAULT || mode == nullptr) {
        return Refuse("IDirect3D9::GetAdapterDisplayMode", "no such adapter or no place for the mode");
    }
    // There is no desktop to ask when headless, so the mode is the size given at creation with a
    // fixed 60 Hz.
    if (lookup_ == nullptr) {
        *mode = D3DDISPLAYMODE{headlessWidth_, headlessHeight_, 60, D3DFMT_X8R8G8B8};
        return D3D_OK;
    }
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        return D3DERR_NOTAVAILABLE;
    }
    *mode = D3DDISPLAYMODE{static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                           static_cast<UINT>(desktop.refresh_rate), D3DFMT_X8R8G8B8};
    return D3D_OK;
}

HRESULT Direct3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                     D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    if (adapter != D3DADAPTER_DEFAULT) {
        return Refuse("IDirect3D9::CheckDeviceFormat", "no such adapter");
    }
    // Anything but the HAL device type and an X8R8G8B8 adapter format is reported as not
    // available, not as a bad call.
    const bool made = deviceType == D3DDEVTYPE_HAL && adapterFormat == D3DFMT_X8R8G8B8 &&
                      MakesFormat(capabilities_, usage, resourceType, checkFormat);
    return made ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// The windowed argument is left unnamed because the answer is the same either way.
HRESULT Direct3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat, BOOL,
                                              D3DMULTISAMPLE_TYPE multiSampleType, DWORD* qualityLevels)
{
    if (adapter != D3DADAPTER_DEFAULT || deviceType != D3DDEVTYPE_HAL) {
        return Refuse("IDirect3D9::CheckDeviceMultiSampleType", "no such adapter or device type");
    }
    return CheckMultiSample(capabilities_, surfaceFormat, multiSampleType, qualityLevels);
}

HRESULT Direct3D9::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                D3DPRESENT_PARAMETERS* presentationParameters,
                                IDirect3DDevice9** returnedDeviceInterface)
{
    return Guarded("IDirect3D9::CreateDevice", [&] {
        return CreateDeviceUnguarded(adapter, deviceType, focusWindow, behaviorFlags, presentationParameters,
                                     returnedDeviceInterface);
    });
}

HRESULT Direct3D9::CreateDeviceUnguarded(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                         D3DPRESENT_PARAMETERS* presentationParameters,
                                         IDirect3DDevice9** returnedDeviceInterface)
{
    if (returnedDeviceInterface == nullptr) {
        return Refuse("IDirect3D9::CreateDevice", "no place for the device");
    }
    *returnedDeviceInterface = nullptr;
    if (adapter != D3DADAPTER_DEFAULT || presentationParameters == nullptr || !ValidBehaviorFlags(behaviorFlags)) {
        return Refuse("IDirect3D9::CreateDevice",
                      "no such adapter, no presentation parameters or unsupported behaviour flags");
    }
    if (deviceType != D3DDEVTYPE_HAL) {
        return D3DERR_NOTAVAILABLE;
    }
    std::unique_ptr<GlContext> context;
    if (lookup_ == nullptr) {
        // Moving the spare out empties it, so the first device takes it and later ones create
        // their own context of the same size.
        context = spareEgl_ ? std::move(spareEgl_) : EglContext::Create(egl_, headlessWidth_, headlessHeight_);
    } else {
        // The device window of the presentation parameters wins; the focus window serves only when
        // that is null.
        HWND window = presentationParameters->hDeviceWindow != nullptr ? presentationParameters->hDeviceWindow
                                                                       : focusWindow;
        SDL_Window* sdlWindow = window != nullptr ? lookup_(window) : nullptr;
        if (sdlWindow == nullptr) {
            return Refuse("IDirect3D9::CreateDevice", "no device or focus window of this layer");
        }
        // The spare is moved only once it has taken the window. If attaching fails, it stays for a
        // later device and this one gets a new context.
        if (spareSdl_ && spareSdl_->AttachWindow(sdlWindow)) {
            context = std::move(spareSdl_);
        } else {
            context = SdlGlContext::Create(sdlWindow);
        }
    }
    if (!context) {
        LogError("IDirect3D9::CreateDevice", "cannot create an OpenGL 3.3 core context");
        return D3DERR_NOTAVAILABLE;
    }
    // Device::Create works on a copy, which is written back only on success, so a failed call
    // leaves the caller's parameters as they were.
    D3DPRESENT_PARAMETERS params = *presentationParameters;
    const HRESULT hr = Device::Create(this, std::move(context), params, returnedDeviceInterface);
    if (SUCCEEDED(hr)) {
        *presentationParameters = params;
    }
    return hr;
}

}  // namespace vellmora::d3d9
