// A whole frame of the program on the headless device with the real content: the effect
// update and RenderFrame, for the Shader Model 3.0 effect and both techniques of the 2.0 one,
// with the colour maps on and off.
#include <vector>

#include <benchmark/benchmark.h>

#include <d3d9_headless.h>

#include "device/device_globals.h"
#include "render/content_objects.h"
#include "render/frame_rendering.h"
#include "render/shading_parameters.h"
#include "scene/scene_state.h"

#include "headless_program.h"

namespace {

constexpr UINT WIDTH = 960;
constexpr UINT HEIGHT = 540;

// The device and content once for all benchmarks.
bool StartUp() { return vellmora::test::StartHeadlessProgram(VELLMORA_SOURCE_DIR, WIDTH, HEIGHT).empty(); }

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
