/*
 * Checks ParseEffect from effect source text to the declarations, the stripped HLSL and the
 * diagnostics it produces. One sample effect feeds the tests of successful parsing, which look at
 * parameters, then techniques and passes, then the HLSL left for the shader compiler. A table of
 * short broken sources pins the position and wording of errors, and a last test cuts the sample at
 * many lengths. Expected line numbers are counted from the sample's own layout, so adding or
 * removing a line in it means updating them.
 */
#include "fx_parser.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vellmora::d3dx::effect {
namespace {

constexpr char kEffect[] = R"(float4x4 wvp : WORLDVIEWPROJECTION < string UIName = "World"; float UIMin = -2; >;
struct Light { float3 pos; float4 colour; float radius; };
Light lights[2];
float4 tint = float4(0.5, -1, 2, 1);
int count = 3;
static const float kScale = 2;
texture colorMapTexture;
sampler2D colorMap = sampler_state { Texture = <colorMapTexture>; MinFilter = Linear; AddressU = Wrap; MaxAnisotropy = 4; };
float4 PS(uniform int n, float2 uv : TEXCOORD0) : COLOR0 { return tint * n; }
float4 VS(float3 p : POSITION) : POSITION { return mul(float4(p, 1), wvp); }
technique Main < string Purpose = "test"; >
{
    pass P0 { ZEnable = true; CullMode = CCW; SrcBlend = One; ColorWriteEnable = RED | ALPHA;
              VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(2); }
    pass P1 { AlphaBlendEnable = false; VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(2); }
}
)";

// Looks a parameter up by exact name and returns null when there is none. The pointer refers into
// s.parameters, so it holds only while that vector is left unchanged.
const ParameterDecl* FindParameter(const EffectSource& s, const std::string& name) {
    const auto it = std::find_if(s.parameters.begin(), s.parameters.end(),
                                 [&](const ParameterDecl& p) { return p.name == name; });
    return it == s.parameters.end() ? nullptr : &*it;
}

TEST(FxParser, ReadsParametersWithTypesSemanticsAnnotationsAndInitialValues) {
    EffectSource s;
    std::vector<Diagnostic> errors;
    ASSERT_TRUE(ParseEffect(kEffect, "test.fx", s, errors)) << FormatDiagnostics(errors);
    ASSERT_EQ(s.parameters.size(), 6u);  // the static constant is not a parameter
    const ParameterDecl* wvp = FindParameter(s, "wvp");
    ASSERT_NE(wvp, nullptr);
    EXPECT_TRUE(wvp->type.isMatrix);
    EXPECT_EQ(wvp->semantic, "WORLDVIEWPROJECTION");
    ASSERT_EQ(wvp->annotations.size(), 2u);
    EXPECT_EQ(wvp->annotations[0].value.text.value_or(""), "World");
    // The minus sign must be folded into the number, giving the single value -2 rather than an
    // expression.
    EXPECT_EQ(wvp->annotations[1].value.numbers, std::vector<double>{-2});
    const ParameterDecl* lights = FindParameter(s, "lights");
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->elements, 2u);
    // The type refers to its struct by a signed index into s.structs, hence the cast; Light has
    // the three members pos, colour and radius.
    EXPECT_EQ(s.structs.at(static_cast<std::size_t>(lights->type.structIndex)).members.size(), 3u);
    EXPECT_EQ(FindParameter(s, "tint")->initialValue->numbers, (std::vector<double>{0.5, -1, 2, 1}));
    EXPECT_EQ(FindParameter(s, "count")->initialValue->numbers, std::vector<double>{3});
    const ParameterDecl* sampler = FindParameter(s, "colorMap");
    EXPECT_EQ(sampler->samplerTexture, "colorMapTexture");
    // The sampler_state block has four assignments, but Texture goes to samplerTexture, which
    // leaves MinFilter, AddressU and MaxAnisotropy at indices 0 to 2.
    EXPECT_EQ(sampler->samplerStates.size(), 3u);
    EXPECT_EQ(sampler->samplerStates[2].state, D3DSAMP_MAXANISOTROPY);
    EXPECT_EQ(sampler->samplerStates[2].value, 4u);
}

TEST(FxParser, ReadsTechniquesPassesStatesAndShaderCalls) {
    EffectSource s;
    std::vector<Diagnostic> errors;
    ASSERT_TRUE(ParseEffect(kEffect, "test.fx", s, errors)) << FormatDiagnostics(errors);
    ASSERT_EQ(s.techniques.size(), 1u);
    const TechniqueDecl& t = s.techniques[0];
    EXPECT_EQ(t.name, "Main");
    ASSERT_EQ(t.passes.size(), 2u);
    const PassDecl& p0 = t.passes[0];
    // P0 assigns six things; the two shaders are kept apart from the render states, so four remain
    // in source order, with CullMode at index 1 and ColorWriteEnable at index 3.
    ASSERT_EQ(p0.renderStates.size(), 4u);
    EXPECT_EQ(p0.renderStates[1].state, D3DRS_CULLMODE);
    EXPECT_EQ(p0.renderStates[1].value, static_cast<DWORD>(D3DCULL_CCW));
    // Flag names joined by | are combined into one value: red is 1 and alpha is 8, so the state
    // holds 9.
    EXPECT_EQ(p0.renderStates[3].value, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA);
    ASSERT_TRUE(p0.vertexShader && p0.pixelShader);
    EXPECT_EQ(p0.vertexShader->entryPoint, "VS");
    // Arguments are kept as source text, so the expected value is the string "2" and not a number.
    EXPECT_EQ(p0.pixelShader->arguments, std::vector<std::string>{"2"});
    // Both passes bind PS(2): one generated wrapper serves both.
    EXPECT_NE(p0.pixelShader->entryPoint, "PS");
    EXPECT_EQ(p0.pixelShader->entryPoint, t.passes[1].pixelShader->entryPoint);
    EXPECT_EQ(p0.where.line, 13);
}

TEST(FxParser, StrippedSourceKeepsEveryLineAndDropsEffectSyntax) {
    EffectSource s;
    std::vector<Diagnostic> errors;
    ASSERT_TRUE(ParseEffect(kEffect, "test.fx", s, errors));
    const std::string original = kEffect;
    // The prefix is as long as the source, so equal newline counts within it show that effect
    // syntax is blanked out in place, which keeps compiler errors on their original lines.
    // Generated code is looked for in the whole of s.hlsl instead.
    const std::string head = s.hlsl.substr(0, original.size());
    EXPECT_EQ(std::count(head.begin(), head.end(), '\n'), std::count(original.begin(), original.end(), '\n'));
    for (const char* gone : {"technique", "sampler_state", "UIName", "texture ", "float4(0.5"}) {
        EXPECT_EQ(head.find(gone), std::string::npos) << gone;
    }
    EXPECT_NE(head.find("static const float kScale = 2;"), std::string::npos);
    EXPECT_NE(s.hlsl.find("#line 14 \"test.fx\""), std::string::npos);
}

TEST(FxParser, ReportsErrorsWithFileLineAndColumn) {
    struct Case {
        const char* source;
        int line;
        int column;
        const char* text;
    };
    const Case cases[] = {
        {"float4 a;\nfloat4 b\nfloat4 c;\n", 3, 1, "syntax error"},
        {"technique T {\n pass { Wobble = 1; } }\n", 2, 9, "unsupported pass state 'Wobble'"},
        {"sampler s = sampler_state {\n  MinFilter = Fuzzy; };\n", 2, 15, "unknown state value 'Fuzzy'"},
        {"float4 f() : COLOR { return 0; }\ntechnique T { pass { PixelShader = compile ps_9_9 f(); } }\n", 2, 44,
         "unsupported shader profile"},
        {"technique T { pass {\n VertexShader = compile vs_2_0 missing(); } }\n", 2, 17, "undeclared shader function"},
        {"#line 7 \"other.fxh\"\nfloat4 x = ;\n", 7, 12, "initial value must be a constant"},
        {"float4 x;\n/* never closed\n", 2, 1, "unterminated comment"},
        {"string s = \"open\n", 1, 12, "unterminated string"},
    };
    for (const Case& c : cases) {
        EffectSource s;
        std::vector<Diagnostic> errors;
        EXPECT_FALSE(ParseEffect(c.source, "bad.fx", s, errors)) << c.source;
        // This must stop the test on a mismatch, since errors[0] is read next; it also demands
        // that one mistake yields one diagnostic, with no follow-on errors.
        ASSERT_EQ(errors.size(), 1u) << c.source;
        EXPECT_EQ(errors[0].line, c.line) << c.source;
        EXPECT_EQ(errors[0].column, c.column) << c.source;
        EXPECT_NE(errors[0].message.find(c.text), std::string::npos) << errors[0].message;
    }
    std::vector<Diagnostic> errors{{"a.fx", 3, 1, "syntax error: x"}};
    EXPECT_EQ(FormatDiagnostics(errors), "a.fx(3,1): error: syntax error: x\n");
}

TEST(FxParser, SurvivesTruncatedInput) {
    const std::string source = kEffect;
    // Steps of seven characters make the cuts fall inside tokens, strings and blocks as well as
    // between declarations. A cut may leave a valid effect, so either outcome is accepted, but a
    // failure has to come with a diagnostic.
    for (std::size_t length = 0; length < source.size(); length += 7) {
        EffectSource s;
        std::vector<Diagnostic> errors;
        const bool ok = ParseEffect(source.substr(0, length), "cut.fx", s, errors);
        EXPECT_TRUE(ok || !errors.empty());
    }
}

}  // namespace
}  // namespace vellmora::d3dx::effect
