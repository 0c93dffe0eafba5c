#include "headless_device.h"

#include <d3d9_gl_interop.h>

#include "d3d9_test_support.h"

namespace vellmora::d3dx::test {

void HeadlessDeviceTest::SetUp() {
    d3d_.reset(vellmora::d3d9::CreateHeadlessDirect3D9(kWidth, kHeight));
    ASSERT_TRUE(d3d_) << "no EGL device";
    params_.Windowed = TRUE;
    params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params_.BackBufferFormat = D3DFMT_X8R8G8B8;
    params_.EnableAutoDepthStencil = TRUE;
    params_.AutoDepthStencilFormat = D3DFMT_D24S8;
    D3DPRESENT_PARAMETERS params = params_;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &params, &device),
              D3D_OK);
    device_.reset(device);
    // Any GL error raised while the test runs, by the device or by D3DX, fails it.
    vellmora::d3d9::test::FailOnGlErrors(device);
}

Picture HeadlessDeviceTest::Read() {
    Picture p;
    EXPECT_EQ(vellmora::d3d9::ReadBackBuffer(device_.get(), p.argb, p.width, p.height), D3D_OK);
    EXPECT_EQ(p.argb.size(), size_t(p.width) * p.height);
    return p;
}

void HeadlessDeviceTest::Clear(D3DCOLOR color) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0), D3D_OK);
}

}  // namespace vellmora::d3dx::test
