// Every render state the Direct3D layer supports, one row each. The device validates, stores
// and resets its states from this table, the effect parser reads the names passes use, and the
// font draws text with the values of the last column. Adding a state is one row here and its GL
// in the device's render states (render_states.cpp), and, for a new group or value kind, the
// enumerator here; the layer's switches over these enums then refuse to build until every
// enumerator has its case.
#pragma once

#include <d3d9types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vellmora::d3d9 {

// What a state's value means, for validating it and for reading it from an effect file.
enum class RenderStateValueKind { Bool, DepthBuffer, FillMode, Blend, BlendOp, Cull, Compare, ColorMask, Byte };

// States that reach GL through the same calls; a draw flushes the groups whose states changed.
// Shader states reach no GL state: core GL has no alpha test or fixed-function lighting, so
// whoever makes the shaders reads them (an effect pass's alpha test, the fixed-function stage).
// Count is the number of groups, not a group.
enum class RenderStateGroup { Depth, BlendEnable, BlendFunc, BlendOp, Cull, Fill, Scissor, ColorWrite, Shader, Count };
constexpr std::size_t kRenderStateGroupCount = static_cast<std::size_t>(RenderStateGroup::Count);

// The dirty bit of a group; none for the shader states, which a draw has nothing to flush for.
constexpr std::uint32_t RenderStateGroupBit(RenderStateGroup group)
{
    return group == RenderStateGroup::Shader ? 0u : 1u << static_cast<unsigned>(group);
}

struct RenderStateInfo {
    D3DRENDERSTATETYPE state;
    const char* effectName;  // as passes write it; effect files compare it without case
    RenderStateGroup group;
    RenderStateValueKind valueKind;
    DWORD defaultValue;  // after CreateDevice and Reset (ZENABLE: with an automatic depth buffer)
    // The value text is drawn with; none leaves the caller's value in place.
    std::optional<DWORD> textValue;
};

inline constexpr RenderStateInfo kRenderStates[] = {
    {D3DRS_ZENABLE, "ZEnable", RenderStateGroup::Depth, RenderStateValueKind::DepthBuffer, D3DZB_TRUE, D3DZB_FALSE},
    {D3DRS_FILLMODE, "FillMode", RenderStateGroup::Fill, RenderStateValueKind::FillMode, D3DFILL_SOLID, D3DFILL_SOLID},
    {D3DRS_ZWRITEENABLE, "ZWriteEnable", RenderStateGroup::Depth, RenderStateValueKind::Bool, TRUE, FALSE},
    {D3DRS_SRCBLEND, "SrcBlend", RenderStateGroup::BlendFunc, RenderStateValueKind::Blend, D3DBLEND_ONE,
     D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, "DestBlend", RenderStateGroup::BlendFunc, RenderStateValueKind::Blend, D3DBLEND_ZERO,
     D3DBLEND_INVSRCALPHA},
    {D3DRS_CULLMODE, "CullMode", RenderStateGroup::Cull, RenderStateValueKind::Cull, D3DCULL_CCW, D3DCULL_NONE},
    {D3DRS_ZFUNC, "ZFunc", RenderStateGroup::Depth, RenderStateValueKind::Compare, D3DCMP_LESSEQUAL, std::nullopt},
    {D3DRS_ALPHABLENDENABLE, "AlphaBlendEnable", RenderStateGroup::BlendEnable, RenderStateValueKind::Bool, FALSE, TRUE},
    {D3DRS_SCISSORTESTENABLE, "ScissorTestEnable", RenderStateGroup::Scissor, RenderStateValueKind::Bool, FALSE,
     std::nullopt},
    {D3DRS_COLORWRITEENABLE, "ColorWriteEnable", RenderStateGroup::ColorWrite, RenderStateValueKind::ColorMask, 0xFu,
     0xFu},
    {D3DRS_BLENDOP, "BlendOp", RenderStateGroup::BlendOp, RenderStateValueKind::BlendOp, D3DBLENDOP_ADD, D3DBLENDOP_ADD},
    {D3DRS_ALPHATESTENABLE, "AlphaTestEnable", RenderStateGroup::Shader, RenderStateValueKind::Bool, FALSE, FALSE},
    {D3DRS_ALPHAREF, "AlphaRef", RenderStateGroup::Shader, RenderStateValueKind::Byte, 0, std::nullopt},
    {D3DRS_ALPHAFUNC, "AlphaFunc", RenderStateGroup::Shader, RenderStateValueKind::Compare, D3DCMP_ALWAYS,
     std::nullopt},
    {D3DRS_LIGHTING, "Lighting", RenderStateGroup::Shader, RenderStateValueKind::Bool, TRUE, std::nullopt},
};
constexpr std::size_t kRenderStateCount = sizeof(kRenderStates) / sizeof(kRenderStates[0]);

// The row of each state number, so that finding a state costs no search (SetRenderState is
// on every draw path); kRenderStateCount for a state without a row.
inline constexpr auto kRenderStateRows = [] {
    std::array<std::uint8_t, 256> rows{};
    rows.fill(static_cast<std::uint8_t>(kRenderStateCount));
    for (std::size_t i = 0; i < kRenderStateCount; ++i) {
        rows.at(static_cast<std::size_t>(kRenderStates[i].state)) = static_cast<std::uint8_t>(i);
    }
    return rows;
}();

// Its row's position in kRenderStates, for per-state arrays; kRenderStateCount when unsupported.
constexpr std::size_t RenderStateIndex(D3DRENDERSTATETYPE state)
{
    const auto number = static_cast<std::size_t>(state);
    return number < kRenderStateRows.size() ? kRenderStateRows[number] : kRenderStateCount;
}

// The row of a state, or null for a state the layer does not support.
constexpr const RenderStateInfo* FindRenderState(D3DRENDERSTATETYPE state)
{
    const std::size_t index = RenderStateIndex(state);
    return index < kRenderStateCount ? &kRenderStates[index] : nullptr;
}

}  // namespace vellmora::d3d9
