// The shared headless device (d3d9_test_support.h) as a fixture for the D3DX tests, and the
// pixels it drew.
#pragma once

#include <d3d9.h>

#include <gtest/gtest.h>

#include "d3d9_test_support.h"

namespace vellmora::d3dx::test {

using vellmora::d3d9::test::Picture;
using vellmora::d3d9::test::Ref;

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
