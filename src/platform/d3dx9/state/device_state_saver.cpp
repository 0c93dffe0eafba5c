#include "device_state_saver.h"

#include <bit>

namespace vellmora::d3dx {

void DeviceStateSaver::SaveRenderRowsOneByOne(std::uint32_t rows) {
    for (; rows != 0; rows &= rows - 1) {
        const auto row = static_cast<std::size_t>(std::countr_zero(rows));
        if (states_.ReadRenderState(row, &renderValues_[row])) renderRows_ |= 1u << row;
    }
}

void DeviceStateSaver::SaveSamplerStatesOneByOne(DWORD stage, std::uint32_t types) {
    for (; types != 0; types &= types - 1) {
        const auto type = static_cast<std::size_t>(std::countr_zero(types));
        const auto state = static_cast<D3DSAMPLERSTATETYPE>(type);
        if (SUCCEEDED(states_.GetSamplerState(stage, state, &samplerValues_[stage][type]))) {
            samplerMasks_[stage] |= 1u << type;
            samplerStages_ |= 1u << stage;
        }
    }
}

// Values kept by copying them all at once are compared all at once: a pass that set its states
// to the values they had, as most do, leaves nothing to write back.
void DeviceStateSaver::RestoreChanged() {
    if (renderRows_ != 0 && !states_.RenderStatesAre(renderValues_))
        states_.RestoreRenderStates(renderRows_, renderValues_);
    renderRows_ = 0;
    for (std::uint32_t stages = samplerStages_; stages != 0; stages &= stages - 1) {
        const auto stage = static_cast<std::size_t>(std::countr_zero(stages));
        if (!states_.SamplerStatesAre(static_cast<DWORD>(stage), samplerValues_[stage])) {
            states_.RestoreSamplerStates(static_cast<DWORD>(stage), samplerMasks_[stage], samplerValues_[stage]);
        }
        samplerMasks_[stage] = 0;
    }
    samplerStages_ = 0;
}

}  // namespace vellmora::d3dx
