// Remembers render and sampler states of a device before they are changed, and puts them
// back: what the effect does between Begin and End and the font around each text. Its lists
// keep their capacity, so saving the same states again allocates nothing.
#pragma once

#include <d3d9.h>

#include <vector>

namespace vellmora::d3dx {

class DeviceStateSaver {
public:
    explicit DeviceStateSaver(IDirect3DDevice9* device) : device_(device) {}

    // Reads and keeps the current value; a state already kept keeps its first value.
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
    struct RenderState {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    struct SamplerState {
        DWORD stage;
        D3DSAMPLERSTATETYPE state;
        DWORD value;
    };

    IDirect3DDevice9* device_;
    std::vector<RenderState> renderStates_;
    std::vector<SamplerState> samplerStates_;
};

}  // namespace vellmora::d3dx
