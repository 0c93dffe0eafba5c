/*
 * Builds a 256 x 128 headless device before each test and moves its references into the fixture,
 * so that Clear, the test's own drawing and Read work on one device.
 */
#include "headless_device.h"

namespace vellmora::d3dx::test {

void HeadlessDeviceTest::SetUp() {
    vellmora::d3d9::test::DeviceOptions options;
    options.width = kWidth;
    options.height = kHeight;
    vellmora::d3d9::test::HeadlessDevice headless(options);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test body meets a null
    // device_.
    ASSERT_TRUE(headless.device) << "no EGL device";
    params_ = headless.params;
    d3d_ = std::move(headless.d3d);
    device_ = std::move(headless.device);
}

Picture HeadlessDeviceTest::Read() {
    Picture p = vellmora::d3d9::test::Read(device_.get());
    EXPECT_EQ(p.argb.size(), size_t(p.width) * p.height);
    return p;
}

void HeadlessDeviceTest::Clear(D3DCOLOR color) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0), D3D_OK);
}

}  // namespace vellmora::d3dx::test
