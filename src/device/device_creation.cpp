/*
 * Brings up Direct3D in two steps: InitD3D makes the IDirect3D9 object, then InitDevice fills
 * g_params and creates the device from it. The multisampling mode is chosen while g_params is
 * being filled, since the choice needs only the IDirect3D9 object and must be in place before
 * CreateDevice. Results stay in globals, and ResetDevice later passes the same g_params to Reset.
 * When InitDevice fails, it releases the Direct3D object, so g_pDirect3D is null again.
 */
#include "device/device_creation.h"

#include <windows.h>

#include "app/app_window.h"
#include "device/device_globals.h"
#include "scene/scene_state.h"

IDirect3D9* g_pDirect3D = nullptr;
IDirect3DDevice9* g_pDevice = nullptr;
D3DPRESENT_PARAMETERS g_params{};
D3DCAPS9 g_caps{};
DWORD g_msaaSamples = 0;
DWORD g_maxAnisotropy = 0;

namespace {

struct MultisampleCandidate {
    D3DMULTISAMPLE_TYPE type;
    DWORD samples;
};

// Best first; NONMASKABLE and NONE are never candidates.
constexpr MultisampleCandidate MSAA_CANDIDATES[] = {
    {D3DMULTISAMPLE_16_SAMPLES, 16}, {D3DMULTISAMPLE_15_SAMPLES, 15}, {D3DMULTISAMPLE_14_SAMPLES, 14},
    {D3DMULTISAMPLE_13_SAMPLES, 13}, {D3DMULTISAMPLE_12_SAMPLES, 12}, {D3DMULTISAMPLE_11_SAMPLES, 11},
    {D3DMULTISAMPLE_10_SAMPLES, 10}, {D3DMULTISAMPLE_9_SAMPLES, 9},   {D3DMULTISAMPLE_8_SAMPLES, 8},
    {D3DMULTISAMPLE_7_SAMPLES, 7},   {D3DMULTISAMPLE_6_SAMPLES, 6},   {D3DMULTISAMPLE_5_SAMPLES, 5},
    {D3DMULTISAMPLE_4_SAMPLES, 4},   {D3DMULTISAMPLE_3_SAMPLES, 3},   {D3DMULTISAMPLE_2_SAMPLES, 2},
};

// Nulling the pointer lets a later Cleanup skip the object instead of releasing it twice.
void ReleaseDirect3D() {
    g_pDirect3D->Release();
    g_pDirect3D = nullptr;
}

}  // namespace

// Walks the candidates downwards and stops at the first that passes all three tests. If 16 to 9
// samples fail and 8 samples report 4 quality levels for both formats, the result is 8 samples at
// quality 3.
void ChooseBestMSAAMode(D3DFORMAT backBufferFormat, D3DFORMAT depthStencilFormat, BOOL windowed,
                        D3DMULTISAMPLE_TYPE& type, DWORD& quality) {
    for (const MultisampleCandidate& candidate : MSAA_CANDIDATES) {
        DWORD backBufferQualityLevels = 0;
        if (FAILED(g_pDirect3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, backBufferFormat,
                                                           windowed, candidate.type, &backBufferQualityLevels))) {
            continue;
        }
        DWORD depthStencilQualityLevels = 0;
        if (FAILED(g_pDirect3D->CheckDeviceMultiSampleType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, depthStencilFormat,
                                                           windowed, candidate.type, &depthStencilQualityLevels))) {
            continue;
        }
        // Both surfaces must resolve alike, so the level counts have to agree.
        if (backBufferQualityLevels != depthStencilQualityLevels) {
            continue;
        }
        type = candidate.type;
        // Valid qualities run from 0 to the level count minus one; the test for zero keeps the
        // unsigned subtraction from wrapping.
        quality = backBufferQualityLevels > 0 ? backBufferQualityLevels - 1 : 0;
        g_msaaSamples = candidate.samples;
        return;
    }
    type = D3DMULTISAMPLE_NONE;
    quality = 0;
    g_msaaSamples = 1;
}

UINT PresentationInterval() {
    return g_enableVerticalSync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
}

bool InitD3D() {
    g_pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (g_pDirect3D == nullptr) {
        return false;
    }
    return InitDevice();
}

// Needs g_pDirect3D and g_hWnd to be set already.
bool InitDevice() {
    D3DDISPLAYMODE displayMode{};
    if (FAILED(g_pDirect3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &displayMode))) {
        ReleaseDirect3D();
        return false;
    }

    // In windowed mode a zero size means the client area of hDeviceWindow. CreateDevice writes the
    // size it chose back into g_params, so a later Reset asks for that size unless these fields
    // are set again.
    g_params.BackBufferWidth = 0;
    g_params.BackBufferHeight = 0;
    g_params.BackBufferFormat = displayMode.Format;
    g_params.BackBufferCount = 1;
    ChooseBestMSAAMode(displayMode.Format, D3DFMT_D24S8, TRUE, g_params.MultiSampleType, g_params.MultiSampleQuality);
    // Direct3D 9 accepts multisampling only with the discard swap effect.
    g_params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    g_params.hDeviceWindow = g_hWnd;
    g_params.Windowed = TRUE;
    g_params.EnableAutoDepthStencil = TRUE;
    g_params.AutoDepthStencilFormat = D3DFMT_D24S8;
    g_params.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    g_params.FullScreen_RefreshRateInHz = 0;
    g_params.PresentationInterval = PresentationInterval();

    // The software device is tried only after the hardware one fails, and start-up fails only when
    // both do.
    if (FAILED(g_pDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_hWnd,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &g_params,
                                         &g_pDevice)) &&
        FAILED(g_pDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_hWnd,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING, &g_params, &g_pDevice))) {
        ReleaseDirect3D();
        return false;
    }

    // Failing to read the capabilities does not fail start-up, because the device already exists.
    if (SUCCEEDED(g_pDevice->GetDeviceCaps(&g_caps))) {
        g_maxAnisotropy = (g_caps.RasterCaps & D3DPRASTERCAPS_ANISOTROPY) != 0 ? g_caps.MaxAnisotropy : 1;
    } else {
        // A failed read may have written part of the record; the shader-model gate needs zeros.
        g_caps = D3DCAPS9{};
    }
    return true;
}
