// Remembers render and sampler states of a device before they are changed, and puts them
// back: what the effect does between Begin and End and the font around each text. What is
// kept is one bit and one value per row of the render-state table and per sampler state of a
// stage, so saving and restoring search nothing and allocate nothing.
#pragma once

#include <d3d9.h>
#include <d3d9_render_state_table.h>

#include <array>
#include <cstdint>

namespace vellmora::d3dx {

class DeviceStateSaver {
public:
    explicit DeviceStateSaver(IDirect3DDevice9* device) : device_(device) {}

    // Reads and keeps the current value; a state already kept keeps its first value. A state
    // the device does not have is not kept.
    void SaveRenderState(D3DRENDERSTATETYPE state);
    void SaveSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state);
    // Saves the state and then sets it.
    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    void SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD value);
    // Writes every kept value back and forgets them.
    void Restore();
    // Forgets the kept values without writing them back.
    void Clear();

private:
    static constexpr std::size_t kStages = 16;
    static constexpr std::size_t kSamplerStates = D3DSAMP_MAXANISOTROPY + 1;  // the device has no others
    static_assert(d3d9::kRenderStateCount <= 32 && kSamplerStates <= 32);

    IDirect3DDevice9* device_;
    std::uint32_t renderRows_ = 0;  // bit i: row i of the render-state table is kept
    std::array<DWORD, d3d9::kRenderStateCount> renderValues_{};
    std::uint32_t samplerStages_ = 0;  // bit s: stage s has kept states
    std::array<std::uint32_t, kStages> samplerMasks_{};  // bit t: state t of the stage is kept
    std::array<std::array<DWORD, kSamplerStates>, kStages> samplerValues_{};
};

}  // namespace vellmora::d3dx
