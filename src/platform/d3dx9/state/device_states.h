// A device's render and sampler states as D3DX sets and reads them around every effect pass
// and text: inline on a device of this layer, through the interface on any other.
#pragma once

#include <d3d9.h>
#include <d3d9_state_values.h>

#include <array>

namespace vellmora::d3dx {

class DeviceStates {
public:
    explicit DeviceStates(IDirect3DDevice9* device)
        : device_(device), render_(d3d9::RenderStateValuesOf(device)), samplers_(d3d9::SamplerStateValuesOf(device))
    {
    }

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
    {
        return render_ != nullptr ? render_->Set(state, value) : device_->SetRenderState(state, value);
    }
    // Reads the state of this row of the render-state table; false if the device refused it.
    bool ReadRenderState(std::size_t row, DWORD* value)
    {
        if (render_ != nullptr) {
            *value = render_->ValueAt(row);
            return true;
        }
        return SUCCEEDED(device_->GetRenderState(d3d9::kRenderStates[row].state, value));
    }
    // Every render state, by row of the render-state table, where the device has them at hand;
    // false for another device.
    bool ReadRenderStates(std::array<DWORD, d3d9::kRenderStateCount>& values)
    {
        if (render_ == nullptr) return false;
        values = render_->Values();
        return true;
    }
    // Likewise every sampler state of a stage, by type.
    bool ReadSamplerStates(DWORD stage, std::array<DWORD, d3d9::SamplerStateValues::kStates>& values)
    {
        if (samplers_ == nullptr || stage >= d3d9::SamplerStateValues::kStages) return false;
        values = samplers_->StageValues(stage);
        return true;
    }
    // Whether every render state, or every sampler state of a stage, has these values; false
    // for another device.
    bool RenderStatesAre(const std::array<DWORD, d3d9::kRenderStateCount>& values) const
    {
        return render_ != nullptr && render_->Values() == values;
    }
    bool SamplerStatesAre(DWORD stage, const std::array<DWORD, d3d9::SamplerStateValues::kStates>& values) const
    {
        return samplers_ != nullptr && stage < d3d9::SamplerStateValues::kStages &&
               samplers_->StageValues(stage) == values;
    }
    // Puts back a value GetRenderState gave for the state of this row of the render-state table.
    void RestoreRenderState(std::size_t row, DWORD value)
    {
        if (render_ != nullptr) {
            render_->Restore(row, value);
        } else {
            device_->SetRenderState(d3d9::kRenderStates[row].state, value);
        }
    }
    HRESULT SetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD value)
    {
        return samplers_ != nullptr ? samplers_->Set(stage, state, value) : device_->SetSamplerState(stage, state, value);
    }
    HRESULT GetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD* value)
    {
        return samplers_ != nullptr ? samplers_->Get(stage, state, value) : device_->GetSamplerState(stage, state, value);
    }

    // Puts back a value GetSamplerState gave.
    void RestoreSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD value)
    {
        if (samplers_ != nullptr) {
            samplers_->Restore(stage, state, value);
        } else {
            device_->SetSamplerState(stage, state, value);
        }
    }

private:
    IDirect3DDevice9* device_;
    d3d9::RenderStateValues* render_;     // null for a device of another platform
    d3d9::SamplerStateValues* samplers_;  // likewise
};

}  // namespace vellmora::d3dx
