#include "device_state_saver.h"

#include <bit>

namespace vellmora::d3dx {

void DeviceStateSaver::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    SaveRenderState(state);
    states_.SetRenderState(state, value);
}

void DeviceStateSaver::SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD value) {
    SaveSamplerState(stage, state);
    states_.SetSamplerState(stage, state, value);
}

// Values kept by copying them all at once are compared all at once: a pass that set its states
// to the values they had, as most do, leaves nothing to write back.
void DeviceStateSaver::Restore() {
    if (!states_.RenderStatesAre(renderValues_)) {
        for (std::uint32_t rows = renderRows_; rows != 0; rows &= rows - 1) {
            const auto row = static_cast<std::size_t>(std::countr_zero(rows));
            states_.RestoreRenderState(row, renderValues_[row]);
        }
    }
    for (std::uint32_t stages = samplerStages_; stages != 0; stages &= stages - 1) {
        const auto stage = static_cast<DWORD>(std::countr_zero(stages));
        if (states_.SamplerStatesAre(stage, samplerValues_[stage])) continue;
        for (std::uint32_t types = samplerMasks_[stage]; types != 0; types &= types - 1) {
            const auto type = static_cast<std::size_t>(std::countr_zero(types));
            states_.RestoreSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(type), samplerValues_[stage][type]);
        }
    }
    Clear();
}

void DeviceStateSaver::Clear() {
    renderRows_ = 0;
    for (std::uint32_t stages = samplerStages_; stages != 0; stages &= stages - 1) {
        samplerMasks_[static_cast<std::size_t>(std::countr_zero(stages))] = 0;
    }
    samplerStages_ = 0;
}

}  // namespace vellmora::d3dx
