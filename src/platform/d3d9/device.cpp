/*
 * Creates, resets and presents a D3D9 device that draws through one OpenGL context. Creation and
 * Reset share a path: the parameters are checked, the back buffer is built, then the device state
 * returns to its defaults and what the layer remembers of GL is dropped. Present blits the back
 * buffer to the window, or only resolves it when the context has none, and an expose event can
 * show that picture again while it is kept. Focus loss of a full-screen window is polled from SDL;
 * a lost device becomes ready again only through a successful Reset.
 */
#include "device.h"

#include "d3d9_conventions.h"
#include "direct3d9.h"
#include "log.h"

#include <SDL.h>

#include <algorithm>

namespace vellmora::d3d9 {

namespace {

bool IsBackBufferFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
}

bool IsDepthFormat(D3DFORMAT format)
{
    return format == D3DFMT_D24S8 || format == D3DFMT_D24X8 || format == D3DFMT_D16;
}

bool IsInterval(UINT interval)
{
    return interval == D3DPRESENT_INTERVAL_DEFAULT || interval == D3DPRESENT_INTERVAL_ONE ||
           interval == D3DPRESENT_INTERVAL_IMMEDIATE;
}

HRESULT ValidatePresentParameters(const D3DPRESENT_PARAMETERS& p, const GlCapabilities& caps)
{
    // D3DFMT_UNKNOWN passes only for a windowed device; ApplyPresentParameters replaces it with
    // X8R8G8B8 once the back buffer exists.
    const bool formatOk = IsBackBufferFormat(p.BackBufferFormat) || (p.Windowed && p.BackBufferFormat == D3DFMT_UNKNOWN);
    const bool swapOk = p.SwapEffect >= D3DSWAPEFFECT_DISCARD && p.SwapEffect <= D3DSWAPEFFECT_COPY;
    const bool depthOk = !p.EnableAutoDepthStencil || IsDepthFormat(p.AutoDepthStencilFormat);
    if (!formatOk || !swapOk || !depthOk || p.BackBufferCount > 3 || !IsInterval(p.PresentationInterval)) {
        return Refuse("D3DPRESENT_PARAMETERS",
                      "unsupported format, swap effect, depth format, back buffer count or interval");
    }
    if (p.MultiSampleType == D3DMULTISAMPLE_NONE) {
        return p.MultiSampleQuality == 0
                   ? D3D_OK
                   : Refuse("D3DPRESENT_PARAMETERS", "a multisample quality without multisampling");
    }
    // depthLevels keeps its 1 when no automatic depth buffer is asked for. min(colorLevels, 1) is
    // then at most 1, so only quality 0 passes.
    DWORD colorLevels = 0;
    DWORD depthLevels = 1;
    // The colour check names A8R8G8B8 whatever the back buffer format is, so D3DFMT_UNKNOWN does
    // not get into CheckMultiSample.
    if (FAILED(CheckMultiSample(caps, D3DFMT_A8R8G8B8, p.MultiSampleType, &colorLevels)) ||
        (p.EnableAutoDepthStencil &&
         FAILED(CheckMultiSample(caps, p.AutoDepthStencilFormat, p.MultiSampleType, &depthLevels))) ||
        p.MultiSampleQuality >= std::min(colorLevels, depthLevels)) {
        return Refuse("D3DPRESENT_PARAMETERS", "a multisample type or quality the formats do not support");
    }
    return D3D_OK;
}

}  // namespace

// The ComPtr owns the new device until Detach hands its reference to the caller, so an early
// return destroys the device and leaves out unwritten.
HRESULT Device::Create(Direct3D9* direct3d, std::unique_ptr<GlContext> context, D3DPRESENT_PARAMETERS& params,
                       IDirect3DDevice9** out)
{
    ComPtr<Device> device = ComPtr<Device>::Adopt(new Device(direct3d, std::move(context)));
    if (!device->MakeCurrent()) {
        return D3DERR_NOTAVAILABLE;
    }
    const GlCapabilities& caps = direct3d->capabilities();
    // Has to exist before ResetDeviceState, which dereferences samplers_ without a test.
    device->samplers_ = std::make_unique<SamplerStates>(caps.anisotropic, caps.maxAnisotropy);
    const HRESULT hr = device->ApplyPresentParameters(params);
    if (FAILED(hr)) {
        return hr;
    }
    device->ResetDeviceState();
    // Captures a raw pointer because a counted one would let the device keep itself alive through
    // its own context. Set last, when the back buffer that a repaint reads is in place.
    device->context_->OnExposed([raw = device.get()] { raw->RepaintPresentedFrame(); });
    *out = device.Detach();
    return D3D_OK;
}

Device::Device(Direct3D9* direct3d, std::unique_ptr<GlContext> context)
    : direct3d_(ComPtr<Direct3D9>::Share(direct3d)), context_(std::move(context))
{
}

Device::~Device()
{
    // The callback holds a raw pointer to this device, so it goes before anything is torn down.
    context_->OnExposed(nullptr);
    // The GL objects held by members go before the context, which must be current for them.
    context_->MakeCurrent();
    VELLMORA_GL_CHECK("IDirect3DDevice9::Release");
}

const GlCapabilities& Device::capabilities() const
{
    return direct3d_->capabilities();
}

// Neither params nor the device's members change until the new back buffer exists, so a failure
// leaves backBuffer_ and params_ as they were.
HRESULT Device::ApplyPresentParameters(D3DPRESENT_PARAMETERS& params)
{
    const HRESULT valid = ValidatePresentParameters(params, capabilities());
    if (FAILED(valid)) {
        return valid;
    }
    UINT width = params.BackBufferWidth;
    UINT height = params.BackBufferHeight;
    // Each side is filled in on its own: a request of 0 x 600 with a drawable of 1280 x 720 gives
    // 1280 x 600.
    if (width == 0 || height == 0) {
        UINT drawableWidth = 0;
        UINT drawableHeight = 0;
        context_->DrawableSize(drawableWidth, drawableHeight);
        width = width == 0 ? drawableWidth : width;
        height = height == 0 ? drawableHeight : height;
    }
    // From D3DMULTISAMPLE_2_SAMPLES on, the enumerator's value is the sample count, so
    // D3DMULTISAMPLE_4_SAMPLES gives 4.
    const UINT samples = params.MultiSampleType == D3DMULTISAMPLE_NONE ? 0u : static_cast<UINT>(params.MultiSampleType);
    const D3DFORMAT depth = params.EnableAutoDepthStencil ? params.AutoDepthStencilFormat : D3DFMT_UNKNOWN;
    auto backBuffer = BackBuffer::Create(width, height, samples, depth);
    if (!backBuffer) {
        LogError("IDirect3DDevice9 (CreateDevice, Reset)", "no complete back buffer framebuffer of that size and kind");
        // A side still zero here was zero in both the parameters and the drawable, which is
        // reported as a bad call rather than as something the driver cannot provide.
        return width == 0 || height == 0 ? D3DERR_INVALIDCALL : D3DERR_NOTAVAILABLE;
    }
    backBuffer_ = std::move(backBuffer);
    // The new buffer does not hold the last presented picture, so an expose event must not show
    // it.
    presentedFrameKept_ = false;
    // D16 has no stencil; every other depth format is GL's depth-stencil.
    const bool stencilBits = depth != D3DFMT_UNKNOWN && depth != D3DFMT_D16;
    stencilUnread_ = stencilBits;
    presentFreesStencil_ = stencilBits && (params.Flags & D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL) != 0;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    if (params.BackBufferFormat == D3DFMT_UNKNOWN) {
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
    }
    params.BackBufferCount = std::max(1u, params.BackBufferCount);
    params_ = params;
    // DEFAULT and ONE both wait for one vertical refresh; only IMMEDIATE swaps without waiting.
    context_->SetSwapInterval(params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    return D3D_OK;
}

// Relies on ApplyPresentParameters having succeeded: params_ tells the render state defaults
// whether there is an automatic depth buffer, and the last step binds backBuffer_.
void Device::ResetDeviceState()
{
    renderStates_.ResetToDefaults(params_.EnableAutoDepthStencil != FALSE);
    samplers_->ResetToDefaults();
    textures_.fill(nullptr);
    declaration_ = nullptr;
    streams_.fill(StreamSource{});
    VertexInputChanged();
    indices_ = nullptr;
    fixedFunction_.Reset();
    inScene_ = false;
    // Comes last because it asks fixedFunction_.inUse(), which must be answered for the state
    // after its reset.
    ForgetGlState();
}

// The stencil flag is cleared here and not in ForgetGlState, because ResetDeviceState also calls
// that one and must keep the value just set for a new back buffer.
void Device::InvalidateGLStateCache()
{
    stencilUnread_ = false;
    ForgetGlState();
}

void Device::ForgetGlState()
{
    if (!MakeCurrent()) {
        return;
    }
    // Whoever drew behind the device's back is done with GL now: report what it left.
    VELLMORA_GL_CHECK("InvalidateGLStateCache");
    ApplyDirect3DConventions();
    gl_.Invalidate();
    renderStates_.MarkAllDirty();
    samplers_->MarkBindingsDirty();
    // (1u << n) - 1 has one bit for each of n stages, for example 0xFF for 8, so every stage is
    // bound again. The feed bits are added only while their programs are in use.
    dirtyTextures_ = ((1u << kMaxTextureStages) - 1) | (fixedFunction_.inUse() ? kFixedFunctionFeed : 0u) |
                     (programInputs_.inUse() ? kVertexInputFeed : 0u);
    vertexInputDirty_ = true;
    // Has to follow gl_.Invalidate(): with the old cache contents the bind could be skipped as
    // already done.
    BindBackBuffer();
}

// A windowed device, or one without a window, keeps its current state. For a full-screen one,
// losing focus or being minimized turns Ready into Lost, and coming back turns Lost into NotReset,
// not Ready: the application still has to call Reset. NotReset is left unchanged here, whatever
// the window does.
Device::Cooperation Device::UpdateCooperation()
{
    SDL_Window* window = context_->Window();
    if (params_.Windowed || window == nullptr) {
        return cooperation_;
    }
    const Uint32 flags = SDL_GetWindowFlags(window);
    const bool away = (flags & SDL_WINDOW_MINIMIZED) != 0 || (flags & SDL_WINDOW_INPUT_FOCUS) == 0;
    if (cooperation_ == Cooperation::Ready && away) {
        cooperation_ = Cooperation::Lost;
    } else if (cooperation_ == Cooperation::Lost && !away) {
        cooperation_ = Cooperation::NotReset;
    }
    return cooperation_;
}

HRESULT Device::TestCooperativeLevel()
{
    switch (UpdateCooperation()) {
    case Cooperation::Ready: return D3D_OK;
    case Cooperation::Lost: return D3DERR_DEVICELOST;
    case Cooperation::NotReset: return D3DERR_DEVICENOTRESET;
    }
    return D3DERR_DEVICELOST;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps)
{
    if (caps == nullptr) {
        return Refuse("IDirect3DDevice9::GetDeviceCaps", "no place for the capabilities");
    }
    // The structure is zeroed before it is filled, so a capability not set below is reported as
    // absent.
    const GlCapabilities& gl = capabilities();
    *caps = D3DCAPS9{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps->RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_SCISSORTEST;
    if (gl.anisotropic && gl.maxAnisotropy > 1.0f) {
        caps->RasterCaps |= D3DPRASTERCAPS_ANISOTROPY;
    }
    caps->MaxTextureWidth = static_cast<DWORD>(gl.maxTextureSize);
    caps->MaxTextureHeight = static_cast<DWORD>(gl.maxTextureSize);
    caps->MaxAnisotropy = gl.anisotropic ? static_cast<DWORD>(gl.maxAnisotropy) : 1u;
    caps->MaxPrimitiveCount = 0xFFFFFu;
    caps->MaxVertexIndex = 0xFFFFFFu;
    caps->MaxStreams = kMaxStreams;
    caps->MaxStreamStride = 2048;
    caps->VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps->MaxVertexShaderConst = 256;
    caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps->NumSimultaneousRTs = 1;
    return D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* presentationParameters)
{
    return Guarded("IDirect3DDevice9::Reset", [&]() -> HRESULT {
        if (presentationParameters == nullptr) {
            return Refuse("IDirect3DDevice9::Reset", "no presentation parameters");
        }
        // Done before the checks, so a Reset that is refused also closes an open scene.
        inScene_ = false;
        if (UpdateCooperation() == Cooperation::Lost) {
            return D3DERR_DEVICELOST;
        }
        if (defaultPoolResources_ > 0) {
            // As in D3D9: the device stays to be reset until they are released.
            cooperation_ = Cooperation::NotReset;
            return Refuse("IDirect3DDevice9::Reset", "a D3DPOOL_DEFAULT texture or buffer is still alive");
        }
        if (!MakeCurrent()) {
            return D3DERR_DRIVERINTERNALERROR;
        }
        // A copy is worked on, so the caller's structure is written only after the new back buffer
        // has been built.
        D3DPRESENT_PARAMETERS params = *presentationParameters;
        const HRESULT hr = ApplyPresentParameters(params);
        if (FAILED(hr)) {
            // As in D3D9, a device whose reset failed can only be reset again.
            cooperation_ = Cooperation::NotReset;
            return hr;
        }
        *presentationParameters = params;
        ResetDeviceState();
        cooperation_ = Cooperation::Ready;
        return D3D_OK;
    });
}

// Both Lost and NotReset give D3DERR_DEVICELOST here; TestCooperativeLevel is where the two are
// told apart.
HRESULT Device::BeginScene()
{
    if (UpdateCooperation() != Cooperation::Ready) {
        return D3DERR_DEVICELOST;
    }
    if (inScene_) {
        return Refuse("IDirect3DDevice9::BeginScene", "a scene is already open");
    }
    inScene_ = true;
    // Draws of the new scene may overwrite the presented picture, so a repaint must not show the
    // buffer from here on.
    presentedFrameKept_ = false;
    return D3D_OK;
}

// Does not ask for the cooperation state, so a scene that was open when the device was lost can
// still be closed.
HRESULT Device::EndScene()
{
    if (!inScene_) {
        return Refuse("IDirect3DDevice9::EndScene", "no scene is open");
    }
    inScene_ = false;
    return D3D_OK;
}

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride, const void*)
{
    if (sourceRect != nullptr || destRect != nullptr || destWindowOverride != nullptr || inScene_) {
        return Refuse("IDirect3DDevice9::Present", "rectangles, another window or an open scene");
    }
    if (UpdateCooperation() != Cooperation::Ready) {
        return D3DERR_DEVICELOST;
    }
    if (!MakeCurrent()) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    if (context_->HasWindow()) {
        // HasWindow can hold for a context whose window is gone, so the pointer is tested as well.
        if (context_->Window() == nullptr) {
            return Refuse("IDirect3DDevice9::Present", "the device window was destroyed");
        }
        UINT width = 0;
        UINT height = 0;
        context_->DrawableSize(width, height);
        if (!presented_) {
            // The first frame is drawn while its blit's shaders are compiled.
            glFlush();
            backBuffer_->PrepareBlitToWindow(gl_, width, height);
        }
        backBuffer_->BlitToWindow(gl_, width, height);
        context_->Swap();
        presentedFrameKept_ = true;
        presented_ = true;
        // RepaintPresentedFrame compares these with the drawable's size and shows the picture
        // again only if both match.
        presentedWidth_ = width;
        presentedHeight_ = height;
    } else {
        backBuffer_->Resolve(gl_);
    }
    frameEnds_.EndFrame();
    // With the discard flag the stencil contents need not outlive a Present, so they count as
    // unread again. Without it the flag keeps its earlier value.
    stencilUnread_ = stencilUnread_ || presentFreesStencil_;
    ++statistics_.presents;
    BindBackBuffer();
    VELLMORA_GL_CHECK("IDirect3DDevice9::Present");
    return D3D_OK;
}

// Runs from the context's expose callback. It changes neither presented_ nor the present count and
// ends no frame, so a repaint is not taken for a Present, and the first real one still prepares
// its blit.
void Device::RepaintPresentedFrame()
{
    if (!MakeCurrent()) {
        return;
    }
    UINT width = 0;
    UINT height = 0;
    context_->DrawableSize(width, height);
    if (!presented_) {
        // A window shown before the first Present gets black, as a window on Windows is
        // painted when shown: a Wayland compositor maps a surface only once it has a picture.
        PresentBlack();
        return;
    }
    if (!presentedFrameKept_) {
        return;
    }
    // A window of another size waits for the next Present; its background is black meanwhile.
    if (width != presentedWidth_ || height != presentedHeight_) {
        return;
    }
    backBuffer_->BlitToWindow(gl_, width, height);
    context_->Swap();
    BindBackBuffer();
    VELLMORA_GL_CHECK("IDirect3DDevice9::Present (repaint)");
}

void Device::PresentBlack()
{
    constexpr float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Framebuffer 0 is the window itself, so the back buffer's contents are not touched.
    gl_.BindDrawFramebuffer(0);
    gl_.ClearColor(black);
    // glClear obeys the colour mask and the scissor box. Both are opened first, or state left by
    // earlier draws could keep part of the window from turning black. Going through gl_ keeps its
    // cached values in step with GL.
    gl_.ColorMask(0xFu);
    gl_.Enable(GlCapability::ScissorTest, false);
    glClear(GL_COLOR_BUFFER_BIT);
    context_->Swap();
    BindBackBuffer();
    VELLMORA_GL_CHECK("IDirect3DDevice9::Present (first paint)");
}

// No viewport is stored: the answer is the whole back buffer with depth range 0 to 1, matching
// what BindBackBuffer sets up.
HRESULT Device::GetViewport(D3DVIEWPORT9* viewport)
{
    if (viewport == nullptr) {
        return Refuse("IDirect3DDevice9::GetViewport", "no place for the viewport");
    }
    *viewport = D3DVIEWPORT9{0, 0, backBuffer_->width(), backBuffer_->height(), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT Device::ReadBack(std::vector<DWORD>& argb, UINT& width, UINT& height)
{
    return Guarded("ReadBackBuffer", [&]() -> HRESULT {
        if (!MakeCurrent()) {
            return D3DERR_DRIVERINTERNALERROR;
        }
        backBuffer_->Read(gl_, argb);
        // Only the top byte changes, so 0x00112233 is returned as 0xFF112233. With A8R8G8B8 the
        // alpha that was drawn is kept.
        if (params_.BackBufferFormat == D3DFMT_X8R8G8B8) {
            // The X channel has no meaning; report opaque pixels.
            for (DWORD& pixel : argb) {
                pixel |= 0xFF000000u;
            }
        }
        width = backBuffer_->width();
        height = backBuffer_->height();
        BindBackBuffer();
        VELLMORA_GL_CHECK("ReadBackBuffer");
        return D3D_OK;
    });
}

}  // namespace vellmora::d3d9
