#include "device_state_saver.h"

#include <bit>

namespace vellmora::d3dx {

void DeviceStateSaver::SaveRenderState(D3DRENDERSTATETYPE state) {
    const std::size_t row = d3d9::RenderStateIndex(state);
    if (row == d3d9::kRenderStateCount || (renderRows_ & (1u << row)) != 0) return;
    if (SUCCEEDED(device_->GetRenderState(state, &renderValues_[row]))) renderRows_ |= 1u << row;
}

void DeviceStateSaver::SaveSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state) {
    const auto type = static_cast<std::size_t>(state);
    if (stage >= kStages || type >= kSamplerStates || (samplerMasks_[stage] & (1u << type)) != 0) return;
    if (SUCCEEDED(device_->GetSamplerState(stage, state, &samplerValues_[stage][type]))) {
        samplerMasks_[stage] |= 1u << type;
        samplerStages_ |= 1u << stage;
    }
}

void DeviceStateSaver::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    SaveRenderState(state);
    device_->SetRenderState(state, value);
}

void DeviceStateSaver::SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD value) {
    SaveSamplerState(stage, state);
    device_->SetSamplerState(stage, state, value);
}

void DeviceStateSaver::Restore() {
    for (std::uint32_t rows = renderRows_; rows != 0; rows &= rows - 1) {
        const auto row = static_cast<std::size_t>(std::countr_zero(rows));
        device_->SetRenderState(d3d9::kRenderStates[row].state, renderValues_[row]);
    }
    for (std::uint32_t stages = samplerStages_; stages != 0; stages &= stages - 1) {
        const auto stage = static_cast<DWORD>(std::countr_zero(stages));
        for (std::uint32_t types = samplerMasks_[stage]; types != 0; types &= types - 1) {
            const auto type = static_cast<std::size_t>(std::countr_zero(types));
            device_->SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(type), samplerValues_[stage][type]);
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
