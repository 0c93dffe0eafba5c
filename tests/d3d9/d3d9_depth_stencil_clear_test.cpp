// A depth clear without D3DCLEAR_STENCIL keeps every stencil value that can still be read, and
// clears the stencil along with depth (whole depth-stencil words) only while none can.
#include "d3d9_test_support.h"

#include <d3d9_frame_statistics.h>

namespace vellmora::d3d9::test {
namespace {

// Writes a known stencil pattern, clears depth without asking for the stencil, and checks through
// the frame statistics whether that clear was widened to the stencil. Where the stencil must
// survive, a second draw passes the stencil test on the marked value and turns it into green
// pixels that can be read back. The fixture builds a device for each case, and the case table
// varies the discard flag, the sample count, the way of writing and a Present in between. A
// separate test follows one device through a chain of clears and Resets, where each expectation
// depends on the calls before it.
constexpr UINT kW = 64;
constexpr UINT kH = 48;
constexpr DWORD kMarked = 0x5A;
// Right and bottom edges are exclusive: columns 8 to 23 and rows 4 to 11. It lies off centre, so a
// picture flipped upside down would show it in rows 36 to 43 and fail.
const D3DRECT kRect{8, 4, 24, 12};  // where the stencil is kMarked; 0 elsewhere

enum class StencilWrite { None, Clear, DrawBehindTheDevice };

struct Case {
    const char* what;
    DWORD flags;  // presentation flags
    D3DMULTISAMPLE_TYPE multiSample;
    StencilWrite write;
    bool presentBetween;  // a Present between the stencil's writing and the depth clear
    bool stencilReadable;  // after the depth clear; otherwise that clear may take the stencil
    // GoogleTest finds this by name and prints the case's label instead of its raw bytes.
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }
};

// With this flag Present may throw the depth-stencil contents away, so a stencil written before it
// no longer has to be kept.
constexpr DWORD kDiscard = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;

class DepthStencilClear : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        // Checked before the device is made, because a skip in SetUp also keeps the test body from
        // running.
        if (GetParam().multiSample != D3DMULTISAMPLE_NONE) {
            Ref<IDirect3D9> probe(CreateHeadlessDirect3D9(kW, kH));
            ASSERT_TRUE(probe);
            DWORD levels = 0;
            if (FAILED(probe->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D24S8, TRUE,
                                                         GetParam().multiSample, &levels))) {
                GTEST_SKIP() << "GL has no multisampled depth-stencil buffer of that kind here";
            }
        }
        DeviceOptions options;
        options.width = kW;
        options.height = kH;
        options.flags = GetParam().flags;
        options.multiSample = GetParam().multiSample;
        // Held by pointer because the options come from the test parameter, which is read here.
        h_ = std::make_unique<HeadlessDevice>(options);
        ASSERT_TRUE(h_->device);
        device_ = h_->device.get();
        program_ = std::make_unique<TestProgram>(device_, TestProgram::Kind::VertexColor);
        ASSERT_TRUE(program_->ok());
        declaration_ = MakeTestDeclaration(device_);
    }

    // Draws a green rectangle without depth testing, in GL stencil state set by the test
    // behind the device's back, as another GL user of the device would.
    void DrawWithStencil(const D3DRECT& r, GLenum func, GLenum pass)
    {
        const auto v = [&](LONG x, LONG y) {
            return ScreenVertex(static_cast<float>(x), static_cast<float>(y), 0.5f, kW, kH, 0xFF00FF00u);
        };
        // Two triangles sharing the diagonal from top right to bottom left cover the rectangle.
        auto buffer = MakeVertexBuffer(device_, {v(r.x1, r.y1), v(r.x2, r.y1), v(r.x1, r.y2), v(r.x2, r.y1),
                                                 v(r.x2, r.y2), v(r.x1, r.y2)});
        // With depth testing off, the stencil result depends on the stencil test alone and not on
        // the depth left by earlier clears.
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
        ASSERT_EQ(device_->SetVertexDeclaration(declaration_.get()), D3D_OK);
        ASSERT_EQ(device_->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
        program_->Use();
        // Raw GL calls act on the current context, so it has to be the device's before the stencil
        // state is set.
        MakeDeviceCurrent(device_);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(func, static_cast<GLint>(kMarked), 0xFFu);
        glStencilOp(GL_KEEP, GL_KEEP, pass);
        glStencilMask(0xFFu);
        // EXPECT and not ASSERT: a failure must still reach the lines below that put the GL
        // stencil state back.
        EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        glDisable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 0xFFu);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        // The device did not see the GL calls above, so it must drop what it believes about GL
        // state before its next call.
        InvalidateGLStateCache(device_);
    }

    // Both ways of writing first clear the whole stencil to 0, so that the pixels outside kRect
    // are known as well. None leaves the stencil of the new device untouched.
    void WriteStencil(StencilWrite how)
    {
        switch (how) {
        case StencilWrite::None: break;
        case StencilWrite::Clear:
            ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK);
            ASSERT_EQ(device_->Clear(1, &kRect, D3DCLEAR_STENCIL, 0, 1.0f, kMarked), D3D_OK);
            break;
        case StencilWrite::DrawBehindTheDevice:
            ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK);
            // ALWAYS passes for each covered sample and REPLACE then stores the reference value,
            // kMarked.
            DrawWithStencil(kRect, GL_ALWAYS, GL_REPLACE);
            break;
        }
    }

    // Declared before the program and the declaration, so it is destroyed after them and they are
    // released while the device still exists.
    std::unique_ptr<HeadlessDevice> h_;
    IDirect3DDevice9* device_ = nullptr;
    std::unique_ptr<TestProgram> program_;
    Ref<IDirect3DVertexDeclaration9> declaration_;
};

TEST_P(DepthStencilClear, KeepsTheStencilWhileItCanBeRead)
{
    const Case& c = GetParam();
    WriteStencil(c.write);
    if (c.presentBetween) {
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }
    // Starts the counters afresh, so that the clears made by WriteStencil do not count and exactly
    // one clear is expected below.
    ResetFrameStatistics(device_);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    const FrameStatistics s = GetFrameStatistics(device_);
    EXPECT_EQ(s.clears, 1u);
    EXPECT_EQ(s.widenedDepthClears, c.stencilReadable ? 0u : 1u);
    // The stencil may hold anything now, so there is no picture to expect.
    if (!c.stencilReadable) {
        return;
    }
    // Green exactly where the stencil still holds the marked value.
    DrawWithStencil(D3DRECT{0, 0, static_cast<LONG>(kW), static_cast<LONG>(kH)}, GL_EQUAL, GL_KEEP);
    const Picture p = Read(device_);
    for (UINT y = 0; y < kH; ++y) {
        for (UINT x = 0; x < kW; ++x) {
            const bool inside = static_cast<LONG>(x) >= kRect.x1 && static_cast<LONG>(x) < kRect.x2 &&
                                static_cast<LONG>(y) >= kRect.y1 && static_cast<LONG>(y) < kRect.y2;
            // Black is the colour of the clear above: a black pixel inside kRect means its stencil
            // value was lost, a green one outside means a stray value.
            ASSERT_EQ(p.at(x, y), inside ? 0xFF00FF00u : 0xFF000000u) << x << "," << y;
        }
    }
    ExpectNoGlError();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DepthStencilClear,
    testing::Values(
        Case{"ClearedStencil", kDiscard, D3DMULTISAMPLE_NONE, StencilWrite::Clear, false, true},
        Case{"ClearedStencilMultisampled", kDiscard, D3DMULTISAMPLE_4_SAMPLES, StencilWrite::Clear, false, true},
        Case{"StencilDrawnBehindTheDevice", kDiscard, D3DMULTISAMPLE_NONE, StencilWrite::DrawBehindTheDevice, false,
             true},
        Case{"StencilKeptAcrossPresentWithoutDiscard", 0, D3DMULTISAMPLE_NONE, StencilWrite::Clear, true, true},
        Case{"StencilDrawnKeptAcrossPresentWithoutDiscard", 0, D3DMULTISAMPLE_4_SAMPLES,
             StencilWrite::DrawBehindTheDevice, true, true},
        Case{"StencilDiscardedByPresent", kDiscard, D3DMULTISAMPLE_NONE, StencilWrite::Clear, true, false},
        Case{"StencilNeverWritten", 0, D3DMULTISAMPLE_NONE, StencilWrite::None, false, false},
        Case{"StencilNeverWrittenMultisampled", kDiscard, D3DMULTISAMPLE_4_SAMPLES, StencilWrite::None, false,
             false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

// Once the program writes the stencil after a widened clear, the next depth clear keeps it; a
// depth-only buffer has no stencil to widen to.
TEST(DepthStencilClearSequence, AWriteAfterAWidenedClearIsKeptAndD16IsNeverWidened)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    IDirect3DDevice9* device = h.device.get();
    // Runs one clear and returns how many depth clears were widened during it. The stencil value 7
    // matters just for calls that pass D3DCLEAR_STENCIL.
    const auto widened = [&](DWORD flags) {
        ResetFrameStatistics(device);
        EXPECT_EQ(device->Clear(0, nullptr, flags, 0, 1.0f, 7), D3D_OK);
        return GetFrameStatistics(device).widenedDepthClears;
    };
    EXPECT_EQ(widened(D3DCLEAR_ZBUFFER), 1u);
    EXPECT_EQ(widened(D3DCLEAR_TARGET), 0u) << "no depth, nothing to widen";
    EXPECT_EQ(widened(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL), 0u) << "asked for the stencil itself";
    // The clear before this one wrote the stencil by request, so the same flags that widened at
    // first must now leave it alone.
    EXPECT_EQ(widened(D3DCLEAR_ZBUFFER), 0u);
    // Present ends the life of that stencil on this device, which makes widening possible again.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(widened(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), 1u);
    D3DPRESENT_PARAMETERS params = h.params;
    // Writes the stencil once more, so that the widening expected after Reset can come from the
    // Reset alone.
    ASSERT_EQ(widened(D3DCLEAR_STENCIL), 0u);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(widened(D3DCLEAR_ZBUFFER), 1u) << "a new buffer's stencil was never written";

    // D16 holds depth and no stencil bits, so the count stays 0 even right after a Reset.
    params.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(widened(D3DCLEAR_ZBUFFER), 0u);
    ExpectNoGlError();
}

}  // namespace
}  // namespace vellmora::d3d9::test
