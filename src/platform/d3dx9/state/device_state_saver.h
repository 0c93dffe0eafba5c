// Remembers render and sampler states of a device before they are changed, and puts them
// back: what the effect does between Begin and End and the font around each text. What is
// kept is one bit and one value per row of the render-state table and per sampler state of a
// stage, so saving and restoring search nothing and allocate nothing.
#pragma once

#include "device_states.h"

#include <d3d9.h>
#include <d3d9_render_state_table.h>

#include <array>
#include <cstdint>

namespace vellmora::d3dx {

class DeviceStateSaver {
public:
    explicit DeviceStateSaver(IDirect3DDevice9* device) : states_(device) {}

    // Reads and keeps the current value; a state already kept keeps its first value. A state
    // the device does not have is not kept.
    // Inline: the effect saves its states in every Begin.
    void SaveRenderState(D3DRENDERSTATETYPE state) {
        const std::size_t row = d3d9::RenderStateIndex(state);
        if (row == d3d9::kRenderStateCount || (renderRows_ & (1u << row)) != 0) return;
        if (SUCCEEDED(states_.GetRenderState(state, &renderValues_[row]))) renderRows_ |= 1u << row;
    }
    void SaveSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state) {
        const auto type = static_cast<std::size_t>(state);
        if (stage >= kStages || type >= kSamplerStates || (samplerMasks_[stage] & (1u << type)) != 0) return;
        if (SUCCEEDED(states_.GetSamplerState(stage, state, &samplerValues_[stage][type]))) {
            samplerMasks_[stage] |= 1u << type;
            samplerStages_ |= 1u << stage;
        }
    }
    // Saves the state and then sets it.
    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    void SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD value);
    // Writes every kept value back and forgets them.
    void Restore();
    // Forgets the kept values without writing them back.
    void Clear();

private:
    static constexpr std::size_t kStages = d3d9::SamplerStateValues::kStages;
    static constexpr std::size_t kSamplerStates = d3d9::SamplerStateValues::kStates;
    static_assert(d3d9::kRenderStateCount <= 32 && kSamplerStates <= 32);

    DeviceStates states_;
    std::uint32_t renderRows_ = 0;  // bit i: row i of the render-state table is kept
    std::array<DWORD, d3d9::kRenderStateCount> renderValues_{};
    std::uint32_t samplerStages_ = 0;  // bit s: stage s has kept states
    std::array<std::uint32_t, kStages> samplerMasks_{};  // bit t: state t of the stage is kept
    std::array<std::array<DWORD, kSamplerStates>, kStages> samplerValues_{};
};

}  // namespace vellmora::d3dx
