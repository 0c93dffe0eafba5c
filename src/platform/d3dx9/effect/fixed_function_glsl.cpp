/*
 * Writes GLSL source for one shader stage from the list of varyings the other stage uses, so that
 * the two interfaces match. Varyings reads such a list out of GLSL text by splitting its lines
 * into words; the list then goes to FixedFunctionVertexShader as what must be written, or to
 * FixedFunctionPixelShader as what may be read. Narrowed and Widened convert between a varying's
 * own type and the vec4 the written code works in. No state is kept between calls: each shader is
 * assembled in string streams and returned as text.
 */
#include "fixed_function_glsl.h"

#include "spirv_glsl.h"

#include <d3d9_gl_interop.h>

#include <sstream>

namespace vellmora::d3dx::effect {
namespace {

using vellmora::d3d9::kFixedFunctionInputsUniform;
using vellmora::d3d9::kFixedFunctionTextureUniform;
using vellmora::d3d9::kFixedFunctionTransformUniform;

// Components of a scalar or vector type; 0 for any other.
unsigned Components(const std::string& type) {
    if (type == "float" || type == "int" || type == "uint" || type == "bool") return 1;
    for (const char* vector : {"vec", "ivec", "uvec", "bvec"}) {
        const std::string prefix = vector;
        // The length test keeps matrix-like or longer names out: "ivec3" is "ivec" plus one digit
        // and gives 3, while "mat4" matches no prefix and gives 0.
        if (type.size() == prefix.size() + 1 && type.compare(0, prefix.size(), prefix) == 0 && type.back() >= '2' &&
            type.back() <= '4') {
            return static_cast<unsigned>(type.back() - '0');
        }
    }
    return 0;
}

// A vec4 value as a varying of another type: its first components.
std::string Narrowed(const Varying& v, const std::string& value) {
    // A GLSL constructor drops the components it has no room for, so vec2(value) keeps x and y.
    // The parentheses also hold together a value that is a ?: expression. A type without a
    // component count, such as mat4, is filled from 0 instead.
    return Components(v.type) > 0 ? v.type + "(" + value + ")" : v.type + "(0)";
}

// A varying as a vec4, the missing components taken from (0, 0, 0, 1) as vertex fetch does.
std::string Widened(const Varying& v) {
    const std::string name = kVaryingPrefix + v.semantic;
    // The inner float(), vec2() and vec3() convert integer and bool varyings too. The empty string
    // for other types tells the caller that no vec4 can be made.
    switch (Components(v.type)) {
        case 1: return "vec4(float(" + name + "), 0.0, 0.0, 1.0)";
        case 2: return "vec4(vec2(" + name + "), 0.0, 1.0)";
        case 3: return "vec4(vec3(" + name + "), 1.0)";
        case 4: return "vec4(" + name + ")";
        default: return "";
    }
}

void Declare(std::ostringstream& out, const Varying& v, const char* direction) {
    // The qualifier brings its own trailing space, so an empty one leaves no gap before the
    // direction.
    out << v.qualifier << direction << " " << v.type << " " << kVaryingPrefix << v.semantic << ";\n";
}

}  // namespace

std::vector<Varying> Varyings(const std::string& glsl, bool inputs) {
    std::vector<Varying> found;
    std::istringstream lines(glsl);
    const std::string direction = inputs ? "in" : "out";
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // "[flat] in vec2 fx_varying_TEXCOORD0;"
        const std::size_t n = w.size();
        // The words are counted from the end, so an optional qualifier shifts nothing. A line like
        // "layout(location = 0) in vec4 a;" splits into six words and is passed over, and the
        // semicolon must be attached to the name.
        if (n < 3 || n > 4 || w[n - 3] != direction || w[n - 1].rfind(kVaryingPrefix, 0) != 0 || w[n - 1].back() != ';')
            continue;
        const std::string name = w[n - 1].substr(0, w[n - 1].size() - 1);
        // sizeof counts the terminating zero, hence the - 1. "flat in vec2 fx_varying_TEXCOORD0;"
        // becomes {"flat ", "vec2", "TEXCOORD0"}.
        found.push_back({n == 4 ? w[0] + " " : "", w[n - 2], name.substr(sizeof kVaryingPrefix - 1)});
    }
    return found;
}

std::vector<Varying> FixedFunctionVertexOutputs() {
    return {{"", "vec4", "COLOR0"}, {"", "vec4", "TEXCOORD0"}};
}

std::string FixedFunctionVertexShader(const std::vector<Varying>& pixelInputs) {
    using namespace vellmora::d3d9;
    std::ostringstream out;
    out << "#version 330\n"
        << "layout(location = 0) in vec4 vellmora_position;\n"
        << "layout(location = 10) in vec4 vellmora_diffuse;\n"
        << "layout(location = 11) in vec4 vellmora_specular;\n"
        << "uniform mat4 " << kFixedFunctionTransformUniform << ";\n"
        << "uniform int " << kFixedFunctionInputsUniform << ";\n";
    for (const Varying& v : pixelInputs) Declare(out, v, "out");
    // The assignments are collected apart from the declarations, because the loop below may still
    // add vertex inputs to out and those must stand before main.
    std::ostringstream body;
    unsigned declared = 0;  // texture coordinate inputs, by index
    for (const Varying& v : pixelInputs) {
        const auto [name, index] = SplitSemantic(v.semantic);
        // A semantic that is neither of the two colours nor one of the eight coordinate sets is
        // still written, as zero, so that the pixel shader reads a defined value.
        std::string value = "vec4(0.0)";
        if (name == "COLOR" && index < 2) {
            value = index == 0 ? "diffuse" : "specular";
        } else if (name == "TEXCOORD" && index < 8) {
            const std::string input = "vellmora_texCoord" + std::to_string(index);
            // Two varyings can split to the same name and index; the bit lets the input be
            // declared once, since a second declaration of the same name would not compile.
            if ((declared & (1u << index)) == 0) {
                // Sets 0 to 7 take locations 2 to 9, just below the diffuse colour at 10.
                out << "layout(location = " << 2 + index << ") in vec4 " << input << ";\n";
                declared |= 1u << index;
            }
            value = "Present(" + std::to_string(kFixedFunctionTexCoord0 << index) + ") ? " + input +
                    " : vec4(0.0, 0.0, 0.0, 1.0)";
        }
        body << "    " << kVaryingPrefix << v.semantic << " = " << Narrowed(v, value) << ";\n";
    }
    // The assignments in body go last in main because they read the locals diffuse and specular,
    // after the lit case has changed them. Dividing all four components by 1/w cancels out in the
    // perspective divide, so the point stays where it is while interpolation gets the real w: a
    // stored 0.5 scales the position by 2.
    out << "bool Present(int bits)\n{\n    return (" << kFixedFunctionInputsUniform << " & bits) != 0;\n}\n"
        << "void main()\n{\n"
        // Pre-transformed: x and y in pixels, w holding 1/w.
        << "    if (Present(" << kFixedFunctionPreTransformed << ")) {\n"
        << "        gl_Position = " << kFixedFunctionTransformUniform
        << " * vec4(vellmora_position.xyz, 1.0) / vellmora_position.w;\n"
        << "    } else {\n"
        << "        gl_Position = " << kFixedFunctionTransformUniform << " * vellmora_position;\n"
        << "    }\n"
        << "    vec4 diffuse = Present(" << kFixedFunctionDiffuse << ") ? vellmora_diffuse : vec4(1.0);\n"
        << "    vec4 specular = Present(" << kFixedFunctionSpecular << ") ? vellmora_specular : vec4(0.0);\n"
        // Lit without a light, as here where the device has none: the ambient light and the
        // emissive colour are black, the diffuse alpha is the vertex's.
        << "    if (Present(" << kFixedFunctionLit << ")) {\n"
        << "        diffuse = vec4(0.0, 0.0, 0.0, diffuse.a);\n"
        << "        specular = vec4(0.0);\n"
        << "    }\n"
        << body.str() << "}\n";
    return WithHalfPixelOffset(out.str());
}

std::string FixedFunctionPixelShader(const std::vector<Varying>& vertexOutputs) {
    std::ostringstream out;
    out << "#version 330\n";
    // These stand in when the vertex shader writes no colour or no coordinate: white leaves the
    // texture unchanged in the product.
    std::string diffuse = "vec4(1.0)";
    std::string coordinate = "vec4(0.0, 0.0, 0.0, 1.0)";
    for (const Varying& v : vertexOutputs) {
        const std::string widened = Widened(v);
        if (widened.empty()) continue;
        if (v.semantic == "COLOR0" || v.semantic == "COLOR") {
            diffuse = widened;
        } else if (v.semantic == "TEXCOORD0" || v.semantic == "TEXCOORD") {
            coordinate = widened;
        } else {
            // An output that this shader does not use is left undeclared; GLSL lets a vertex
            // shader write outputs the next stage does not read.
            continue;
        }
        // Declared with the vertex shader's own type and qualifier, as the linker wants the types
        // on both sides to match; the widening happens in the expression.
        Declare(out, v, "in");
    }
    out << "uniform sampler2D " << kFixedFunctionSamplerUniform << ";\n"
        << "uniform int " << kFixedFunctionTextureUniform << ";\n"
        << "layout(location = 0) out vec4 vellmora_colour;\n"
        << "void main()\n{\n"
        << "    vec4 diffuse = " << diffuse << ";\n"
        // Stage 0's defaults: colour texture * diffuse, alpha the texture's; with no texture
        // bound the diffuse colour.
        << "    if (" << kFixedFunctionTextureUniform << " != 0) {\n"
        << "        vec4 texel = texture(" << kFixedFunctionSamplerUniform << ", (" << coordinate << ").xy);\n"
        << "        vellmora_colour = vec4(texel.rgb * diffuse.rgb, texel.a);\n"
        << "    } else {\n"
        << "        vellmora_colour = diffuse;\n"
        << "    }\n"
        << "}\n";
    return out.str();
}

}  // namespace vellmora::d3dx::effect
