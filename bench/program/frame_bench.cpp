// A whole frame of the program on the headless device with the real content: the effect
// update and RenderFrame, for the Shader Model 3.0 effect and both techniques of the 2.0 one,
// with the colour maps on and off.
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include <benchmark/benchmark.h>

#include <d3d9_headless.h>
#include <windows.h>

#include "app/application.h"
#include "camera/orbit_camera.h"
#include "device/device_creation.h"
#include "device/device_globals.h"
#include "device/device_reset.h"
#include "render/content_loading.h"
#include "render/content_objects.h"
#include "render/frame_rendering.h"
#include "render/shading_parameters.h"
#include "scene/scene_state.h"

namespace {

constexpr UINT WIDTH = 960;
constexpr UINT HEIGHT = 540;

// The device and content once for all benchmarks; the text is laid out in a hidden window of
// SDL's offscreen driver.
bool StartUp() {
    if (chdir(VELLMORA_SOURCE_DIR) != 0) {
        return false;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "FrameBench";
    RegisterClassExA(&windowClass);
    g_hWnd = CreateWindowExA(0, "FrameBench", "Vellmora Demo", WS_POPUP, 0, 0, WIDTH, HEIGHT, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
    g_windowWidth = WIDTH;
    g_windowHeight = HEIGHT;
    g_pDirect3D = vellmora::d3d9::CreateHeadlessDirect3D9(WIDTH, HEIGHT);
    if (g_pDirect3D == nullptr) {
        return false;
    }
    D3DDISPLAYMODE mode{};
    g_pDirect3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    g_params.BackBufferFormat = mode.Format;
    g_params.BackBufferCount = 1;
    ChooseBestMSAAMode(mode.Format, D3DFMT_D24S8, TRUE, g_params.MultiSampleType, g_params.MultiSampleQuality);
    g_params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    g_params.Windowed = TRUE;
    g_params.EnableAutoDepthStencil = TRUE;
    g_params.AutoDepthStencilFormat = D3DFMT_D24S8;
    g_params.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    g_params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING, &g_params, &g_pDevice)) ||
        FAILED(g_pDevice->GetDeviceCaps(&g_caps))) {
        return false;
    }
    try {
        InitApp();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void Frame(benchmark::State& state, bool shaderModel30, bool multiPass, bool colorMaps) {
    static const bool ready = StartUp();
    if (!ready) {
        state.SkipWithError("no headless device or content");
        return;
    }
    g_pBlinnPhongEffect = shaderModel30 ? g_pBlinnPhongEffectSM30 : g_pBlinnPhongEffectSM20;
    g_numLights = shaderModel30 ? SM30_NUM_LIGHTS : SM20_NUM_LIGHTS;
    g_enableMultiPassLighting = multiPass;
    g_disableColorMapTextures = !colorMaps;
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    for (auto _ : state) {
        UpdateEffect();
        RenderFrame();
    }
    // The last frame finishes before the clock stops counting the next benchmark.
    vellmora::d3d9::ReadBackBuffer(g_pDevice, pixels, width, height);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FrameShaderModel30(benchmark::State& state) { Frame(state, true, false, true); }
void BM_FrameShaderModel30NoColorMaps(benchmark::State& state) { Frame(state, true, false, false); }
void BM_FrameShaderModel20SinglePass(benchmark::State& state) { Frame(state, false, false, true); }
void BM_FrameShaderModel20MultiPass(benchmark::State& state) { Frame(state, false, true, true); }

BENCHMARK(BM_FrameShaderModel30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameShaderModel30NoColorMaps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameShaderModel20SinglePass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameShaderModel20MultiPass)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
