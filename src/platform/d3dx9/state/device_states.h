// A device's render and sampler states as D3DX sets and reads them around every effect pass
// and text: inline on a device of this layer, through the interface on any other.
#pragma once

#include "state_value_set.h"

#include <d3d9.h>
#include <d3d9_state_values.h>

#include <array>
#include <bit>
#include <cstdint>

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
    // Sets render states to the values of settings, {state, value} pairs, in turn; a value the
    // device holds already is accepted as it is, as SetRenderState would.
    template <class Settings>
    void SetRenderStates(const Settings& settings)
    {
        if (render_ == nullptr) {
            for (const auto& s : settings) device_->SetRenderState(s.state, s.value);
            return;
        }
        d3d9::RenderStateValues& render = *render_;
        const std::array<DWORD, d3d9::kRenderStateCount>& current = render.Values();
        for (const auto& s : settings) {
            const std::size_t row = d3d9::RenderStateIndex(s.state);
            if (row >= d3d9::kRenderStateCount || current[row] != s.value) render.Set(s.state, s.value);
        }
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
        return render_ != nullptr && SameValues(render_->Values(), values);
    }
    bool SamplerStatesAre(DWORD stage, const std::array<DWORD, d3d9::SamplerStateValues::kStates>& values) const
    {
        return samplers_ != nullptr && stage < d3d9::SamplerStateValues::kStages &&
               SameValues(samplers_->StageValues(stage), values);
    }
    // Whether the device holds every value of the set already; false for another device.
    bool RenderStatesHold(const StateValueSet<d3d9::kRenderStateCount>& set) const
    {
        return render_ != nullptr && set.HeldIn(render_->Values());
    }
    bool SamplerStatesHold(DWORD stage, const StateValueSet<d3d9::SamplerStateValues::kStates>& set) const
    {
        return samplers_ != nullptr && stage < d3d9::SamplerStateValues::kStages &&
               set.HeldIn(samplers_->StageValues(stage));
    }
    // Puts back values GetRenderState gave, for the rows of the render-state table in the bits
    // of rows.
    void RestoreRenderStates(std::uint32_t rows, const std::array<DWORD, d3d9::kRenderStateCount>& values)
    {
        if (render_ == nullptr) {
            RestoreRenderStatesThroughDevice(rows, values);
            return;
        }
        d3d9::RenderStateValues& render = *render_;
        for (; rows != 0; rows &= rows - 1) {
            const auto row = static_cast<std::size_t>(std::countr_zero(rows));
            render.Restore(row, values[row]);
        }
    }
    // Sets a stage's states to the values of settings, {state, value} pairs, in turn.
    template <class Settings>
    void SetSamplerStates(DWORD stage, const Settings& settings)
    {
        if (samplers_ == nullptr || stage >= d3d9::SamplerStateValues::kStages) {
            for (const auto& s : settings) {
                if (samplers_ != nullptr) {
                    samplers_->Set(stage, s.state, s.value);
                } else {
                    device_->SetSamplerState(stage, s.state, s.value);
                }
            }
            return;
        }
        // A value the stage holds already is accepted as it is, as Set would; the stage is
        // looked up once.
        d3d9::SamplerStateValues& samplers = *samplers_;
        const std::array<DWORD, d3d9::SamplerStateValues::kStates>& current = samplers.StageValues(stage);
        for (const auto& s : settings) {
            const auto type = static_cast<std::size_t>(s.state);
            const bool known = type >= D3DSAMP_ADDRESSU && type < d3d9::SamplerStateValues::kStates;
            if (!known || current[type] != s.value) samplers.Set(stage, s.state, s.value);
        }
    }
    HRESULT GetSamplerState(DWORD stage, D3DSAMPLERSTATETYPE state, DWORD* value)
    {
        return samplers_ != nullptr ? samplers_->Get(stage, state, value) : device_->GetSamplerState(stage, state, value);
    }
    // Puts back values GetSamplerState gave, for the types of a stage in the bits of types.
    void RestoreSamplerStates(DWORD stage, std::uint32_t types,
                              const std::array<DWORD, d3d9::SamplerStateValues::kStates>& values)
    {
        if (samplers_ == nullptr) {
            RestoreSamplerStatesThroughDevice(stage, types, values);
            return;
        }
        d3d9::SamplerStateValues& samplers = *samplers_;
        for (; types != 0; types &= types - 1) {
            const auto type = static_cast<std::size_t>(std::countr_zero(types));
            samplers.Restore(stage, static_cast<D3DSAMPLERSTATETYPE>(type), values[type]);
        }
    }

private:
    // The restores for another device, through its interface (out of line, so that restoring on
    // a device of this layer calls nothing).
    void RestoreRenderStatesThroughDevice(std::uint32_t rows, const std::array<DWORD, d3d9::kRenderStateCount>& values);
    void RestoreSamplerStatesThroughDevice(DWORD stage, std::uint32_t types,
                                           const std::array<DWORD, d3d9::SamplerStateValues::kStates>& values);

    IDirect3DDevice9* device_;
    d3d9::RenderStateValues* render_;     // null for a device of another platform
    d3d9::SamplerStateValues* samplers_;  // likewise
};

}  // namespace vellmora::d3dx
