// The render states against the GL beneath them: a GL state that a clear or a present changed
// through the state cache is put back by the next flush, each through the group that owns it,
// and every row of the render-state table reaches GL.
#include "d3d9_test_support.h"
#include "gl_state_snapshot.h"
#include "render_states.h"

#include <iterator>

namespace vellmora::d3d9::test {
namespace {

using vellmora::test::Differences;
using vellmora::test::GlState;
using vellmora::test::ReadGlState;

// A change of each GL render state away from what the device's defaults give, as work beside
// the draws makes it.
struct Disturbance {
    GlRenderState state;
    const char* name;
    void (*change)(GlStateCache&);
};

constexpr Disturbance kDisturbances[] = {
    {GlRenderState::DepthTest, "depth test", [](GlStateCache& gl) { gl.Enable(GlCapability::DepthTest, false); }},
    {GlRenderState::Blend, "blending", [](GlStateCache& gl) { gl.Enable(GlCapability::Blend, true); }},
    {GlRenderState::CullFace, "culling", [](GlStateCache& gl) { gl.Enable(GlCapability::CullFace, false); }},
    {GlRenderState::ScissorTest, "scissor test", [](GlStateCache& gl) { gl.Enable(GlCapability::ScissorTest, true); }},
    {GlRenderState::DepthFunc, "depth function", [](GlStateCache& gl) { gl.DepthFunc(GL_NEVER); }},
    {GlRenderState::DepthMask, "depth mask", [](GlStateCache& gl) { gl.DepthMask(false); }},
    {GlRenderState::BlendFunc, "blend function", [](GlStateCache& gl) { gl.BlendFunc(GL_DST_COLOR, GL_SRC_COLOR); }},
    {GlRenderState::BlendEquation, "blend equation", [](GlStateCache& gl) { gl.BlendEquation(GL_FUNC_SUBTRACT); }},
    {GlRenderState::CullFaceMode, "culled face", [](GlStateCache& gl) { gl.CullFace(GL_FRONT); }},
    {GlRenderState::PolygonMode, "polygon mode", [](GlStateCache& gl) { gl.PolygonMode(GL_LINE); }},
    {GlRenderState::ColorMask, "colour mask", [](GlStateCache& gl) { gl.ColorMask(0x1u); }},
};
static_assert(std::size(kDisturbances) == kGlRenderStateCount, "one change per GL render state");

// A valid value other than the row's default.
DWORD AnotherValue(const RenderStateInfo& row)
{
    const DWORD d = row.defaultValue;
    switch (row.valueKind) {
    case RenderStateValueKind::Bool: return d != FALSE ? FALSE : TRUE;
    case RenderStateValueKind::DepthBuffer: return d != D3DZB_FALSE ? D3DZB_FALSE : D3DZB_TRUE;
    case RenderStateValueKind::FillMode: return d != D3DFILL_WIREFRAME ? D3DFILL_WIREFRAME : D3DFILL_SOLID;
    case RenderStateValueKind::Blend: return d != D3DBLEND_SRCALPHA ? D3DBLEND_SRCALPHA : D3DBLEND_ONE;
    case RenderStateValueKind::BlendOp: return d != D3DBLENDOP_SUBTRACT ? D3DBLENDOP_SUBTRACT : D3DBLENDOP_ADD;
    case RenderStateValueKind::Cull: return d != D3DCULL_CW ? D3DCULL_CW : D3DCULL_CCW;
    case RenderStateValueKind::Compare: return d != D3DCMP_ALWAYS ? D3DCMP_ALWAYS : D3DCMP_NEVER;
    case RenderStateValueKind::ColorMask: return d != 0x1u ? 0x1u : 0x2u;
    case RenderStateValueKind::Byte: return d != 0x80u ? 0x80u : 0x40u;
    }
    return d;
}

class RenderStateFlush : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h_.device);
        MakeDeviceCurrent(h_.device.get());
        states_.ResetToDefaults(true);
        states_.Flush(gl_, statistics_);
    }
    // GL was changed behind the device's back.
    void TearDown() override { InvalidateGLStateCache(h_.device.get()); }

    HeadlessDevice h_;
    FrameStatistics statistics_{};
    GlStateCache gl_{statistics_};
    RenderStates states_;
};

TEST_F(RenderStateFlush, EachGLStateChangedBesideTheRenderStatesIsPutBackByItsGroup)
{
    const GlState defaults = ReadGlState();
    std::uint32_t covered = 0;
    for (const Disturbance& d : kDisturbances) {
        SCOPED_TRACE(d.name);
        covered |= 1u << static_cast<unsigned>(d.state);
        d.change(gl_);
        ASSERT_NE(Differences(ReadGlState(), defaults), "") << "the change changed nothing";
        states_.Flush(gl_, statistics_);
        EXPECT_EQ(Differences(ReadGlState(), defaults), "") << "the next flush did not put the " << d.name << " back";
    }
    EXPECT_EQ(covered, (1u << kGlRenderStateCount) - 1) << "two changes of one GL state";
}

// Shader states (alpha test, lighting) are read by whoever makes the shaders; GL has no state
// for them, and setting one makes no GL call.
TEST_F(RenderStateFlush, EveryRowOfTheTableReachesGL)
{
    const GlState defaults = ReadGlState();
    for (const RenderStateInfo& row : kRenderStates) {
        SCOPED_TRACE(row.effectName);
        if (row.group == RenderStateGroup::Shader) {
            ASSERT_EQ(states_.Set(row.state, AnotherValue(row)), D3D_OK);
            const auto issued = statistics_.glStateCallsIssued;
            states_.Flush(gl_, statistics_);
            EXPECT_EQ(statistics_.glStateCallsIssued, issued);
            DWORD value = 0;
            ASSERT_EQ(states_.Get(row.state, &value), D3D_OK);
            EXPECT_EQ(value, AnotherValue(row));
            ASSERT_EQ(states_.Set(row.state, row.defaultValue), D3D_OK);
            continue;
        }
        ASSERT_EQ(states_.Set(row.state, AnotherValue(row)), D3D_OK);
        const auto issued = statistics_.glStateCallsIssued;
        states_.Flush(gl_, statistics_);
        EXPECT_GT(statistics_.glStateCallsIssued, issued) << "the flush made no GL call for the new value";
        EXPECT_NE(Differences(ReadGlState(), defaults), "") << "GL shows nothing of the new value";
        ASSERT_EQ(states_.Set(row.state, row.defaultValue), D3D_OK);
        states_.Flush(gl_, statistics_);
        EXPECT_EQ(Differences(ReadGlState(), defaults), "");
    }
}

}  // namespace
}  // namespace vellmora::d3d9::test
