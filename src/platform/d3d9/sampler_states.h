// Sampler states of the texture stages, with D3D9 defaults, each stage driving one GL
// sampler object bound to the texture unit of the same number.
#pragma once

#include "gl_state_cache.h"

#include <gl_object.h>
#include <d3d9types.h>

#include <array>
#include <cstdint>

namespace vellmora::d3d9 {

class SamplerStates {
public:
    // Creates the sampler objects (the context must be current).
    SamplerStates(bool anisotropic, float maxAnisotropy);

    void ResetToDefaults();
    // Inline for a value the stage already holds (valid when set) and a read; the rest, and
    // every refusal, goes out of line.
    HRESULT Set(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value)
    {
        return Exists(stage, type) && values_[stage][type] == value ? D3D_OK : Change(stage, type, value);
    }
    HRESULT Get(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD* value) const
    {
        if (!Exists(stage, type) || value == nullptr) {
            return RefuseGet();
        }
        *value = values_[stage][type];
        return D3D_OK;
    }
    // Binds every sampler object to its unit again (after the GL cache was invalidated).
    void MarkBindingsDirty() { bindingsDirty_ = true; }
    void Flush(GlStateCache& gl, FrameStatistics& statistics);

private:
    static constexpr std::size_t kStates = D3DSAMP_MAXANISOTROPY + 1;
    using Values = std::array<DWORD, kStates>;
    struct Applied {
        GLint wrap[3];
        GLint minFilter;
        GLint magFilter;
        float border[4];
        float lodBias;
        float minLod;
        float anisotropy;
    };
    static bool Exists(DWORD stage, D3DSAMPLERSTATETYPE type)
    {
        return stage < kMaxTextureStages && type >= D3DSAMP_ADDRESSU && type <= D3DSAMP_MAXANISOTROPY;
    }
    HRESULT Change(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value);
    static HRESULT RefuseGet();
    Applied Translate(const Values& values) const;
    // Returns the number of glSamplerParameter calls it made.
    unsigned Apply(unsigned stage, const Applied& target);

    bool anisotropic_;
    float maxAnisotropy_;
    std::array<GlObject, kMaxTextureStages> samplers_;
    std::array<Values, kMaxTextureStages> values_{};
    std::array<Applied, kMaxTextureStages> applied_{};
    std::uint32_t dirtyStages_ = 0;
    bool bindingsDirty_ = true;
};

}  // namespace vellmora::d3d9
