// HLSL to SPIR-V through glslang's HLSL front end in DX9-compatible mode, then legalised and
// optimised by SPIRV-Tools (glslang's HLSL output needs legalisation before any other use).
#pragma once

#include "diagnostics.h"
#include "fx_model.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vellmora::d3dx::effect {

// Where #include finds its files. Returns false when the file cannot be opened; contents then
// says why when there is more to say than that.
class IncludeSource {
public:
    virtual bool Open(bool system, const std::string& name, const std::string& includer, std::string& resolvedName,
                      std::string& contents) = 0;

protected:
    ~IncludeSource() = default;
};

using MacroList = std::vector<std::pair<std::string, std::string>>;

// Runs the preprocessor; the output keeps every line where it was and marks included text with
// #line directives.
bool PreprocessHlsl(const std::string& source, const std::string& path, const MacroList& macros,
                    IncludeSource& includes, std::string& output, std::vector<Diagnostic>& errors);

// files maps file names to their text, used to find the column of the token an error quotes.
// fallback is the location reported for errors glslang gives without a line.
bool CompileHlsl(const std::string& hlsl, const std::string& path, ShaderStage stage, const std::string& entryPoint,
                 const std::map<std::string, std::string>& files, const Diagnostic& fallback,
                 std::vector<std::uint32_t>& spirv, std::vector<Diagnostic>& errors);

}  // namespace vellmora::d3dx::effect
