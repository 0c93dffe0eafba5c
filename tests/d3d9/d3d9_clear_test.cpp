// Clearing: exact colours and depth, rectangles, invalid calls.
#include "d3d9_test_support.h"

namespace vellmora::d3d9::test {
namespace {

// All five colours have alpha FF, so this test leaves alpha to the next one. The mix covers both
// extremes, three channels that all differ (12, 34, 56) so a swapped channel shows, and 7F, 80 and
// 81 around the middle, where a rounding slip in the conversion to float and back would show.
TEST(D3d9Clear, ClearColourReadsBackExactly)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    for (const D3DCOLOR color : {0xFF000000u, 0xFFFFFFFFu, 0xFF123456u, 0xFF01FE80u, 0xFF7F8081u}) {
        ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
        const Picture p = Read(h.device.get());
        ASSERT_EQ(p.width, 64u);
        ASSERT_EQ(p.height, 48u);
        // All 64 x 48 = 3072 pixels are compared, and the ASSERT stops at the first wrong one
        // instead of reporting thousands.
        for (const DWORD pixel : p.argb) {
            ASSERT_EQ(pixel, color) << std::hex << pixel;
        }
    }
    ExpectNoGlError();
}

TEST(D3d9Clear, AlphaIsKeptInAnA8R8G8B8BackBuffer)
{
    DeviceOptions options;
    options.format = D3DFMT_A8R8G8B8;
    HeadlessDevice h(options);
    ASSERT_TRUE(h.device);
    // Alpha 40 is neither 00 nor FF, so a buffer that drops alpha or reads back as opaque fails
    // here.
    ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40A0B0C0u, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Read(h.device.get()).at(3, 3), 0x40A0B0C0u);
}

TEST(D3d9Clear, RectanglesCountRowsFromTheTop)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    // This full clear gives a known black background, so what the second clear touches stands out.
    ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    // The right and bottom edges are exclusive, so 6 x 4 = 24 pixels turn red. If rows were
    // counted from the bottom, as GL does, the red would land in rows 42 to 45 (48 - 6 to 48 - 2 -
    // 1) and the loop would fail.
    const D3DRECT rect{4, 2, 10, 6};  // x 4..9, y 2..5 from the top
    ASSERT_EQ(h.device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
    const Picture p = Read(h.device.get());
    for (UINT y = 0; y < p.height; ++y) {
        for (UINT x = 0; x < p.width; ++x) {
            const bool inside = x >= 4 && x < 10 && y >= 2 && y < 6;
            ASSERT_EQ(p.at(x, y), inside ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
        }
    }
}

// The depth a clear leaves is the given one: geometry just in front passes LESS, geometry
// just behind fails.
TEST(D3d9Clear, ClearDepthIsExact)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    TestProgram program(h.device.get(), TestProgram::Kind::VertexColor);
    ASSERT_TRUE(program.ok());
    auto declaration = MakeTestDeclaration(h.device.get());
    for (const float depth : {0.25f, 0.5f, 0.75f}) {
        // The margin is far wider than one step of a 16-bit depth buffer (about 0.000015), so
        // rounding cannot decide the result. For 0.25 the two halves lie at 0.248 and 0.252.
        const float nearer = depth - 0.002f;
        const float farther = depth + 0.002f;
        // Left half in front of the cleared depth, right half behind it.
        auto buffer = MakeVertexBuffer(h.device.get(), {
            ScreenVertex(0, 0, nearer, 64, 48, 0xFF00FF00u), ScreenVertex(32, 0, nearer, 64, 48, 0xFF00FF00u),
            ScreenVertex(0, 48, nearer, 64, 48, 0xFF00FF00u), ScreenVertex(32, 0, nearer, 64, 48, 0xFF00FF00u),
            ScreenVertex(32, 48, nearer, 64, 48, 0xFF00FF00u), ScreenVertex(0, 48, nearer, 64, 48, 0xFF00FF00u),
            ScreenVertex(32, 0, farther, 64, 48, 0xFFFF0000u), ScreenVertex(64, 0, farther, 64, 48, 0xFFFF0000u),
            ScreenVertex(32, 48, farther, 64, 48, 0xFFFF0000u), ScreenVertex(64, 0, farther, 64, 48, 0xFFFF0000u),
            ScreenVertex(64, 48, farther, 64, 48, 0xFFFF0000u), ScreenVertex(32, 48, farther, 64, 48, 0xFFFF0000u),
        });
        // Colour is cleared too, or the green left by the previous depth would let the left half
        // pass without drawing.
        ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, depth, 0), D3D_OK);
        ASSERT_EQ(h.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS), D3D_OK);
        ASSERT_EQ(h.device->BeginScene(), D3D_OK);
        program.Use();
        ASSERT_EQ(h.device->SetVertexDeclaration(declaration.get()), D3D_OK);
        ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
        // Four triangles use the twelve vertices: the first two fill x 0 to 32, the last two x 32
        // to 64.
        ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 4), D3D_OK);
        ASSERT_EQ(h.device->EndScene(), D3D_OK);
        const Picture p = Read(h.device.get());
        // Both probes sit in the middle of their half, away from the shared edge. A right half
        // that wrongly passed would be red instead of black.
        EXPECT_EQ(p.at(16, 24), 0xFF00FF00u) << "in front of " << depth;
        EXPECT_EQ(p.at(48, 24), 0xFF000000u) << "behind " << depth;
    }
    ExpectNoGlError();
}

TEST(D3d9Clear, InvalidClearsAreRejected)
{
    HeadlessDevice h;
    ASSERT_TRUE(h.device);
    // In order: no flag at all, a count of 2 without rectangles, a depth outside 0 to 1, and an
    // unknown flag bit.
    EXPECT_EQ(h.device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->Clear(2, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(h.device->Clear(0, nullptr, 0x100, 0, 1.0f, 0), D3DERR_INVALIDCALL);

    // Without a depth buffer only the depth clear is refused; the colour clear still works.
    DeviceOptions noDepth;
    noDepth.depth = FALSE;
    HeadlessDevice d(noDepth);
    ASSERT_TRUE(d.device);
    EXPECT_EQ(d.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
}

}  // namespace
}  // namespace vellmora::d3d9::test
