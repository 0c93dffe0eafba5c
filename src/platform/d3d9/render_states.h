// The device's render states: D3D9 defaults, validated values and dirty bits flushed into GL
// before a draw. Which states exist, and their defaults, is d3d9_render_state_table.h.
#pragma once

#include "gl_state_cache.h"

#include <d3d9_render_state_table.h>
#include <d3d9_state_values.h>

#include <array>
#include <cstdint>

namespace vellmora::d3d9 {

// The values (and their validation) are RenderStateValues, which D3DX reaches directly.
class RenderStates final : public RenderStateValues {
public:
    // Defaults as after device creation or Reset; depth testing is on when the device has an
    // automatic depth-stencil buffer.
    void ResetToDefaults(bool depthBuffer);
    void MarkAllDirty() { dirty_ = kAllGroups; }
    // Applies what changed since the last flush, in the states or in the GL that carries them;
    // before every draw, so the check is inline.
    void Flush(GlStateCache& gl, FrameStatistics& statistics)
    {
        if (dirty_ != 0 || gl.RenderStatesChanged()) {
            FlushDirty(gl, statistics);
        }
    }

private:
    void FlushDirty(GlStateCache& gl, FrameStatistics& statistics);
    // Inlined into FlushDirty's loop, its one caller.
    [[gnu::always_inline]] void FlushGroup(RenderStateGroup group, GlStateCache& gl) const;
    DWORD Value(D3DRENDERSTATETYPE state) const { return values_[RenderStateIndex(state)]; }
};

}  // namespace vellmora::d3d9
