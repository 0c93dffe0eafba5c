#include "device_state_saver.h"

#include <algorithm>

namespace vellmora::d3dx {

void DeviceStateSaver::SaveRenderState(D3DRENDERSTATETYPE state) {
    if (std::any_of(renderStates_.begin(), renderStates_.end(),
                    [&](const RenderState& saved) { return saved.state == state; })) {
        return;
    }
    DWORD value = 0;
    if (SUCCEEDED(device_->GetRenderState(state, &value))) renderStates_.push_back({state, value});
}

void DeviceStateSaver::SaveSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state) {
    if (std::any_of(samplerStates_.begin(), samplerStates_.end(),
                    [&](const SamplerState& saved) { return saved.stage == stage && saved.state == state; })) {
        return;
    }
    DWORD value = 0;
    if (SUCCEEDED(device_->GetSamplerState(stage, state, &value))) samplerStates_.push_back({stage, state, value});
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
    for (const RenderState& s : renderStates_) device_->SetRenderState(s.state, s.value);
    for (const SamplerState& s : samplerStates_) device_->SetSamplerState(s.stage, s.state, s.value);
    Clear();
}

void DeviceStateSaver::Clear() {
    renderStates_.clear();
    samplerStates_.clear();
}

}  // namespace vellmora::d3dx
