#include "render_states.h"

#include "d3d9_util.h"
#include "log.h"

#include <array>
#include <bit>

namespace vellmora::d3d9 {

namespace {

bool IsValid(RenderStateValueKind kind, DWORD value)
{
    switch (kind) {
    case RenderStateValueKind::Bool: return true;  // any non-zero value is TRUE
    case RenderStateValueKind::DepthBuffer: return value <= D3DZB_TRUE;
    case RenderStateValueKind::FillMode: return PolygonModeOf(value).has_value();
    case RenderStateValueKind::Blend: return BlendFactorOf(value).has_value();
    case RenderStateValueKind::BlendOp: return BlendEquationOf(value).has_value();
    case RenderStateValueKind::Cull: return value >= D3DCULL_NONE && value <= D3DCULL_CCW;
    case RenderStateValueKind::Compare: return CompareFunctionOf(value).has_value();
    case RenderStateValueKind::ColorMask: return value <= 0xFu;
    case RenderStateValueKind::Byte: return value <= 0xFFu;
    }
    return false;
}

// The group whose flush sets a GL render state: named case by case, so that no order of
// entries can put a state in another's group.
constexpr RenderStateGroup GroupOf(GlRenderState state)
{
    switch (state) {
    case GlRenderState::DepthTest:
    case GlRenderState::DepthFunc:
    case GlRenderState::DepthMask: return RenderStateGroup::Depth;
    case GlRenderState::Blend: return RenderStateGroup::BlendEnable;
    case GlRenderState::BlendFunc: return RenderStateGroup::BlendFunc;
    case GlRenderState::BlendEquation: return RenderStateGroup::BlendOp;
    case GlRenderState::CullFace:
    case GlRenderState::CullFaceMode: return RenderStateGroup::Cull;
    case GlRenderState::ScissorTest: return RenderStateGroup::Scissor;
    case GlRenderState::PolygonMode: return RenderStateGroup::Fill;
    case GlRenderState::ColorMask: return RenderStateGroup::ColorWrite;
    case GlRenderState::Count: break;
    }
    return RenderStateGroup::Count;
}

// GroupOf by GlRenderState, looked up on every flush after a clear or a present.
constexpr auto kGroupOf = [] {
    std::array<RenderStateGroup, kGlRenderStateCount> groups{};
    for (std::size_t s = 0; s < groups.size(); ++s) {
        groups[s] = GroupOf(static_cast<GlRenderState>(s));
    }
    return groups;
}();

}  // namespace

void RenderStates::ResetToDefaults(bool depthBuffer)
{
    for (std::size_t i = 0; i < kRenderStateCount; ++i) {
        values_[i] = kRenderStates[i].defaultValue;
    }
    if (!depthBuffer) {
        values_[RenderStateIndex(D3DRS_ZENABLE)] = D3DZB_FALSE;
    }
    dirty_ = kAllGroups;
}

HRESULT RenderStateValues::Change(D3DRENDERSTATETYPE state, DWORD value)
{
    const std::size_t index = RenderStateIndex(state);
    if (index == kRenderStateCount) {
        return Refuse("IDirect3DDevice9::SetRenderState", "render state %u is not supported", unsigned(state));
    }
    const RenderStateInfo& info = kRenderStates[index];
    if (!IsValid(info.valueKind, value)) {
        return Refuse("IDirect3DDevice9::SetRenderState", "%s does not take %lu", info.effectName,
                      static_cast<unsigned long>(value));
    }
    values_[index] = value;
    dirty_ |= RenderStateGroupBit(info.group);
    return D3D_OK;
}

HRESULT RenderStateValues::RefuseGet(D3DRENDERSTATETYPE state)
{
    if (RenderStateIndex(state) == kRenderStateCount) {
        return Refuse("IDirect3DDevice9::GetRenderState", "render state %u is not supported", unsigned(state));
    }
    return Refuse("IDirect3DDevice9::GetRenderState", "no place for the value");
}

// Every group has a case and the switch has no default, so a group added without its GL does
// not compile (the layer builds with -Werror=switch in every configuration).
inline void RenderStates::FlushGroup(RenderStateGroup group, GlStateCache& gl) const
{
    switch (group) {
    case RenderStateGroup::Depth: {
        // GL writes no depth while its depth test is off, as D3D with ZENABLE false.
        const bool test = Value(D3DRS_ZENABLE) != D3DZB_FALSE;
        gl.Enable(GlCapability::DepthTest, test);
        if (test) {
            gl.DepthFunc(*CompareFunctionOf(Value(D3DRS_ZFUNC)));
            gl.DepthMask(Value(D3DRS_ZWRITEENABLE) != FALSE);
        }
        break;
    }
    case RenderStateGroup::BlendEnable: gl.Enable(GlCapability::Blend, Value(D3DRS_ALPHABLENDENABLE) != FALSE); break;
    case RenderStateGroup::BlendFunc:
        gl.BlendFunc(*BlendFactorOf(Value(D3DRS_SRCBLEND)), *BlendFactorOf(Value(D3DRS_DESTBLEND)));
        break;
    case RenderStateGroup::BlendOp: gl.BlendEquation(*BlendEquationOf(Value(D3DRS_BLENDOP))); break;
    case RenderStateGroup::Cull: {
        // Front faces are the clockwise ones (see ApplyDirect3DConventions), so culling
        // counter-clockwise triangles culls GL's back faces.
        const DWORD cull = Value(D3DRS_CULLMODE);
        gl.Enable(GlCapability::CullFace, cull != D3DCULL_NONE);
        if (cull != D3DCULL_NONE) {
            gl.CullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
        }
        break;
    }
    case RenderStateGroup::Fill: gl.PolygonMode(*PolygonModeOf(Value(D3DRS_FILLMODE))); break;
    case RenderStateGroup::Scissor:
        gl.Enable(GlCapability::ScissorTest, Value(D3DRS_SCISSORTESTENABLE) != FALSE);
        break;
    case RenderStateGroup::ColorWrite: gl.ColorMask(Value(D3DRS_COLORWRITEENABLE)); break;
    case RenderStateGroup::Shader:
    case RenderStateGroup::Count: break;
    }
}

void RenderStates::FlushDirty(GlStateCache& gl, FrameStatistics& statistics)
{
    // GL states set through the cache by others (a clear, a present): their groups again.
    for (std::uint32_t changed = gl.TakeChangedRenderStates(); changed != 0; changed &= changed - 1) {
        dirty_ |= 1u << static_cast<unsigned>(kGroupOf[std::countr_zero(changed)]);
    }
    // Bit by bit rather than std::popcount: without a popcnt instruction that is a library call.
    while (dirty_ != 0) {
        const auto group = static_cast<unsigned>(std::countr_zero(dirty_));
        dirty_ &= dirty_ - 1;
        FlushGroup(static_cast<RenderStateGroup>(group), gl);
        ++statistics.renderStateGroupsFlushed;
    }
    gl.TakeChangedRenderStates();  // the calls just made: GL now holds the states
}

}  // namespace vellmora::d3d9
