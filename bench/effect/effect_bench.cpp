// Per-frame cost of the effect framework with the Shader Model 3.0 lighting effect: one frame's
// parameter updates (as the program makes them), a pass start with an unchanged block, and a load.
#include <d3dx9.h>

#include "d3d9_test_support.h"
#include "scene/scene_state.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times three uses of one effect file through Google Benchmark. Each benchmark builds its own
// headless device and, in two of them, loads the effect before the timed loop, so only the calls
// inside the loop count. A failed load marks the benchmark as skipped instead of timing a null
// effect. The effect is released before the fixture goes out of scope, so the device outlives it.
constexpr DWORD kFlags = D3DXSHADER_NO_PRESHADER | D3DXFX_NOT_CLONEABLE;

struct Fixture {
    ID3DXEffect* Load() const {
        ID3DXEffect* effect = nullptr;
        const std::string path = std::string(VELLMORA_SOURCE_DIR) + "/Content/Shaders/blinn_phong_sm30.fx";
        // With no device, or when creation fails, effect stays null, which callers must check;
        // otherwise they own the reference and must release it.
        if (device != nullptr) D3DXCreateEffectFromFileA(device, path.c_str(), nullptr, nullptr, kFlags, nullptr, &effect, nullptr);
        return effect;
    }
    vellmora::d3d9::test::HeadlessDevice headless{{.width = 64, .height = 64, .failOnGlErrors = false}};
    // Must stay declared after headless, since members are initialised in declaration order and
    // this reads the finished device.
    IDirect3DDevice9* device = headless.device.get();
};

void SetFrameParameters(ID3DXEffect* effect, float t) {
    D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    D3DXMATRIX viewProjection = identity;
    // Changes with t, as do the camera and light positions, while the other values repeat from
    // call to call.
    viewProjection._41 = t;
    const float camera[3] = {t, 2, 3};
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1};
    const int lights = SM30_NUM_LIGHTS;
    effect->SetMatrix("worldMatrix", &identity);
    effect->SetMatrix("worldInverseTransposeMatrix", &identity);
    effect->SetMatrix("worldViewProjectionMatrix", &viewProjection);
    effect->SetValue("cameraPos", camera, 12);
    effect->SetValue("globalAmbient", ambient, 16);
    effect->SetValue("numLights", &lights, 4);
    for (UINT i = 0; i < UINT(lights); ++i) {
        // The handles are looked up by name on every call, so the lookups are part of the measured
        // cost.
        const D3DXHANDLE light = effect->GetParameterElement("lights", i);
        const D3DXHANDLE pos = effect->GetParameterByName(light, "pos");
        const D3DXHANDLE a = effect->GetParameterByName(light, "ambient");
        const D3DXHANDLE d = effect->GetParameterByName(light, "diffuse");
        const D3DXHANDLE s = effect->GetParameterByName(light, "specular");
        const D3DXHANDLE r = effect->GetParameterByName(light, "radius");
        // At t = 1 the light with index 2 sits at x = 3.
        const float p[3] = {t + static_cast<float>(i), 1, 2};
        effect->SetValue(pos, p, 12);
        effect->SetValue(a, ambient, 16);
        effect->SetValue(d, ambient, 16);
        effect->SetValue(s, ambient, 16);
        effect->SetFloat(r, 50);
    }
}

void BM_SetFrameParameters(benchmark::State& state) {
    Fixture f;
    ID3DXEffect* effect = f.Load();
    if (effect == nullptr) {
        state.SkipWithError("no effect");
        return;
    }
    float t = 0;
    for (auto _ : state) SetFrameParameters(effect, t += 1.0f);
    effect->Release();
}
BENCHMARK(BM_SetFrameParameters);

void BM_BeginPassUnchangedBlock(benchmark::State& state) {
    Fixture f;
    ID3DXEffect* effect = f.Load();
    if (effect == nullptr) {
        state.SkipWithError("no effect");
        return;
    }
    // Set once before the loop, so no parameter changes between the timed passes.
    SetFrameParameters(effect, 1.0f);
    effect->SetTechnique("PerPixelPointLighting");
    UINT passes = 0;
    effect->Begin(&passes, 0);
    for (auto _ : state) {
        effect->BeginPass(0);
        effect->EndPass();
    }
    effect->End();
    effect->Release();
}
BENCHMARK(BM_BeginPassUnchangedBlock);

void BM_LoadEffect(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        ID3DXEffect* effect = f.Load();
        if (effect == nullptr) {
            state.SkipWithError("no effect");
            return;
        }
        // Released within the loop, so the time includes destruction and loaded effects do not
        // pile up.
        effect->Release();
    }
}
BENCHMARK(BM_LoadEffect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
