// The part of building an effect that needs no device: preprocess, parse the effect syntax,
// and compile every shader the techniques name (HLSL -> SPIR-V -> GLSL with reflection). It
// runs inside the compiler process, where a crash of the HLSL front end harms nobody else.
#pragma once

#include "diagnostics.h"
#include "fx_model.h"
#include "hlsl_compiler.h"
#include "spirv_glsl.h"

#include <string>
#include <vector>

namespace vellmora::d3dx::effect {

struct EffectRequest {
    std::string path;  // names the file in messages and anchors relative includes
    std::string text;
    MacroList macros;
};

struct CompiledStage {
    ShaderStage stage = ShaderStage::Vertex;
    std::string entryPoint;
    GlslStage glsl;
};

struct EffectJobResult {
    std::string preprocessed;  // parsing it again gives the same EffectSource
    std::vector<CompiledStage> stages;
};

// Told about each shader call before its compilation starts, so that a crash can be blamed on it.
class JobProgress {
public:
    virtual void Compiling(const Diagnostic& where) = 0;

protected:
    ~JobProgress() = default;
};

bool RunEffectJob(const EffectRequest& request, IncludeSource& includes, JobProgress* progress,
                  EffectJobResult& result, std::vector<Diagnostic>& errors);

}  // namespace vellmora::d3dx::effect
