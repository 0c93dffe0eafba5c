// Drawing a frame's text allocates no memory once the font has drawn it before: our code's
// operator new calls are counted by replacing the global allocation functions of this program.
#include "headless_device.h"

#include <d3dx9.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "allocation_counter.h"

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
    int heights = 0;
    long allocations = 0;
    {
        const vellmora::test::AllocationCounter counter;
        for (int i = 0; i < 10; ++i) heights += frame();
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(heights, 0);
}

}  // namespace
