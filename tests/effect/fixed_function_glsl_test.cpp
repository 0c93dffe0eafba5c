// The GLSL that stands in for a missing stage: it must declare exactly the varyings its
// partner has, by name, type and interpolation, or GL does not link the two.
#include "fixed_function_glsl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellmora::d3dx::effect {

// GoogleTest finds this by argument-dependent lookup, which does not look inside an unnamed
// namespace, so it stays beside Varying. A failed comparison then shows a varying as [flat ivec4
// TEXCOORD3].
void PrintTo(const Varying& v, std::ostream* out) { *out << '[' << v.qualifier << v.type << ' ' << v.semantic << ']'; }

namespace {

TEST(FixedFunctionGlsl, VaryingsAreReadAsTheTranslatorWritesThem) {
    const std::string glsl =
        "#version 330\n"
        "layout(std140) uniform VellmoraEffectParameters { vec4 Tint; } fx_parameters;\n"
        "uniform sampler2D fx_ps_sampler0;\n"
        "in vec2 fx_varying_TEXCOORD0;\n"
        "flat in ivec4 fx_varying_TEXCOORD3;\n"
        "in vec4 fx_varying_COLOR1;\n"
        "out vec4 fx_varying_TEXCOORD5;\n"
        "layout(location = 0) out vec4 _entryPointOutput;\n"
        "in vec4 not_a_varying;\n"
        "void main()\n{\n    _entryPointOutput = vec4(fx_varying_TEXCOORD0, 0.0, 1.0);\n}\n";
    // The qualifier keeps its trailing space, "flat " or nothing, and the semantic is what follows
    // fx_varying_. The uniforms, _entryPointOutput and not_a_varying lack that prefix and must not
    // turn up.
    const std::vector<Varying> inputs = {
        {"", "vec2", "TEXCOORD0"}, {"flat ", "ivec4", "TEXCOORD3"}, {"", "vec4", "COLOR1"}};
    // True asks for the in declarations and false for the out ones. Vectors compare in order, so
    // the order of declaration counts too.
    EXPECT_EQ(Varyings(glsl, true), inputs);
    EXPECT_EQ(Varyings(glsl, false), (std::vector<Varying>{{"", "vec4", "TEXCOORD5"}}));
}

TEST(FixedFunctionGlsl, TheVertexStageWritesWhatThePixelStageReads) {
    const std::vector<std::vector<Varying>> cases = {
        {},
        {{"", "vec4", "COLOR0"}},
        {{"", "float", "TEXCOORD1"}, {"", "vec3", "TEXCOORD7"}, {"", "vec4", "COLOR1"}},
        {{"flat ", "ivec2", "TEXCOORD0"}, {"", "vec4", "NORMAL"}},
    };
    for (const std::vector<Varying>& pixelInputs : cases) {
        const std::string vertex = FixedFunctionVertexShader(pixelInputs);
        // The generated shader is read back with the parser tested above, so a slip in name, type,
        // qualifier or order shows as a different list.
        EXPECT_EQ(Varyings(vertex, false), pixelInputs) << vertex;
        EXPECT_TRUE(Varyings(vertex, true).empty()) << vertex;
    }
}

TEST(FixedFunctionGlsl, ThePixelStageReadsTheDiffuseColourAndTheFirstCoordinatesOnly) {
    struct Case {
        std::vector<Varying> vertexOutputs;
        std::vector<Varying> read;
    };
    // The third case mixes the order: TEXCOORD1 and COLOR1 drop out and the rest keep the order of
    // the vertex outputs. In the last, a mat2 at TEXCOORD0 is left unread while the flat ivec3
    // colour is still taken.
    const Case cases[] = {
        {{}, {}},
        {FixedFunctionVertexOutputs(), FixedFunctionVertexOutputs()},
        {{{"", "vec3", "TEXCOORD1"}, {"", "vec2", "TEXCOORD0"}, {"", "vec4", "COLOR1"}, {"", "vec4", "COLOR0"}},
         {{"", "vec2", "TEXCOORD0"}, {"", "vec4", "COLOR0"}}},
        {{{"", "mat2", "TEXCOORD0"}, {"flat ", "ivec3", "COLOR0"}}, {{"flat ", "ivec3", "COLOR0"}}},
    };
    for (const Case& c : cases) {
        const std::string pixel = FixedFunctionPixelShader(c.vertexOutputs);
        EXPECT_EQ(Varyings(pixel, true), c.read) << pixel;
    }
}

}  // namespace
}  // namespace vellmora::d3dx::effect
