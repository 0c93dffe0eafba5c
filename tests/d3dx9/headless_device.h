// A headless Direct3D 9 device for the D3DX tests, and the pixels it drew.
#pragma once

#include <d3d9.h>
#include <d3d9_headless.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vellmora::d3dx::test {

struct Releaser {
    void operator()(IUnknown* object) const {
        if (object) object->Release();
    }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser>;

// The back buffer read back: 0xAARRGGBB, rows top to bottom.
struct Picture {
    UINT width = 0, height = 0;
    std::vector<DWORD> argb;
    DWORD At(UINT x, UINT y) const { return argb.at(size_t(y) * width + x); }
};

class HeadlessDeviceTest : public testing::Test {
protected:
    static constexpr UINT kWidth = 256, kHeight = 128;

    void SetUp() override;
    Picture Read();
    // Clears colour and depth; fails the test when the device refuses.
    void Clear(D3DCOLOR color);

    D3DPRESENT_PARAMETERS params_{};
    Ref<IDirect3D9> d3d_;
    Ref<IDirect3DDevice9> device_;
};

}  // namespace vellmora::d3dx::test
