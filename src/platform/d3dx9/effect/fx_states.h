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
// A number as the value of a state of this kind (a float state takes the float's bits); nullopt
// when the state cannot take it.
std::optional<DWORD> StateValueOfNumber(StateValueKind kind, double number);

}  // namespace vellmora::d3dx::effect
