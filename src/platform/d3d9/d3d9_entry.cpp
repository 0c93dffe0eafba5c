// The exported free functions of the Direct3D layer other than Direct3DCreate9: headless
// creation, back buffer readback, frame statistics and the GL interop of the D3DX half.
#include "device.h"
#include "direct3d9.h"
#include "layer_cast.h"
#include "log.h"
#include "texture.h"

#include <d3d9_frame_statistics.h>
#include <d3d9_gl_interop.h>
#include <d3d9_headless.h>
#include <d3d9_state_values.h>

namespace vellmora::d3d9 {

IDirect3D9* CreateHeadlessDirect3D9(UINT width, UINT height)
{
    return Guarded("CreateHeadlessDirect3D9", static_cast<IDirect3D9*>(nullptr),
                   [&]() -> IDirect3D9* { return Direct3D9::CreateHeadless(width, height); });
}

HRESULT ReadBackBuffer(IDirect3DDevice9* device, std::vector<DWORD>& argb, UINT& width, UINT& height)
{
    // LayerCast gives null for a device it does not recognise; the call is then refused with argb,
    // width and height untouched.
    auto* ours = LayerCast<Device>(device);
    if (ours == nullptr) {
        return Refuse("ReadBackBuffer", "not a device of this layer");
    }
    return ours->ReadBack(argb, width, height);
}

// Points at the device's own counters, which is how ResetFrameStatistics clears them; the pointer
// must not be used after the device is gone.
FrameStatistics* FrameStatisticsOf(IDirect3DDevice9* device)
{
    auto* ours = LayerCast<Device>(device);
    return ours != nullptr ? &ours->statistics() : nullptr;
}

FrameStatistics GetFrameStatistics(IDirect3DDevice9* device)
{
    const FrameStatistics* statistics = FrameStatisticsOf(device);
    // Returned by value, so later frames do not change what the caller holds; an unrecognised
    // device yields a default-made set.
    return statistics != nullptr ? *statistics : FrameStatistics{};
}

void ResetFrameStatistics(IDirect3DDevice9* device)
{
    if (FrameStatistics* statistics = FrameStatisticsOf(device)) {
        *statistics = FrameStatistics{};
    }
}

// Gives each supported usage a fixed place among locations 0 to 15, and -1 to whatever has none.
// The ranges lie next to each other, so widening one would run into the next.
int AttributeLocation(BYTE usage, BYTE usageIndex)
{
    switch (usage) {
    case D3DDECLUSAGE_POSITION:
    // Both position usages share location 0, so one set of vertex inputs cannot carry both.
    case D3DDECLUSAGE_POSITIONT: return usageIndex == 0 ? 0 : -1;
    case D3DDECLUSAGE_NORMAL: return usageIndex == 0 ? 1 : -1;
    // Texture coordinates 0 to 7 take locations 2 to 9, and colours 0 and 1 follow at 10 and 11:
    // index 7 gives 2 + 7 = 9, while index 8 would land on the first colour.
    case D3DDECLUSAGE_TEXCOORD: return usageIndex < 8 ? 2 + usageIndex : -1;
    case D3DDECLUSAGE_COLOR: return usageIndex < 2 ? 10 + usageIndex : -1;
    case D3DDECLUSAGE_TANGENT: return usageIndex == 0 ? 12 : -1;
    case D3DDECLUSAGE_BINORMAL: return usageIndex == 0 ? 13 : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? 14 : -1;
    case D3DDECLUSAGE_BLENDINDICES: return usageIndex == 0 ? 15 : -1;
    default: return -1;
    }
}

// Hands out the device's own values rather than a copy, or null for an unrecognised device.
RenderStateValues* RenderStateValuesOf(IDirect3DDevice9* device)
{
    auto* ours = LayerCast<Device>(device);
    return ours != nullptr ? &ours->renderStateValues() : nullptr;
}

SamplerStateValues* SamplerStateValuesOf(IDirect3DDevice9* device)
{
    auto* ours = LayerCast<Device>(device);
    return ours != nullptr ? &ours->samplerStateValues() : nullptr;
}

void MakeDeviceCurrent(IDirect3DDevice9* device)
{
    // An unrecognised device is passed over silently, here and in the other void functions below,
    // so the caller gets no sign that nothing happened.
    if (auto* ours = LayerCast<Device>(device)) {
        ours->MakeCurrent();
    }
}

void InvalidateGLStateCache(IDirect3DDevice9* device)
{
    if (auto* ours = LayerCast<Device>(device)) {
        ours->InvalidateGLStateCache();
    }
}

void UseFixedFunctionStage(IDirect3DDevice9* device, const FixedFunctionUniforms& uniforms)
{
    if (auto* ours = LayerCast<Device>(device)) {
        ours->UseFixedFunctionStage(uniforms);
    }
}

void UseVertexInputs(IDirect3DDevice9* device, unsigned program, const VertexInputLocation* inputs, std::size_t count)
{
    if (auto* ours = LayerCast<Device>(device)) {
        ours->UseVertexInputs(program, inputs, count);
    }
}

void ForgetVertexInputs(IDirect3DDevice9* device, unsigned program)
{
    if (auto* ours = LayerCast<Device>(device)) {
        ours->ForgetVertexInputs(program);
    }
}

void ForgetFixedFunctionProgram(IDirect3DDevice9* device, unsigned program)
{
    if (auto* ours = LayerCast<Device>(device)) {
        ours->ForgetFixedFunctionProgram(program);
    }
}

// The fences belong to the device, so a GlStreamRing given them must go before it does. Null is a
// value the ring accepts: it then sets fences of its own.
GlFrameFences* FrameEnds(IDirect3DDevice9* device)
{
    auto* ours = LayerCast<Device>(device);
    return ours != nullptr ? &ours->frameEnds() : nullptr;
}

void PixelCentreOffset(IDirect3DDevice9* device, UINT width, UINT height, float& x, float& y)
{
    const auto* ours = LayerCast<Device>(device);
    // An unrecognised device falls back to the default subpixel bits, so x and y are set in either
    // case.
    const int bits = ours != nullptr ? ours->capabilities().subpixelBits : GlCapabilities{}.subpixelBits;
    // The overload taking bits does the sum: 8 bits and a width of 800 give x = (1 - 2/256) / 800,
    // about 0.00124. It divides by both sides, so neither may be 0.
    PixelCentreOffset(bits, width, height, x, y);
}

unsigned GLTextureName(IDirect3DBaseTexture9* texture)
{
    const auto* ours = LayerCast<Texture>(texture);
    // 0 is never the name of a texture object in GL, so it can stand for no texture.
    return ours != nullptr ? ours->glName() : 0u;
}

}  // namespace vellmora::d3d9
