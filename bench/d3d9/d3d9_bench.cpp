// Cost of the device's draw path on a headless device: a draw with unchanged state, a frame of
// a few hundred draws with state and texture changes, and redundant state sets.
#include "d3d9_test_support.h"

#include <benchmark/benchmark.h>

namespace vellmora::d3d9::test {
namespace {

constexpr UINT kW = 256;
constexpr UINT kH = 192;

struct Scene {
    // Every member after h is made from h's device, so h has to stay declared first; destruction
    // in reverse order then releases the declaration, buffer and textures while the device still
    // exists.
    Scene()
        : h(DeviceOptions{kW, kH}), program(h.device.get(), TestProgram::Kind::Textured),
          declaration(MakeTestDeclaration(h.device.get())),
          buffer(MakeVertexBuffer(h.device.get(), {ScreenVertex(10, 10, 0.5f, kW, kH, 0, 0, 0),
                                                   ScreenVertex(30, 10, 0.5f, kW, kH, 0, 1, 0),
                                                   ScreenVertex(10, 30, 0.5f, kW, kH, 0, 0, 1)}))
    {
        for (auto& texture : textures) {
            IDirect3DTexture9* t = nullptr;
            // Zero levels asks for the full mipmap chain: 4 x 4, 2 x 2 and 1 x 1. t starts null,
            // so a failed creation leaves the Ref empty rather than holding an indeterminate
            // pointer.
            h.device->CreateTexture(4, 4, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
            texture.reset(t);
        }
        program.Use();
        h.device->SetVertexDeclaration(declaration.get());
        h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex));
        h.device->SetTexture(0, textures[0].get());
    }

    HeadlessDevice h;
    TestProgram program;
    Ref<IDirect3DVertexDeclaration9> declaration;
    Ref<IDirect3DVertexBuffer9> buffer;
    Ref<IDirect3DTexture9> textures[3];
};

void DrawWithUnchangedState(benchmark::State& state)
{
    Scene scene;
    IDirect3DDevice9* device = scene.h.device.get();
    device->BeginScene();
    int sinceFlush = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
        // Hands the queued GL commands over every 1024 draws without waiting for them, so the
        // queue does not grow with the iteration count and the flush costs each draw little.
        if (++sinceFlush == 1024) {
            glFlush();
            sinceFlush = 0;
        }
    }
    device->EndScene();
    // Waits for the draws still queued, outside the timed loop, so that they do not run into the
    // next benchmark.
    glFinish();
}
BENCHMARK(DrawWithUnchangedState);

void FrameOfDraws(benchmark::State& state)
{
    Scene scene;
    IDirect3DDevice9* device = scene.h.device.get();
    const auto draws = static_cast<int>(state.range(0));
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < draws; ++i) {
            // What a frame of effects changes between draws: a texture and a couple of states.
            device->SetTexture(0, scene.textures[i % 3].get());
            // Culling flips on every draw, blending on every second one and the texture cycles
            // through three, so the combination repeats after 12 draws. Draw 3, for example, has
            // texture 0, no culling and blending on.
            device->SetRenderState(D3DRS_CULLMODE, (i & 1) != 0 ? D3DCULL_NONE : D3DCULL_CCW);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, (i & 2) != 0 ? TRUE : FALSE);
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // Inside the loop, so a frame's time includes its rendering and not just the submission.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * draws);
}
BENCHMARK(FrameOfDraws)->Arg(300);

void SetUnchangedRenderState(benchmark::State& state)
{
    Scene scene;
    IDirect3DDevice9* device = scene.h.device.get();
    for (auto _ : state) {
        // The value never varies, so whatever was set before, each call after the first repeats
        // the current state.
        benchmark::DoNotOptimize(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL));
    }
}
BENCHMARK(SetUnchangedRenderState);

}  // namespace
}  // namespace vellmora::d3d9::test

BENCHMARK_MAIN();
