// Effect creation short of GL, as the compiler process runs it: preprocess (with one include
// file available), parse, HLSL -> SPIR-V -> GLSL and reflection for every shader named; then
// the fixed-function stages written for each stage's varyings, as linking does (also over the
// input itself, as over GLSL read back from the effect cache).
#include "fuzz_target.h"

#include "effect_job.h"
#include "fixed_function_glsl.h"

#include <string>
#include <vector>

namespace {

using namespace vellmora::d3dx::effect;

class OneInclude final : public IncludeSource {
public:
    bool Open(bool, const std::string& name, const std::string&, std::string& resolvedName,
              std::string& contents) override {
        if (name != "shared.fxh") return false;
        resolvedName = name;
        contents = "#define SHARED_SCALE 0.5\nfloat4 sharedColour;\nstruct Shared { float4 a; float b; };\n";
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    EffectRequest request{"fuzz.fx", std::string(reinterpret_cast<const char*>(data), size), {{"FUZZ", "1"}}};
    OneInclude includes;
    EffectJobResult result;
    std::vector<Diagnostic> errors;
    const bool ok = RunEffectJob(request, includes, nullptr, result, errors);
    if (ok != errors.empty()) __builtin_trap();
    FormatDiagnostics(errors);
    for (const CompiledStage& stage : result.stages) {
        FixedFunctionVertexShader(Varyings(stage.glsl.glsl, true));
        FixedFunctionPixelShader(Varyings(stage.glsl.glsl, false));
    }
    FixedFunctionVertexShader(Varyings(request.text, true));
    FixedFunctionPixelShader(Varyings(request.text, false));
    return 0;
}
