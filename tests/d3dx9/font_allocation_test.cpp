// Drawing a frame's text allocates no memory once the font has drawn it before: counted by
// replacing the global allocation functions of this test program.
#include "headless_device.h"

#include <d3dx9.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
std::atomic<int> allocations{0};

void* Allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) noexcept {
    if (counting) ++allocations;
    size = (size ? size : 1) + alignment - 1;
    return alignment <= alignof(std::max_align_t) ? std::malloc(size)
                                                   : std::aligned_alloc(alignment, size / alignment * alignment);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
    if (void* p = Allocate(size, alignment)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Every form is replaced, so that whatever allocates also frees through the same functions.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, std::size_t(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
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

namespace {

using vellmora::d3dx::test::HeadlessDeviceTest;
using vellmora::d3dx::test::Ref;

using FontAllocations = HeadlessDeviceTest;

TEST_F(FontAllocations, RepeatedFramesAllocateNothing) {
    ID3DXFont* raw = nullptr;
    ASSERT_EQ(D3DXCreateFontA(device_.get(), -13, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLEARTYPE_QUALITY, 0, "Arial", &raw),
              D3D_OK);
    const Ref<ID3DXFont> font(raw);
    const char* text = "FPS: 60\nAnisotropic filtering: 16x\nShader Model 3.0\n\nPress H to display help";
    auto frame = [&] {
        RECT rect{4, 2, LONG(kWidth), LONG(kHeight)};
        device_->BeginScene();
        const INT height = font->DrawTextA(nullptr, text, -1, &rect, DT_EXPANDTABS, 0xFFFFFF00);
        device_->EndScene();
        return height;
    };
    ASSERT_GT(frame(), 0);
    counting = true;
    int heights = 0;
    for (int i = 0; i < 10; ++i) heights += frame();
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(heights, 0);
}

}  // namespace
