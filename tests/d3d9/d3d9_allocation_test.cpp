// A steady frame allocates nothing on the C++ heap: this binary counts every operator new.
#include "d3d9_test_support.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) noexcept
{
    if (counting) {
        ++allocations;
    }
    size = size == 0 ? 1 : size;
    if (alignment <= alignof(std::max_align_t)) {
        return std::malloc(size);
    }
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment = alignof(std::max_align_t))
{
    if (void* p = Allocate(size, alignment)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

// Every form is replaced, so that whatever allocates frees through the same functions.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, std::size_t(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return Allocate(size, std::size_t(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace vellmora::d3d9::test {
namespace {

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
    // Counted on every thread, the driver's included.
    counting = true;
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    for (auto* t : textures) {
        t->Release();
    }
}

}  // namespace
}  // namespace vellmora::d3d9::test
