// The device's render states: D3D9 defaults, validated values and dirty bits flushed into GL
// before a draw.
#pragma once

#include "gl_state_cache.h"

#include <d3d9types.h>

#include <array>
#include <cstdint>

namespace vellmora::d3d9 {

class RenderStates {
public:
    // Defaults as after device creation or Reset; depth testing is on when the device has an
    // automatic depth-stencil buffer.
    void ResetToDefaults(bool depthBuffer);
    HRESULT Set(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT Get(D3DRENDERSTATETYPE state, DWORD* value) const;
    void MarkAllDirty() { dirty_ = kAllGroups; }
    // Applies what changed since the last flush.
    void Flush(GlStateCache& gl, FrameStatistics& statistics);

private:
    enum Group : std::uint32_t {
        kDepth = 1u << 0,
        kBlendEnable = 1u << 1,
        kBlendFunc = 1u << 2,
        kBlendOp = 1u << 3,
        kCull = 1u << 4,
        kFill = 1u << 5,
        kScissor = 1u << 6,
        kColorWrite = 1u << 7,
        kAllGroups = (1u << 8) - 1,
    };
    struct Slot {
        D3DRENDERSTATETYPE state;
        Group group;
    };
    static constexpr std::array<Slot, 11> kSlots{{
        {D3DRS_ZENABLE, kDepth},
        {D3DRS_FILLMODE, kFill},
        {D3DRS_ZWRITEENABLE, kDepth},
        {D3DRS_SRCBLEND, kBlendFunc},
        {D3DRS_DESTBLEND, kBlendFunc},
        {D3DRS_CULLMODE, kCull},
        {D3DRS_ZFUNC, kDepth},
        {D3DRS_ALPHABLENDENABLE, kBlendEnable},
        {D3DRS_SCISSORTESTENABLE, kScissor},
        {D3DRS_COLORWRITEENABLE, kColorWrite},
        {D3DRS_BLENDOP, kBlendOp},
    }};
    static int SlotOf(D3DRENDERSTATETYPE state);
    static bool IsValid(D3DRENDERSTATETYPE state, DWORD value);
    DWORD Value(D3DRENDERSTATETYPE state) const { return values_[static_cast<std::size_t>(SlotOf(state))]; }

    std::array<DWORD, kSlots.size()> values_{};
    std::uint32_t dirty_ = kAllGroups;
};

}  // namespace vellmora::d3d9
