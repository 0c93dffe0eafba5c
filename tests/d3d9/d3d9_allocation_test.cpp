// A steady frame allocates nothing on the C++ heap: this binary counts every operator new.
#include "d3d9_test_support.h"

#include "allocation_counter.h"

namespace vellmora::d3d9::test {
namespace {

// Draws one frame to warm up, then ten more of the same while an AllocationCounter is alive, and
// expects a count of zero. Each frame makes six draws that switch stream offset, texture, cull
// mode and filter, so the state changes are measured along with the draws. Everything the frames
// use is made before counting starts.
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
            // Offsets of zero or one vertex make the triangle read vertices 0 to 2 or 1 to 3, so
            // four vertices are enough.
            device->SetStreamSource(0, buffer.get(), (i % 2) * sizeof(TestVertex), sizeof(TestVertex));
            device->SetTexture(0, textures[i % 2]);
            // Cycles of three and two together reach all four pairs of cull mode and filter within
            // the six draws.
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
        // Counted on every thread, the driver's included.
        const vellmora::test::AllocationCounter counter;
        for (int i = 0; i < 10; ++i) {
            frame();
        }
        // Read inside the scope and checked after it, so the test framework's own allocations stay
        // out of the count.
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    for (auto* t : textures) {
        t->Release();
    }
}

}  // namespace
}  // namespace vellmora::d3d9::test
