// Drawing as Direct3D 9 draws: orientation, winding and culling, depth range and ordering.
#include "d3d9_test_support.h"

namespace vellmora::d3d9::test {
namespace {

constexpr UINT kW = 64;
constexpr UINT kH = 48;

class D3d9Raster : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.device);
        program = std::make_unique<TestProgram>(h.device.get(), TestProgram::Kind::VertexColor);
        ASSERT_TRUE(program->ok());
        declaration = MakeTestDeclaration(h.device.get());
        ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    }

    void Draw(const std::vector<TestVertex>& vertices)
    {
        auto buffer = MakeVertexBuffer(h.device.get(), vertices);
        ASSERT_EQ(h.device->BeginScene(), D3D_OK);
        program->Use();
        ASSERT_EQ(h.device->SetVertexDeclaration(declaration.get()), D3D_OK);
        ASSERT_EQ(h.device->SetStreamSource(0, buffer.get(), 0, sizeof(TestVertex)), D3D_OK);
        ASSERT_EQ(h.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size() / 3)), D3D_OK);
        ASSERT_EQ(h.device->EndScene(), D3D_OK);
    }

    static std::vector<TestVertex> Rect(float x0, float y0, float x1, float y1, float z, D3DCOLOR color)
    {
        // Two triangles, clockwise on screen.
        return {ScreenVertex(x0, y0, z, kW, kH, color), ScreenVertex(x1, y0, z, kW, kH, color),
                ScreenVertex(x0, y1, z, kW, kH, color), ScreenVertex(x1, y0, z, kW, kH, color),
                ScreenVertex(x1, y1, z, kW, kH, color), ScreenVertex(x0, y1, z, kW, kH, color)};
    }

    HeadlessDevice h;
    std::unique_ptr<TestProgram> program;
    Ref<IDirect3DVertexDeclaration9> declaration;
};

// A triangle in the top-left corner of the screen, clockwise as seen there.
std::vector<TestVertex> ClockwiseTopLeft(D3DCOLOR color)
{
    return {ScreenVertex(2, 2, 0.5f, kW, kH, color), ScreenVertex(30, 2, 0.5f, kW, kH, color),
            ScreenVertex(2, 20, 0.5f, kW, kH, color)};
}

std::vector<TestVertex> Reversed(std::vector<TestVertex> v)
{
    std::swap(v[1], v[2]);
    return v;
}

TEST_F(D3d9Raster, ClockwiseTriangleIsDrawnWhereD3DPutsIt)
{
    Draw(ClockwiseTopLeft(0xFFFF0000u));
    const Picture p = Read(h.device.get());
    EXPECT_EQ(p.at(6, 5), 0xFFFF0000u);    // inside, near the top-left corner
    EXPECT_EQ(p.at(6, 42), 0xFF000000u);   // the same column near the bottom stays clear
    EXPECT_EQ(p.at(58, 5), 0xFF000000u);   // and so does the top-right corner
    ExpectNoGlError();
}

TEST_F(D3d9Raster, CullModesKeepAndDropByWindingOnScreen)
{
    struct Case {
        DWORD cull;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    };
    const Case cases[] = {
        {D3DCULL_CCW, true, false},  // the default
        {D3DCULL_CW, false, true},
        {D3DCULL_NONE, true, true},
    };
    for (const Case& c : cases) {
        if (c.cull != D3DCULL_CCW) {
            ASSERT_EQ(h.device->SetRenderState(D3DRS_CULLMODE, c.cull), D3D_OK);
        }
        ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
        Draw(ClockwiseTopLeft(0xFF00FF00u));
        EXPECT_EQ(Read(h.device.get()).at(6, 5) == 0xFF00FF00u, c.clockwiseDrawn) << "cull " << c.cull;
        ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
        Draw(Reversed(ClockwiseTopLeft(0xFF00FF00u)));
        EXPECT_EQ(Read(h.device.get()).at(6, 5) == 0xFF00FF00u, c.counterClockwiseDrawn) << "cull " << c.cull;
    }
}

TEST_F(D3d9Raster, DepthRangeIsZeroToOne)
{
    // z = 0 and z = 1 lie on the near and far planes and are kept; z < 0 is in front of the
    // near plane and clipped.
    auto near = Rect(0, 0, 16, 48, 0.0f, 0xFFFF0000u);
    auto far = Rect(16, 0, 32, 48, 1.0f, 0xFF00FF00u);
    auto inFront = Rect(32, 0, 48, 48, -0.05f, 0xFF0000FFu);
    auto middle = Rect(48, 0, 64, 48, 0.5f, 0xFFFFFFFFu);
    std::vector<TestVertex> all;
    for (const auto* part : {&near, &far, &inFront, &middle}) {
        all.insert(all.end(), part->begin(), part->end());
    }
    Draw(all);
    const Picture p = Read(h.device.get());
    EXPECT_EQ(p.at(8, 24), 0xFFFF0000u);
    EXPECT_EQ(p.at(24, 24), 0xFF00FF00u);
    EXPECT_EQ(p.at(40, 24), 0xFF000000u);
    EXPECT_EQ(p.at(56, 24), 0xFFFFFFFFu);
}

TEST_F(D3d9Raster, NearerSurfaceWinsInEitherOrder)
{
    // Drawn far-then-near on the left and near-then-far on the right.
    auto farLeft = Rect(0, 0, 32, 48, 0.6f, 0xFFFF0000u);
    auto nearLeft = Rect(0, 0, 32, 48, 0.3f, 0xFF00FF00u);
    auto nearRight = Rect(32, 0, 64, 48, 0.3f, 0xFF00FF00u);
    auto farRight = Rect(32, 0, 64, 48, 0.6f, 0xFFFF0000u);
    std::vector<TestVertex> all;
    for (const auto* part : {&farLeft, &nearLeft, &nearRight, &farRight}) {
        all.insert(all.end(), part->begin(), part->end());
    }
    Draw(all);
    const Picture p = Read(h.device.get());
    EXPECT_EQ(p.at(16, 24), 0xFF00FF00u);
    EXPECT_EQ(p.at(48, 24), 0xFF00FF00u);

    // With depth testing off, the later draw wins.
    ASSERT_EQ(h.device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
    Draw(farRight);
    EXPECT_EQ(Read(h.device.get()).at(48, 24), 0xFFFF0000u);
}

TEST_F(D3d9Raster, BlendingAndColourWritesFollowRenderStates)
{
    Draw(Rect(0, 0, 64, 48, 0.5f, 0xFF202020u));
    ASSERT_EQ(h.device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
    ASSERT_EQ(h.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    ASSERT_EQ(h.device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK);
    ASSERT_EQ(h.device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), D3D_OK);
    Draw(Rect(0, 0, 32, 48, 0.5f, 0xFF102030u));
    ASSERT_EQ(h.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), D3D_OK);
    ASSERT_EQ(h.device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED), D3D_OK);
    Draw(Rect(32, 0, 64, 48, 0.5f, 0xFFFFFFFFu));
    const Picture p = Read(h.device.get());
    EXPECT_EQ(p.at(16, 24), 0xFF304050u);  // added
    EXPECT_EQ(p.at(48, 24), 0xFFFF2020u);  // only red written
}

TEST_F(D3d9Raster, MasksAClearSetForItselfAreTheRenderStatesAgainAtTheNextDraw)
{
    // A clear writes every channel and the depth buffer whatever the render states say; the
    // draws after it write as the states say again.
    ASSERT_EQ(h.device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED), D3D_OK);
    ASSERT_EQ(h.device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE), D3D_OK);
    Draw(Rect(0, 0, 64, 48, 0.5f, 0xFF202020u));
    EXPECT_EQ(Read(h.device.get()).at(16, 24), 0xFF200000u);
    ASSERT_EQ(h.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    Draw(Rect(0, 0, 32, 48, 0.5f, 0xFFFFFFFFu));
    ASSERT_EQ(h.device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xFu), D3D_OK);
    // No depth written by the nearer one, so the farther one drawn after it covers it.
    Draw(Rect(32, 0, 64, 48, 0.2f, 0xFF00FF00u));
    Draw(Rect(32, 0, 64, 48, 0.6f, 0xFF0000FFu));
    const Picture p = Read(h.device.get());
    EXPECT_EQ(p.at(16, 24), 0xFFFF0000u) << "only red written after the clear";
    EXPECT_EQ(p.at(48, 24), 0xFF0000FFu) << "no depth written after the clear";
}

}  // namespace
}  // namespace vellmora::d3d9::test
