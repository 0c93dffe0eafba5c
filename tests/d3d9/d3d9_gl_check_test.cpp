// The layer's GL check: a GL error left behind by anyone is found by the next operation of
// the device that checks, named after it, and counted, so that the test it happened in fails.
#include "d3d9_test_support.h"

#include <d3d9_gl_checks.h>

#include <cctype>
#include <functional>
#include <string>

namespace vellmora::d3d9::test {
namespace {

struct CheckSite {
    const char* where;
    std::function<void(Ref<IDirect3DDevice9>&)> operation;
    friend void PrintTo(const CheckSite& site, std::ostream* out) { *out << site.where; }
};

class D3d9GlCheck : public testing::TestWithParam<CheckSite> {};

TEST_P(D3d9GlCheck, AnErrorLeftInGLIsFoundAndNamedByTheNextCheck)
{
    if (!GLChecksCompiledIn()) {
        GTEST_SKIP() << "built without VELLMORA_GL_CHECKS";
    }
    const CheckSite& site = GetParam();
    // Without FailOnGlErrors: the error is provoked on purpose and must reach the layer's check.
    Ref<IDirect3D9> d3d(CreateHeadlessDirect3D9(16, 16));
    ASSERT_TRUE(d3d);
    D3DPRESENT_PARAMETERS params = WindowedParameters(DeviceOptions{16, 16});
    IDirect3DDevice9* created = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &created),
              D3D_OK);
    Ref<IDirect3DDevice9> device(created);

    const GLErrorRecord before = GLErrors();
    MakeDeviceCurrent(created);
    glEnable(GL_TEXTURE_2D);  // no such capability in a core profile: GL_INVALID_ENUM
    site.operation(device);
    const GLErrorRecord after = GLErrors();
    EXPECT_EQ(after.count, before.count + 1) << site.where << " did not check for GL errors";
    EXPECT_STREQ(after.where, site.where);
    EXPECT_EQ(after.error, static_cast<unsigned>(GL_INVALID_ENUM));
    vellmora::test::AcceptGlErrorsSoFar();
}

INSTANTIATE_TEST_SUITE_P(
    Sites, D3d9GlCheck,
    testing::Values(
        CheckSite{"IDirect3DDevice9::Clear",
                  [](Ref<IDirect3DDevice9>& d) { d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }},
        CheckSite{"IDirect3DDevice9::Present", [](Ref<IDirect3DDevice9>& d) { d->Present(nullptr, nullptr, nullptr, nullptr); }},
        CheckSite{"ReadBackBuffer",
                  [](Ref<IDirect3DDevice9>& d) {
                      std::vector<DWORD> pixels;
                      UINT w = 0;
                      UINT h = 0;
                      ReadBackBuffer(d.get(), pixels, w, h);
                  }},
        CheckSite{"InvalidateGLStateCache", [](Ref<IDirect3DDevice9>& d) { InvalidateGLStateCache(d.get()); }},
        CheckSite{"IDirect3DDevice9::Release",
                  [](Ref<IDirect3DDevice9>& d) { d.reset(); }}),
    [](const testing::TestParamInfo<CheckSite>& info) {
        std::string name;
        for (const char* c = info.param.where; *c != '\0'; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) {
                name += *c;
            }
        }
        return name;
    });

}  // namespace
}  // namespace vellmora::d3d9::test
