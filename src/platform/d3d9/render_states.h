// The device's render states: D3D9 defaults, validated values and dirty bits flushed into GL
// before a draw. Which states exist, and their defaults, is d3d9_render_state_table.h.
#pragma once

#include "gl_state_cache.h"

#include <d3d9_render_state_table.h>

#include <array>
#include <cstdint>

namespace vellmora::d3d9 {

class RenderStates {
public:
    // Defaults as after device creation or Reset; depth testing is on when the device has an
    // automatic depth-stencil buffer.
    void ResetToDefaults(bool depthBuffer);
    // Inline for what nearly every call is, a value it already holds (which was valid when set)
    // and a read; the rest, and every refusal, goes out of line.
    HRESULT Set(D3DRENDERSTATETYPE state, DWORD value)
    {
        const std::size_t index = RenderStateIndex(state);
        return index < kRenderStateCount && values_[index] == value ? D3D_OK : Change(state, value);
    }
    HRESULT Get(D3DRENDERSTATETYPE state, DWORD* value) const
    {
        const std::size_t index = RenderStateIndex(state);
        if (index == kRenderStateCount || value == nullptr) {
            return RefuseGet(state);
        }
        *value = values_[index];
        return D3D_OK;
    }
    void MarkAllDirty() { dirty_ = kAllGroups; }
    // Applies what changed since the last flush.
    void Flush(GlStateCache& gl, FrameStatistics& statistics);

private:
    static constexpr std::uint32_t kAllGroups = (1u << kRenderStateGroupCount) - 1;
    static constexpr std::uint32_t Bit(RenderStateGroup group) { return 1u << static_cast<unsigned>(group); }
    static bool IsValid(RenderStateValue kind, DWORD value);
    HRESULT Change(D3DRENDERSTATETYPE state, DWORD value);
    static HRESULT RefuseGet(D3DRENDERSTATETYPE state);
    void FlushGroup(RenderStateGroup group, GlStateCache& gl) const;
    DWORD Value(D3DRENDERSTATETYPE state) const { return values_[RenderStateIndex(state)]; }

    std::array<DWORD, kRenderStateCount> values_{};
    std::uint32_t dirty_ = kAllGroups;
};

}  // namespace vellmora::d3d9
