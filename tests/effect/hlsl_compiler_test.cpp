/*
 * Runs effect source through preprocessing, parsing and HLSL compilation, and checks what errors
 * come out. CompileErrors chains the three stages over one shared error list, so a test passes
 * source text and compares the formatted result, where an empty string means success. The error
 * tests check that positions still refer to the source as written after it has been preprocessed
 * and stripped.
 */
#include "fx_parser.h"
#include "hlsl_compiler.h"

#include <gtest/gtest.h>

namespace vellmora::d3dx::effect {
namespace {

// Refuses any include, so a source with an #include is bound to fail in the preprocessor.
struct NoIncludes final : IncludeSource {
    bool Open(bool, const std::string&, const std::string&, std::string&, std::string&) override { return false; }
};

// Runs the front half of the pipeline on source and returns the formatted errors.
std::string CompileErrors(const std::string& source, const MacroList& macros = {}) {
    NoIncludes includes;
    std::string preprocessed;
    std::vector<Diagnostic> errors;
    EffectSource fx;
    // The && keeps the parser from running on output of a failed preprocessing step; either
    // failure skips compilation and goes straight to the formatted errors.
    if (PreprocessHlsl(source, "shader.fx", macros, includes, preprocessed, errors) &&
        ParseEffect(preprocessed, "shader.fx", fx, errors)) {
        for (const TechniqueDecl& t : fx.techniques) {
            for (const PassDecl& p : t.passes) {
                // Both shader calls are dereferenced without a test, so any pass in a source that
                // parses must bind a vertex and a pixel shader.
                for (const auto* call : {&p.vertexShader, &p.pixelShader}) {
                    std::vector<std::uint32_t> spirv;
                    CompileHlsl(fx.hlsl, "shader.fx", (*call)->stage, (*call)->entryPoint, {{"shader.fx", source}},
                                (*call)->where, spirv, errors);
                    // The list is shared by the whole run, so output is demanded only while
                    // nothing has failed; after one error the later shaders are still compiled.
                    if (errors.empty()) {
                        EXPECT_FALSE(spirv.empty());
                    }
                }
            }
        }
    }
    return FormatDiagnostics(errors);
}

// Sources append this at the end so that it does not shift the line numbers the tests expect. VS
// and PS must take no uniform arguments here.
constexpr char kTechnique[] =
    "technique T { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n";

TEST(HlslCompiler, CompilesEffectWithMacrosAndUniformArguments) {
    const std::string source = std::string("float4 tint = {1, 0, 0, 1};\n") +
                               "float4 VS(float3 p : POSITION) : POSITION { return float4(p * SCALE, 1); }\n" +
                               "float4 PS(uniform float k) : COLOR0 { return tint * k; }\n" +
                               "technique T { pass { VertexShader = compile vs_2_0 VS(); "
                               "PixelShader = compile ps_2_0 PS(0.5); } }\n";
    EXPECT_EQ(CompileErrors(source, {{"SCALE", "2.0"}}), "");
}

TEST(HlslCompiler, UndeclaredIdentifierIsReportedAtItsLineAndColumn) {
    const std::string source = std::string("float4 tint;\n") +
                               "float4 VS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n" +
                               "float4 PS() : COLOR0\n{\n    return tint * brightness;\n}\n" + kTechnique;
    const std::string errors = CompileErrors(source);
    EXPECT_NE(errors.find("shader.fx(5,19): error: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("'brightness' : unknown variable"), std::string::npos) << errors;
}

TEST(HlslCompiler, SyntaxErrorInShaderCodeIsReportedAtItsLine) {
    const std::string source = std::string("float4 VS(float3 p : POSITION) : POSITION { return float4(p, 1); }\n") +
                               "float4 PS() : COLOR0\n{\n    float x = 1 +;\n    return x;\n}\n" + kTechnique;
    const std::string errors = CompileErrors(source);
    EXPECT_EQ(errors.rfind("shader.fx(4,", 0), 0u) << errors;
    EXPECT_NE(errors.find(": error: "), std::string::npos) << errors;
}

TEST(HlslCompiler, MissingIncludeFailsAtTheIncludeLine) {
    const std::string errors = CompileErrors(std::string("float4 a;\n#include \"nowhere.fxh\"\n") + kTechnique);
    EXPECT_EQ(errors.rfind("shader.fx(2,", 0), 0u) << errors;
}

}  // namespace
}  // namespace vellmora::d3dx::effect
