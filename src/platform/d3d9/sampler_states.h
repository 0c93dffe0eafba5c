// Sampler states of the texture stages, with D3D9 defaults, each stage driving one GL
// sampler object bound to the texture unit of the same number.
#pragma once

#include "gl_state_cache.h"

#include <d3d9_state_values.h>
#include <d3d9types.h>
#include <gl_object.h>

#include <array>
#include <cstdint>

namespace vellmora::d3d9 {

// The values (and their validation) are SamplerStateValues, which D3DX reaches directly.
class SamplerStates final : public SamplerStateValues {
public:
    // Creates the sampler objects (the context must be current).
    SamplerStates(bool anisotropic, float maxAnisotropy);
    static_assert(kStages == kMaxTextureStages);

    void ResetToDefaults();
    // Binds every sampler object to its unit again (after the GL cache was invalidated).
    void MarkBindingsDirty() { bindingsDirty_ = true; }
    // Before every draw, so the check is inline. Returns the stages whose sRGB decoding was
    // switched since the last flush: their textures are bound again, as another GL name.
    std::uint32_t Flush(GlStateCache& gl, FrameStatistics& statistics)
    {
        return bindingsDirty_ || dirtyStages_ != 0 ? FlushDirty(gl, statistics) : 0u;
    }
    // Bit s: stage s samples its texture decoded from sRGB (as flushed last).
    std::uint32_t DecodingStages() const { return decodingStages_; }

private:
    std::uint32_t FlushDirty(GlStateCache& gl, FrameStatistics& statistics);
    struct Applied {
        GLint wrap[3];
        GLint minFilter;
        GLint magFilter;
        float border[4];
        float lodBias;
        float minLod;
        float anisotropy;
    };
    // Sets the GL parameters of the stage's sampler that differ from what values translate to;
    // returns the number of glSamplerParameter calls it made.
    unsigned Apply(unsigned stage, const Values& values);

    bool anisotropic_;
    float maxAnisotropy_;
    std::array<GlObject, kMaxTextureStages> samplers_;
    std::array<Applied, kMaxTextureStages> applied_{};  // what GL holds
    // The D3D values applied_ was translated from: a stage whose states changed and changed back
    // (an effect's End restoring them) needs no translation again, and of one that changed only
    // the parameters of the changed states are translated.
    std::array<Values, kMaxTextureStages> translatedFrom_{};
    std::uint32_t translatedStages_ = 0;  // bit s: translatedFrom_[s] holds what GL holds
    std::uint32_t decodingStages_ = 0;
    bool bindingsDirty_ = true;
};

}  // namespace vellmora::d3d9
