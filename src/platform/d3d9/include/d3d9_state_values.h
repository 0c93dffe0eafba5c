// For the D3DX half of the platform layer only: the render and sampler state values of a
// device of this layer. D3DX sets, saves and restores states around every effect pass and
// text; through these it reads and writes them inline, without a virtual call per state. They
// are what SetRenderState, GetRenderState, SetSamplerState and GetSamplerState call, so both
// ways behave the same: a value the device holds already is accepted as it is, any other is
// validated out of line, and every refusal is logged.
#pragma once

#include <d3d9.h>
#include <d3d9_render_state_table.h>

#include <array>
#include <cstdint>

namespace vellmora::d3d9 {

class RenderStateValues {
public:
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
    // The value of the state of this row of the render-state table.
    DWORD ValueAt(std::size_t row) const { return values_[row]; }
    const std::array<DWORD, kRenderStateCount>& Values() const { return values_; }
    // Puts back a value Get gave for the state of this row: it was valid, so it is not
    // validated again.
    void Restore(std::size_t row, DWORD value)
    {
        if (values_[row] != value) {
            values_[row] = value;
            dirty_ |= RenderStateGroupBit(kRenderStates[row].group);
        }
    }

protected:
    // Every group a draw flushes to GL.
    static constexpr std::uint32_t kAllGroups =
        ((1u << kRenderStateGroupCount) - 1) & ~(1u << static_cast<unsigned>(RenderStateGroup::Shader));

    std::array<DWORD, kRenderStateCount> values_{};
    std::uint32_t dirty_ = kAllGroups;  // bit g: group g changed since the last flush

private:
    HRESULT Change(D3DRENDERSTATETYPE state, DWORD value);
    static HRESULT RefuseGet(D3DRENDERSTATETYPE state);
};

class SamplerStateValues {
public:
    static constexpr std::size_t kStages = 16;
    static constexpr std::size_t kStates = D3DSAMP_SRGBTEXTURE + 1;  // the device has no others
    // Bit t for each type t the device has.
    static constexpr std::uint32_t kTypeBits = ((1u << kStates) - 1) & ~((1u << D3DSAMP_ADDRESSU) - 1);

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
    // Every state of a stage below kStages, by type.
    const std::array<DWORD, kStates>& StageValues(DWORD stage) const { return values_[stage]; }
    // Puts back a value Get gave: it was valid, so it is not validated again.
    void Restore(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value)
    {
        if (values_[stage][type] != value) {
            values_[stage][type] = value;
            dirtyStages_ |= 1u << stage;
        }
    }

protected:
    using Values = std::array<DWORD, kStates>;
    static bool Exists(DWORD stage, D3DSAMPLERSTATETYPE type)
    {
        return stage < kStages && type >= D3DSAMP_ADDRESSU && type <= D3DSAMP_SRGBTEXTURE;
    }

    std::array<Values, kStages> values_{};
    std::uint32_t dirtyStages_ = 0;  // bit s: stage s changed since the last flush

private:
    HRESULT Change(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value);
    static HRESULT RefuseGet();
};

// The device's values; null for a device of another platform.
RenderStateValues* RenderStateValuesOf(IDirect3DDevice9* device);
SamplerStateValues* SamplerStateValuesOf(IDirect3DDevice9* device);

}  // namespace vellmora::d3d9
