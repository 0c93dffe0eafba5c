/*
 * Keeps D3D sampler values per stage and carries them into GL sampler objects with as few calls as
 * it can. Change validates a value and sets the stage's dirty bit; FlushDirty visits the dirty
 * stages, skips those whose values equal the last translated ones, and hands the rest to Apply.
 * Apply filters twice: by D3D state that changed, then by GL value that differs from the one held.
 */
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
    // Magnification and minification need a real filter, so D3DTEXF_NONE is refused here, while
    // the mip filter accepts it as no mipmapping.
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER: return value >= D3DTEXF_POINT && value <= D3DTEXF_ANISOTROPIC;
    case D3DSAMP_MIPFILTER: return value <= D3DTEXF_LINEAR;
    // There is no upper limit here; Apply clamps to what the device offers.
    case D3DSAMP_MAXANISOTROPY: return value >= 1;
    default: return true;
    }
}

// GL packs both D3D filters into one enum: linear minification with point mips gives
// GL_LINEAR_MIPMAP_NEAREST. Anisotropic counts as linear, its degree being a separate parameter.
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
    // The D3D defaults differ from these in both filters and in the minimum LOD, 0 against -1000.
    applied_.fill(glDefaults);
}

void SamplerStates::ResetToDefaults()
{
    for (auto& values : values_) {
        // Also clears the states not named below, D3DSAMP_SRGBTEXTURE among them, so decoding
        // starts off.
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
    // Exists has to pass before stage and type are used as array indices below.
    if (!Exists(stage, type) || !IsValidValue(type, value)) {
        return Refuse("IDirect3DDevice9::SetSamplerState", "no such stage or state, or a value it does not take");
    }
    values_[stage][type] = value;
    // Set even when the value is the same; FlushDirty compares whole stages and drops those
    // without a difference.
    dirtyStages_ |= 1u << stage;
    return D3D_OK;
}

HRESULT SamplerStateValues::RefuseGet()
{
    return Refuse("IDirect3DDevice9::GetSamplerState", "no such stage or state, or no place for the value");
}

unsigned SamplerStates::Apply(unsigned stage, const Values& v)
{
    Applied& a = applied_[stage];
    const Values& from = translatedFrom_[stage];
    // Before a stage's first translation, from holds no real state, so every parameter is looked
    // at and only the held GL values save calls.
    const bool everything = (translatedStages_ & (1u << stage)) == 0;
    // A GL parameter is translated again only when a state it comes from changed.
    const auto changed = [&](D3DSAMPLERSTATETYPE type) { return everything || v[type] != from[type]; };
    const GLuint s = samplers_[stage].name();
    unsigned calls = 0;
    const auto integer = [&](GLint& held, GLint value, GLenum name) {
        if (held != value) {
            glSamplerParameteri(s, name, value);
            held = value;
            ++calls;
        }
    };
    const auto real = [&](float& held, float value, GLenum name) {
        if (held != value) {
            glSamplerParameterf(s, name, value);
            held = value;
            ++calls;
        }
    };
    static constexpr D3DSAMPLERSTATETYPE kAddress[3] = {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW};
    static constexpr GLenum kWrap[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    for (int i = 0; i < 3; ++i) {
        if (changed(kAddress[i])) {
            // Change refuses address modes without a GL counterpart, so the optional holds a value
            // here.
            integer(a.wrap[i], static_cast<GLint>(*AddressModeOf(v[kAddress[i]])), kWrap[i]);
        }
    }
    if (changed(D3DSAMP_MINFILTER) || changed(D3DSAMP_MIPFILTER)) {
        integer(a.minFilter, MinFilterOf(v[D3DSAMP_MINFILTER], v[D3DSAMP_MIPFILTER]), GL_TEXTURE_MIN_FILTER);
    }
    if (changed(D3DSAMP_MAGFILTER)) {
        integer(a.magFilter, v[D3DSAMP_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR, GL_TEXTURE_MAG_FILTER);
    }
    if (changed(D3DSAMP_BORDERCOLOR)) {
        float border[4];
        ColorToFloats(v[D3DSAMP_BORDERCOLOR], border);
        if (std::memcmp(a.border, border, sizeof(border)) != 0) {
            glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
            std::memcpy(a.border, border, sizeof(border));
            ++calls;
        }
    }
    if (changed(D3DSAMP_MIPMAPLODBIAS)) {
        // The DWORD carries the bits of a float, so a numeric cast would be wrong: 0x3F800000
        // means a bias of 1.0, not 1065353216.
        real(a.lodBias, std::bit_cast<float>(v[D3DSAMP_MIPMAPLODBIAS]), GL_TEXTURE_LOD_BIAS);
    }
    if (changed(D3DSAMP_MAXMIPLEVEL)) {
        // The D3D state names the most detailed level allowed, which is GL's lowest LOD: 2 keeps
        // levels 0 and 1 from being sampled.
        real(a.minLod, static_cast<float>(v[D3DSAMP_MAXMIPLEVEL]), GL_TEXTURE_MIN_LOD);
    }
    if (anisotropic_ && (changed(D3DSAMP_MINFILTER) || changed(D3DSAMP_MAGFILTER) || changed(D3DSAMP_MAXANISOTROPY))) {
        const bool anisotropicFilter =
            v[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || v[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
        // With a device maximum of 8, a request for 16 gives 8; without an anisotropic filter the
        // result is 1, which turns it off. std::clamp needs maxAnisotropy_ to be at least 1.
        real(a.anisotropy,
             anisotropicFilter ? std::clamp(static_cast<float>(v[D3DSAMP_MAXANISOTROPY]), 1.0f, maxAnisotropy_) : 1.0f,
             GL_TEXTURE_MAX_ANISOTROPY);
    }
    return calls;
}

std::uint32_t SamplerStates::FlushDirty(GlStateCache& gl, FrameStatistics& statistics)
{
    const std::uint32_t decodingBefore = decodingStages_;
    // Only the unit bindings are renewed; the parameters live in the sampler objects and need no
    // resending.
    if (bindingsDirty_) {
        for (unsigned stage = 0; stage < kMaxTextureStages; ++stage) {
            gl.BindSampler(stage, samplers_[stage].name());
        }
        bindingsDirty_ = false;
    }
    while (dirtyStages_ != 0) {
        const auto stage = static_cast<unsigned>(std::countr_zero(dirtyStages_));
        // Clears the lowest set bit, the stage just taken: 0b1100 becomes 0b1000. Doing so before
        // the comparison lets continue move on to the next stage.
        dirtyStages_ &= dirtyStages_ - 1;
        const std::uint32_t bit = 1u << stage;
        if ((translatedStages_ & bit) != 0 && translatedFrom_[stage] == values_[stage]) {
            continue;  // decoding too is as it was
        }
        // Decoding is the texture's view, not a sampler parameter.
        decodingStages_ = values_[stage][D3DSAMP_SRGBTEXTURE] != 0 ? decodingStages_ | bit : decodingStages_ & ~bit;
        statistics.samplerParameterCalls += Apply(stage, values_[stage]);
        ++statistics.samplerStagesFlushed;
        // Has to follow Apply, which compares the new values with the old contents; copied
        // earlier, no state would seem changed.
        translatedFrom_[stage] = values_[stage];
        translatedStages_ |= bit;
    }
    // Only stages that switched either way remain: 0b0101 before and 0b0110 after give 0b0011.
    return decodingStages_ ^ decodingBefore;
}

}  // namespace vellmora::d3d9
