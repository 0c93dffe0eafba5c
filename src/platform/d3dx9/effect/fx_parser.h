// The FX front end: reads preprocessed effect source into an EffectSource. The HLSL it leaves
// behind has the effect-only syntax (annotations, initial values of parameters, texture and
// string declarations, sampler_state blocks, techniques) blanked out with spaces, so every
// remaining token stays on its line.
#pragma once

#include "diagnostics.h"
#include "fx_model.h"

#include <string>
#include <string_view>
#include <vector>

namespace vellmora::d3dx::effect {

// mainFile names the source in messages until a "#line" directive names another file.
bool ParseEffect(std::string_view preprocessed, const std::string& mainFile, EffectSource& out,
                 std::vector<Diagnostic>& errors);

}  // namespace vellmora::d3dx::effect
