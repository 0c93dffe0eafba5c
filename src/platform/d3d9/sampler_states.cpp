#include "sampler_states.h"

#include "d3d9_util.h"
#include "log.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vellmora::d3d9 {

namespace {

bool IsValidValue(D3DSAMPLERSTATETYPE type, DWORD value)
{
    switch (type) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
    case D3DSAMP_ADDRESSW: return AddressModeOf(value).has_value();
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER: return value >= D3DTEXF_POINT && value <= D3DTEXF_ANISOTROPIC;
    case D3DSAMP_MIPFILTER: return value <= D3DTEXF_LINEAR;
    case D3DSAMP_MAXANISOTROPY: return value >= 1;
    default: return true;
    }
}

GLint MinFilterOf(DWORD minFilter, DWORD mipFilter)
{
    const bool linear = minFilter != D3DTEXF_POINT;
    switch (mipFilter) {
    case D3DTEXF_NONE: return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

}  // namespace

SamplerStates::SamplerStates(bool anisotropic, float maxAnisotropy)
    : anisotropic_(anisotropic), maxAnisotropy_(maxAnisotropy)
{
    for (auto& sampler : samplers_) {
        sampler = GlObject(GlKind::Sampler);
    }
    ResetToDefaults();
    // What a fresh GL sampler object holds, so that the first flush sets only what differs.
    const Applied glDefaults{{GL_REPEAT, GL_REPEAT, GL_REPEAT}, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, {0, 0, 0, 0},
                             0.0f, -1000.0f, 1.0f};
    applied_.fill(glDefaults);
}

void SamplerStates::ResetToDefaults()
{
    for (auto& values : values_) {
        values.fill(0);
        values[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        values[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        values[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        values[D3DSAMP_BORDERCOLOR] = 0;
        values[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        values[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        values[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        values[D3DSAMP_MIPMAPLODBIAS] = 0;
        values[D3DSAMP_MAXMIPLEVEL] = 0;
        values[D3DSAMP_MAXANISOTROPY] = 1;
    }
    dirtyStages_ = (1u << kMaxTextureStages) - 1;
}

HRESULT SamplerStateValues::Change(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (!Exists(stage, type) || !IsValidValue(type, value)) {
        return Refuse("IDirect3DDevice9::SetSamplerState", "no such stage or state, or a value it does not take");
    }
    values_[stage][type] = value;
    dirtyStages_ |= 1u << stage;
    return D3D_OK;
}

HRESULT SamplerStateValues::RefuseGet()
{
    return Refuse("IDirect3DDevice9::GetSamplerState", "no such stage or state, or no place for the value");
}

SamplerStates::Applied SamplerStates::Translate(const Values& v) const
{
    Applied a{};
    a.wrap[0] = static_cast<GLint>(*AddressModeOf(v[D3DSAMP_ADDRESSU]));
    a.wrap[1] = static_cast<GLint>(*AddressModeOf(v[D3DSAMP_ADDRESSV]));
    a.wrap[2] = static_cast<GLint>(*AddressModeOf(v[D3DSAMP_ADDRESSW]));
    const bool anisotropicFilter =
        v[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || v[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
    a.minFilter = MinFilterOf(v[D3DSAMP_MINFILTER], v[D3DSAMP_MIPFILTER]);
    a.magFilter = v[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR;
    ColorToFloats(v[D3DSAMP_BORDERCOLOR], a.border);
    a.lodBias = std::bit_cast<float>(v[D3DSAMP_MIPMAPLODBIAS]);
    a.minLod = static_cast<float>(v[D3DSAMP_MAXMIPLEVEL]);
    a.anisotropy = anisotropicFilter ? std::clamp(static_cast<float>(v[D3DSAMP_MAXANISOTROPY]), 1.0f, maxAnisotropy_)
                                     : 1.0f;
    return a;
}

unsigned SamplerStates::Apply(unsigned stage, const Applied& t)
{
    Applied& a = applied_[stage];
    const GLuint s = samplers_[stage].name();
    unsigned calls = 0;
    const auto parameter = [&](bool differs, auto&& call) {
        if (differs) {
            call();
            ++calls;
        }
    };
    static constexpr GLenum kWrap[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    for (int i = 0; i < 3; ++i) {
        parameter(a.wrap[i] != t.wrap[i], [&] { glSamplerParameteri(s, kWrap[i], t.wrap[i]); });
    }
    parameter(a.minFilter != t.minFilter, [&] { glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, t.minFilter); });
    parameter(a.magFilter != t.magFilter, [&] { glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, t.magFilter); });
    parameter(std::memcmp(a.border, t.border, sizeof(t.border)) != 0,
              [&] { glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, t.border); });
    parameter(a.lodBias != t.lodBias, [&] { glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, t.lodBias); });
    parameter(a.minLod != t.minLod, [&] { glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, t.minLod); });
    parameter(anisotropic_ && a.anisotropy != t.anisotropy,
              [&] { glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY, t.anisotropy); });
    a = t;
    return calls;
}

void SamplerStates::FlushDirty(GlStateCache& gl, FrameStatistics& statistics)
{
    if (bindingsDirty_) {
        for (unsigned stage = 0; stage < kMaxTextureStages; ++stage) {
            gl.BindSampler(stage, samplers_[stage].name());
        }
        bindingsDirty_ = false;
    }
    while (dirtyStages_ != 0) {
        const auto stage = static_cast<unsigned>(std::countr_zero(dirtyStages_));
        dirtyStages_ &= dirtyStages_ - 1;
        const std::uint32_t bit = 1u << stage;
        if ((translatedStages_ & bit) != 0 && translatedFrom_[stage] == values_[stage]) {
            continue;
        }
        statistics.samplerParameterCalls += Apply(stage, Translate(values_[stage]));
        ++statistics.samplerStagesFlushed;
        translatedFrom_[stage] = values_[stage];
        translatedStages_ |= bit;
    }
}

}  // namespace vellmora::d3d9
