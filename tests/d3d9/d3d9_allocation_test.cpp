// A steady frame allocates nothing on the C++ heap: this binary counts every operator new
// our code makes.
#include "d3d9_test_support.h"

#include "allocation_counter.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vellmora::d3d9::test {
namespace {

// Keeps what a case allocated beyond the compiler's sight, so that no allocation is elided.
void* volatile escaped = nullptr;

// Allocations of our own code count, whether it calls operator new itself or the standard
// library calls it for us (a string's storage comes from libstdc++.so's own code).
TEST(AllocationCounter, CountsWhatOurCodeAllocatesDirectlyAndThroughTheStandardLibrary)
{
    const struct {
        const char* what;
        std::function<void()> allocate;
    } cases[] = {
        {"operator new", [] {
             auto value = std::make_unique<int>(7);
             escaped = value.get();
         }},
        {"a string longer than its inline buffer", [] {
             std::string text(100, 'x');
             escaped = text.data();
         }},
        {"a vector's growth", [] {
             std::vector<int> values;
             values.push_back(1);
             escaped = values.data();
         }},
    };
    for (const auto& c : cases) {
        const vellmora::test::AllocationCounter counter;
        c.allocate();
        EXPECT_EQ(counter.Count(), 1) << c.what;
        EXPECT_EQ(counter.LibraryCount(), 0) << c.what;
    }
}

TEST(D3d9Allocations, SteadyFramesAllocateNothing)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    IDirect3DDevice9* device = h.device.get();
    TestProgram program(device, TestProgram::Kind::Textured);
    auto declaration = MakeTestDeclaration(device);
    auto buffer = MakeVertexBuffer(device, {ScreenVertex(0, 0, 0.5f, 64, 48), ScreenVertex(64, 0, 0.5f, 64, 48),
                                            ScreenVertex(0, 48, 0.5f, 64, 48), ScreenVertex(64, 48, 0.5f, 64, 48)});
    IDirect3DTexture9* textures[2] = {};
    for (auto& t : textures) {
        ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    }
    const auto frame = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        program.Use();
        device->SetVertexDeclaration(declaration.get());
        for (UINT i = 0; i < 6; ++i) {
            device->SetStreamSource(0, buffer.get(), (i % 2) * sizeof(TestVertex), sizeof(TestVertex));
            device->SetTexture(0, textures[i % 2]);
            device->SetRenderState(D3DRS_CULLMODE, i % 3 == 0 ? D3DCULL_NONE : D3DCULL_CCW);
            device->SetSamplerState(0, D3DSAMP_MINFILTER, i % 2 == 0 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    frame();  // the first frame makes the vertex arrays
    long allocations = 0;
    {
        // Counted on every thread; the GL driver's own are told apart and only reported.
        const vellmora::test::AllocationCounter counter;
        for (int i = 0; i < 10; ++i) {
            frame();
        }
        allocations = counter.Count();
        std::printf("10 frames: %ld allocations by our code, %ld by the GL driver's libraries\n", allocations,
                    counter.LibraryCount());
    }
    EXPECT_EQ(allocations, 0);
    for (auto* t : textures) {
        t->Release();
    }
}

}  // namespace
}  // namespace vellmora::d3d9::test
