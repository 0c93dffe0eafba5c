/*
 * Writes saved state values back through the device's own setters, one call for each set bit,
 * lowest bit first; results of the calls are ignored.
 */
#include "device_states.h"

namespace vellmora::d3dx {

void DeviceStates::RestoreRenderStatesThroughDevice(std::uint32_t rows,
                                                    const std::array<DWORD, d3d9::kRenderStateCount>& values) {
    // Clearing the lowest set bit each time visits only the kept rows: 0b10100 restores row 2,
    // then row 4.
    for (; rows != 0; rows &= rows - 1) {
        const auto row = static_cast<std::size_t>(std::countr_zero(rows));
        device_->SetRenderState(d3d9::kRenderStates[row].state, values[row]);
    }
}

void DeviceStates::RestoreSamplerStatesThroughDevice(
    DWORD stage, std::uint32_t types, const std::array<DWORD, d3d9::SamplerStateValues::kStates>& values) {
    for (; types != 0; types &= types - 1) {
        const auto type = static_cast<std::size_t>(std::countr_zero(types));
        device_->SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(type), values[type]);
    }
}

}  // namespace vellmora::d3dx
