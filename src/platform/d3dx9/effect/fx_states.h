// Names of the pass and sampler states the effect language accepts, and of their values. Pass
// states are the rows of the Direct3D layer's render-state table.
#pragma once

#include <d3d9types.h>

#include <optional>
#include <string_view>

namespace vellmora::d3dx::effect {

enum class StateValueKind { Bool, CompareFunc, Cull, Blend, BlendOp, ColorMask, FillMode, Filter, Address, Number, Float };

struct PassStateInfo {
    D3DRENDERSTATETYPE state;
    StateValueKind kind;
};

struct SamplerStateInfo {
    D3DSAMPLERSTATETYPE state;
    StateValueKind kind;
};

// Case-insensitive lookups; nullopt for a name outside the supported set.
std::optional<PassStateInfo> FindPassState(std::string_view name);
std::optional<SamplerStateInfo> FindSamplerState(std::string_view name);
std::optional<DWORD> FindStateValue(StateValueKind kind, std::string_view name);

}  // namespace vellmora::d3dx::effect
