// Remembers render and sampler states of a device before they are changed, and puts them
// back: what the effect does between Begin and End and the font around each text. What is
// kept is one bit and one value per row of the render-state table and per sampler state of a
// stage, so saving and restoring search nothing and allocate nothing.
#pragma once

#include "device_states.h"

#include <d3d9.h>
#include <d3d9_render_state_table.h>

#include <array>
#include <bit>
#include <cstdint>

namespace vellmora::d3dx {

class DeviceStateSaver {
public:
    explicit DeviceStateSaver(IDirect3DDevice9* device) : states_(device) {}

    // Reads and keeps the current values of the states given as sets of bits from RowBit and
    // TypeBit; a state already kept keeps its first value, one the device does not have is not
    // kept. What the effect saves in every Begin, inline.
    void SaveRenderRows(std::uint32_t rows) {
        // Nothing kept yet, as in every Begin: all values are copied at once where the device lets us.
        if (renderRows_ == 0 && rows != 0 && states_.ReadRenderStates(renderValues_)) {
            renderRows_ = rows;
        } else if ((rows & ~renderRows_) != 0) {
            SaveRenderRowsOneByOne(rows & ~renderRows_);
        }
    }
    void SaveSamplerStates(DWORD stage, std::uint32_t types) {
        if (samplerMasks_[stage] == 0 && types != 0 && states_.ReadSamplerStates(stage, samplerValues_[stage])) {
            samplerMasks_[stage] = types & d3d9::SamplerStateValues::kTypeBits;
            samplerStages_ |= 1u << stage;
        } else if ((types & ~samplerMasks_[stage]) != 0) {
            SaveSamplerStatesOneByOne(stage, types & ~samplerMasks_[stage]);
        }
    }
    // The bit of the state's row of the render-state table; 0 for a state the device does not have.
    static constexpr std::uint32_t RowBit(D3DRENDERSTATETYPE state) {
        const std::size_t row = d3d9::RenderStateIndex(state);
        return row < d3d9::kRenderStateCount ? 1u << row : 0;
    }
    // Likewise for a sampler state.
    static std::uint32_t TypeBit(D3DSAMPLERSTATETYPE state) {
        const auto type = static_cast<std::size_t>(state);
        return type < kSamplerStates ? 1u << type : 0;
    }
    static constexpr std::size_t kStages = d3d9::SamplerStateValues::kStages;
    // Keeps the states of rows, which hold every state of settings, and then sets those: what
    // the font does around every text. Settings are {state, value} pairs.
    template <class Settings>
    void SetRenderStates(std::uint32_t rows, const Settings& settings) {
        SaveRenderRows(rows);
        states_.SetRenderStates(settings);
    }
    // Writes every kept value back and forgets them. Render states only, all as they were, as
    // after most techniques: seen inline.
    void Restore() {
        if (samplerStages_ == 0 && (renderRows_ == 0 || states_.RenderStatesAre(renderValues_))) {
            renderRows_ = 0;
            return;
        }
        RestoreChanged();
    }

private:
    void RestoreChanged();
    // The states not kept yet, read through the device's getters.
    void SaveRenderRowsOneByOne(std::uint32_t rows);
    void SaveSamplerStatesOneByOne(DWORD stage, std::uint32_t types);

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
