#include "render_states.h"

#include "d3d9_util.h"

#include <bit>

namespace vellmora::d3d9 {

int RenderStates::SlotOf(D3DRENDERSTATETYPE state)
{
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        if (kSlots[i].state == state) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool RenderStates::IsValid(D3DRENDERSTATETYPE state, DWORD value)
{
    switch (state) {
    case D3DRS_ZENABLE: return value <= D3DZB_TRUE;
    case D3DRS_FILLMODE: return PolygonModeOf(value).has_value();
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND: return BlendFactorOf(value).has_value();
    case D3DRS_CULLMODE: return value >= D3DCULL_NONE && value <= D3DCULL_CCW;
    case D3DRS_ZFUNC: return CompareFunctionOf(value).has_value();
    case D3DRS_BLENDOP: return BlendEquationOf(value).has_value();
    case D3DRS_COLORWRITEENABLE: return value <= 0xFu;
    default: return true;  // booleans: any non-zero value is TRUE
    }
}

void RenderStates::ResetToDefaults(bool depthBuffer)
{
    const auto set = [this](D3DRENDERSTATETYPE state, DWORD value) {
        values_[static_cast<std::size_t>(SlotOf(state))] = value;
    };
    set(D3DRS_ZENABLE, depthBuffer ? D3DZB_TRUE : D3DZB_FALSE);
    set(D3DRS_FILLMODE, D3DFILL_SOLID);
    set(D3DRS_ZWRITEENABLE, TRUE);
    set(D3DRS_SRCBLEND, D3DBLEND_ONE);
    set(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    set(D3DRS_CULLMODE, D3DCULL_CCW);
    set(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    set(D3DRS_ALPHABLENDENABLE, FALSE);
    set(D3DRS_SCISSORTESTENABLE, FALSE);
    set(D3DRS_COLORWRITEENABLE, 0xFu);
    set(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    dirty_ = kAllGroups;
}

HRESULT RenderStates::Set(D3DRENDERSTATETYPE state, DWORD value)
{
    const int slot = SlotOf(state);
    if (slot < 0 || !IsValid(state, value)) {
        return D3DERR_INVALIDCALL;
    }
    DWORD& stored = values_[static_cast<std::size_t>(slot)];
    if (stored != value) {
        stored = value;
        dirty_ |= kSlots[static_cast<std::size_t>(slot)].group;
    }
    return D3D_OK;
}

HRESULT RenderStates::Get(D3DRENDERSTATETYPE state, DWORD* value) const
{
    const int slot = SlotOf(state);
    if (slot < 0 || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = values_[static_cast<std::size_t>(slot)];
    return D3D_OK;
}

void RenderStates::Flush(GlStateCache& gl, FrameStatistics& statistics)
{
    if (dirty_ == 0) {
        return;
    }
    statistics.renderStateGroupsFlushed += static_cast<std::uint64_t>(std::popcount(dirty_));
    if (dirty_ & kDepth) {
        // GL writes no depth while its depth test is off, as D3D with ZENABLE false.
        const bool test = Value(D3DRS_ZENABLE) != D3DZB_FALSE;
        gl.Enable(GL_DEPTH_TEST, test);
        if (test) {
            gl.DepthFunc(*CompareFunctionOf(Value(D3DRS_ZFUNC)));
            gl.DepthMask(Value(D3DRS_ZWRITEENABLE) != FALSE);
        }
    }
    if (dirty_ & kBlendEnable) {
        gl.Enable(GL_BLEND, Value(D3DRS_ALPHABLENDENABLE) != FALSE);
    }
    if (dirty_ & kBlendFunc) {
        gl.BlendFunc(*BlendFactorOf(Value(D3DRS_SRCBLEND)), *BlendFactorOf(Value(D3DRS_DESTBLEND)));
    }
    if (dirty_ & kBlendOp) {
        gl.BlendEquation(*BlendEquationOf(Value(D3DRS_BLENDOP)));
    }
    if (dirty_ & kCull) {
        // Front faces are the clockwise ones (see ApplyDirect3DConventions), so culling
        // counter-clockwise triangles culls GL's back faces.
        const DWORD cull = Value(D3DRS_CULLMODE);
        gl.Enable(GL_CULL_FACE, cull != D3DCULL_NONE);
        if (cull != D3DCULL_NONE) {
            gl.CullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
        }
    }
    if (dirty_ & kFill) {
        gl.PolygonMode(*PolygonModeOf(Value(D3DRS_FILLMODE)));
    }
    if (dirty_ & kScissor) {
        gl.Enable(GL_SCISSOR_TEST, Value(D3DRS_SCISSORTESTENABLE) != FALSE);
    }
    if (dirty_ & kColorWrite) {
        gl.ColorMask(Value(D3DRS_COLORWRITEENABLE));
    }
    dirty_ = 0;
}

}  // namespace vellmora::d3d9
