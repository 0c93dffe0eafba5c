/*
 * Turns one shader stage's SPIR-V into GLSL 3.30 and reports the layout of its parameter block and
 * the names of its samplers. TranslateToGlsl first patches the SPIR-V words, then parses them,
 * lets Translator reflect on the result and finally has the text written. Reflection also renames
 * variables and sets locations on the same compiler object, so it must come before the compile
 * step for the GLSL to show them. Stages are joined by names built from semantics, not by the
 * names in the shader source. The last step is plain text editing, which wraps the generated main
 * in another one.
 */
#include "spirv_glsl.h"

#include <d3d9_gl_interop.h>
#include <spirv_cross/spirv_cross_c.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <cstring>
#include <set>

namespace vellmora::d3dx::effect {
namespace {

// SPIR-V's own numbers for the opcodes and operands that MakePositionBuiltIn looks for in the raw
// words.
constexpr std::uint32_t kOpVariable = 59;
constexpr std::uint32_t kOpDecorate = 71;
constexpr std::uint32_t kOpDecorateString = 5632;
constexpr std::uint32_t kStorageOutput = 3;
constexpr std::uint32_t kDecorationLocation = 30;
constexpr std::uint32_t kDecorationBuiltIn = 11;
constexpr std::uint32_t kDecorationUserSemantic = 5635;
constexpr std::uint32_t kBuiltInPosition = 0;

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    // Shader Model 3 takes the Direct3D 10 spellings: SV_Position, SV_Target, SV_Target1.
    if (s.rfind("SV_", 0) == 0) s = s.substr(3);
    // Runs after the prefix is gone: SV_Target1 becomes SV_TARGET1, TARGET1 and then COLOR1.
    if (s.rfind("TARGET", 0) == 0) s = "COLOR" + s.substr(6);
    return s;
}

}  // namespace

// Expects the upper-case name without its index, as SplitSemantic returns it; -1 means no vertex
// element has such a usage.
int VertexElementUsage(const std::string& name) {
    static const std::map<std::string, int> usages = {
        {"POSITION", D3DDECLUSAGE_POSITION}, {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT},
        {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES}, {"NORMAL", D3DDECLUSAGE_NORMAL},
        {"PSIZE", D3DDECLUSAGE_PSIZE}, {"TEXCOORD", D3DDECLUSAGE_TEXCOORD},
        {"TANGENT", D3DDECLUSAGE_TANGENT}, {"BINORMAL", D3DDECLUSAGE_BINORMAL},
        {"COLOR", D3DDECLUSAGE_COLOR}};
    const auto it = usages.find(name);
    return it == usages.end() ? -1 : it->second;
}

namespace {

// The DX9-compatible front end leaves the vertex output POSITION an ordinary output at some
// location; GL needs it as gl_Position, so its Location decoration becomes BuiltIn Position.
void MakePositionBuiltIn(std::vector<std::uint32_t>& spirv) {
    std::set<std::uint32_t> outputs;
    std::set<std::uint32_t> positions;
    // Five header words come first. Each instruction then starts with a word holding its opcode in
    // the low 16 bits and its length in words, that word included, in the high 16.
    for (std::size_t i = 5; i < spirv.size();) {
        const std::uint32_t op = spirv[i] & 0xFFFF;
        const std::size_t count = spirv[i] >> 16;
        // A zero length would never advance and one that is too long would read past the end.
        // Nothing has been changed at this point, and the second pass relies on this check having
        // covered every instruction.
        if (count == 0 || i + count > spirv.size()) return;
        if (op == kOpVariable && count >= 4 && spirv[i + 3] == kStorageOutput) outputs.insert(spirv[i + 2]);
        if (op == kOpDecorateString && count >= 4 && spirv[i + 2] == kDecorationUserSemantic) {
            const char* text = reinterpret_cast<const char*>(&spirv[i + 3]);
            // The string is packed into the words after the target and the decoration; the bound
            // keeps the read inside this instruction.
            const std::string semantic(text, strnlen(text, (count - 3) * 4));
            if (Upper(semantic) == "POSITION" || Upper(semantic) == "POSITION0") positions.insert(spirv[i + 1]);
        }
        i += count;
    }
    // A second pass is needed because a SPIR-V module lists decorations before variables: when a
    // Location is first met, it is not yet known whether its target is an output.
    for (std::size_t i = 5; i < spirv.size();) {
        const std::uint32_t op = spirv[i] & 0xFFFF;
        const std::size_t count = spirv[i] >> 16;
        // Both sets must hold the variable, so a vertex input that also has the POSITION semantic
        // keeps its location. Old and new decorations are both four words long, which lets the
        // change be made in place.
        if (op == kOpDecorate && count == 4 && spirv[i + 2] == kDecorationLocation && outputs.count(spirv[i + 1]) &&
            positions.count(spirv[i + 1])) {
            spirv[i + 2] = kDecorationBuiltIn;
            spirv[i + 3] = kBuiltInPosition;
        }
        i += count;
    }
}

// Destroying the context also frees the parsed module, the compiler, the reflection lists and the
// GLSL text made from it.
struct ContextDeleter {
    void operator()(spvc_context_s* context) const { spvc_context_destroy(context); }
};

// Reads and edits one stage through a compiler it does not own; the context behind it must outlive
// this object.
class Translator {
public:
    Translator(spvc_compiler compiler, ShaderStage stage) : compiler_(compiler), stage_(stage) {}

    // May return false with error still empty when a SPIRV-Cross call fails; TranslateToGlsl then
    // supplies a general message.
    bool Reflect(GlslStage& out, std::string& error) {
        spvc_resources resources = nullptr;
        if (spvc_compiler_create_shader_resources(compiler_, &resources) != SPVC_SUCCESS) return false;
        const spvc_reflected_resource* list = nullptr;
        std::size_t count = 0;

        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
        if (count > 1) {
            error = "more than one constant buffer";
            return false;
        }
        if (count == 1) {
            out.hasBlock = true;
            const spvc_type block = spvc_compiler_get_type_handle(compiler_, list[0].base_type_id);
            spvc_compiler_get_declared_struct_size(compiler_, block, &out.block.size);
            out.block.members = Members(list[0].base_type_id);
            // Takes the variable's id, where the layout above takes the type's: use is tracked for
            // each variable.
            if (!MarkReadMembers(list[0].id, out.block.members)) return false;
            // The type's name becomes the GLSL block's name, so the block can be looked up under
            // one fixed name whatever the shader called it.
            spvc_compiler_set_name(compiler_, list[0].base_type_id, kParameterBlockName);
            spvc_compiler_set_name(compiler_, list[0].id, "fx_parameters");
        }

        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
        for (std::size_t i = 0; i < count; ++i) {
            // Stores the shader's own name before the variable is renamed. The position links the
            // two: samplers[2] of a pixel shader is the uniform fx_ps_sampler2.
            out.samplers.emplace_back(list[i].name);
            spvc_compiler_set_name(compiler_, list[i].id, SamplerUniform(stage_, i).c_str());
        }

        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
        // Vertex inputs are handled as a group, since the location of one depends on all the
        // others.
        if (stage_ == ShaderStage::Vertex) return VertexInputs(list, count, error) && Outputs(resources, error);
        for (std::size_t i = 0; i < count; ++i) {
            if (!Interface(list[i], true, error)) return false;
        }
        return Outputs(resources, error);
    }

private:
    struct VertexInput {
        spvc_variable_id id;
        std::string semantic;
        int usage;
        unsigned index;
        unsigned rows;  // a matrix takes one attribute per row
    };

    // A POSITION output that MakePositionBuiltIn has changed is not met here, as SPIRV-Cross
    // leaves built-ins out of this list.
    bool Outputs(spvc_resources resources, std::string& error) {
        const spvc_reflected_resource* list = nullptr;
        std::size_t count = 0;
        spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!Interface(list[i], false, error)) return false;
        }
        return true;
    }

    // Inputs all at the device's fixed locations (a matrix on semantics whose next indices are the
    // next locations) stay there; else every input takes locations in turn, named by semantic
    // so that the program's attributes say which element feeds each.
    bool VertexInputs(const spvc_reflected_resource* list, std::size_t count, std::string& error) {
        std::vector<VertexInput> inputs;
        bool fixed = true;
        unsigned attributes = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string semantic = SemanticOf(list[i], error);
            if (semantic.empty()) return false;
            const auto [name, index] = SplitSemantic(semantic);
            const spvc_type type = spvc_compiler_get_type_handle(compiler_, list[i].type_id);
            // A matrix has one SPIR-V column per HLSL row, so its column count is the number of
            // attributes it takes; a vector or scalar counts as one.
            VertexInput input{list[i].id, semantic, VertexElementUsage(name), index,
                              std::max(1u, spvc_type_get_columns(type))};
            // FixedLocation narrows the index to a byte, so the last row's index may be at most
            // 255: three rows from index 253 fit, from 254 they do not.
            if (input.usage < 0 || index + input.rows > 256) {
                error = "vertex input semantic " + semantic + " is no vertex element's usage and index";
                return false;
            }
            const int first = FixedLocation(input, 0);
            for (unsigned r = 0; r < input.rows; ++r) {
                // A single row out of sequence, or an input with no fixed location, moves all
                // inputs to the numbering below. Mixing the two schemes could put two inputs on
                // one location.
                fixed = fixed && first >= 0 && FixedLocation(input, r) == first + static_cast<int>(r);
            }
            attributes += input.rows;
            inputs.push_back(input);
        }
        if (!fixed && attributes > vellmora::d3d9::kVertexAttributes) {
            error = "the vertex shader reads " + std::to_string(attributes) +
                    " attributes (a matrix takes one per row); GL has " +
                    std::to_string(vellmora::d3d9::kVertexAttributes);
            return false;
        }
        // Used only without fixed locations: a float4, a four-row matrix and a float2, in that
        // order, get locations 0, 1 and 5.
        unsigned next = 0;
        for (const VertexInput& input : inputs) {
            unsigned location = next;
            if (fixed) {
                location = static_cast<unsigned>(FixedLocation(input, 0));
            } else {
                spvc_compiler_set_name(compiler_, input.id, (kAttributePrefix + input.semantic).c_str());
                next += input.rows;
            }
            spvc_compiler_set_decoration(compiler_, input.id, SpvDecorationLocation, location);
        }
        return true;
    }

    // Rows count up the usage index, so row 2 of a matrix on TEXCOORD1 is looked up as TEXCOORD3.
    static int FixedLocation(const VertexInput& input, unsigned row) {
        return vellmora::d3d9::AttributeLocation(static_cast<BYTE>(input.usage), static_cast<BYTE>(input.index + row));
    }

    // Upper case, Direct3D 10 spellings as Direct3D 9's; empty, with the error, for none.
    std::string SemanticOf(const spvc_reflected_resource& variable, std::string& error) {
        const char* raw = spvc_compiler_get_decoration_string(compiler_, variable.id, SpvDecorationUserSemantic);
        const std::string semantic = Upper(raw != nullptr ? raw : "");
        if (semantic.empty()) error = std::string("shader interface variable '") + variable.name + "' has no semantic";
        return semantic;
    }

    // Gives a pixel output the location of its render target, COLOR1 going to 1, and names every
    // other variable after its semantic. A vertex output and a pixel input with the same semantic
    // thus share a name, which is how GLSL 3.30 matches them.
    bool Interface(const spvc_reflected_resource& variable, bool input, std::string& error) {
        const std::string semantic = SemanticOf(variable, error);
        if (semantic.empty()) return false;
        const auto [name, index] = SplitSemantic(semantic);
        if (stage_ == ShaderStage::Pixel && !input) {
            if (name != "COLOR") {
                error = "pixel shader output semantic " + semantic + " is not supported";
                return false;
            }
            spvc_compiler_set_decoration(compiler_, variable.id, SpvDecorationLocation, index);
        } else {
            spvc_compiler_set_name(compiler_, variable.id, (kVaryingPrefix + semantic).c_str());
        }
        return true;
    }

    // Flags the block's top-level members that the shader's code accesses. Flags inside nested
    // structures are left alone, and a member listed in several ranges is simply marked again.
    bool MarkReadMembers(spvc_variable_id block, std::vector<BlockMember>& members) {
        const spvc_buffer_range* ranges = nullptr;
        std::size_t count = 0;
        if (spvc_compiler_get_active_buffer_ranges(compiler_, block, &ranges, &count) != SPVC_SUCCESS) return false;
        for (BlockMember& m : members) m.read = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (ranges[i].index < members.size()) members[ranges[i].index].read = true;
        }
        return true;
    }

    // Calls Type for each member, which calls back here for a structure, so the result is a tree.
    // Offsets count from the start of the enclosing structure, not of the block.
    std::vector<BlockMember> Members(spvc_type_id structId) {
        const spvc_type type = spvc_compiler_get_type_handle(compiler_, structId);
        // Member names and decorations belong to the structure itself, while structId may be an
        // array of it; the base type id leads to the right one.
        const spvc_type_id self = spvc_type_get_base_type_id(type);
        std::vector<BlockMember> members;
        const unsigned count = spvc_type_get_num_member_types(type);
        for (unsigned i = 0; i < count; ++i) {
            BlockMember m;
            const char* name = spvc_compiler_get_member_name(compiler_, self, i);
            m.name = name != nullptr ? name : "";
            unsigned offset = 0;
            spvc_compiler_type_struct_member_offset(compiler_, type, i, &offset);
            m.offset = offset;
            m.type.push_back(Type(spvc_type_get_member_type(type, i), type, self, i));
            members.push_back(std::move(m));
        }
        return members;
    }

    // Needs the enclosing structure and the member's index as well as the type, because SPIR-V
    // records matrix stride and row or column order on the member.
    BlockType Type(spvc_type_id id, spvc_type parent, spvc_type_id parentSelf, unsigned index) {
        const spvc_type type = spvc_compiler_get_type_handle(compiler_, id);
        BlockType out;
        if (spvc_type_get_num_array_dimensions(type) > 0) {
            out.elements = spvc_type_get_array_dimension(type, 0);
            unsigned stride = 0;
            spvc_compiler_type_struct_member_array_stride(compiler_, parent, index, &stride);
            out.arrayStride = stride;
        }
        switch (spvc_type_get_basetype(type)) {
            case SPVC_BASETYPE_STRUCT:
                out.base = BaseType::Struct;
                out.members = Members(id);
                // Elements and array stride are already set; rows, columns and component strides
                // have no meaning for a structure.
                return out;
            case SPVC_BASETYPE_INT32:
            case SPVC_BASETYPE_UINT32: out.base = BaseType::Int; break;
            case SPVC_BASETYPE_BOOLEAN: out.base = BaseType::Bool; break;
            default: out.base = BaseType::Float; break;
        }
        const unsigned vectorSize = spvc_type_get_vector_size(type);
        const unsigned columns = spvc_type_get_columns(type);
        if (columns > 1) {
            // glslang maps an HLSL row to a SPIR-V column; SPIR-V RowMajor thus stores HLSL columns
            // contiguously (the HLSL default, column_major).
            unsigned stride = 16;
            spvc_compiler_type_struct_member_matrix_stride(compiler_, parent, index, &stride);
            // The swap undoes glslang's mapping: an HLSL float4x3 arrives as four columns of three
            // and is reported as 4 rows by 3 columns.
            out.rows = columns;
            out.columns = vectorSize;
            const bool spirvRowMajor =
                spvc_compiler_has_member_decoration(compiler_, parentSelf, index, SpvDecorationRowMajor);
            // With a stride of 16, the component at row 1, column 2 lies at 1 * 4 + 2 * 16 = 36
            // bytes when SPIR-V says row-major, and at 1 * 16 + 2 * 4 = 24 otherwise.
            out.rowStride = spirvRowMajor ? 4 : stride;
            out.columnStride = spirvRowMajor ? stride : 4;
        } else {
            out.rows = 1;
            out.columns = vectorSize;
        }
        return out;
    }

    spvc_compiler compiler_;
    ShaderStage stage_;
};

}  // namespace

// Splits off the trailing digits: "TEXCOORD12" gives "TEXCOORD" and 12, and "COLOR" gives index 0,
// the same as "COLOR0".
std::pair<std::string, unsigned> SplitSemantic(const std::string& semantic) {
    std::size_t digits = semantic.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1]))) --digits;
    const unsigned index = digits < semantic.size() ? static_cast<unsigned>(std::stoul(semantic.substr(digits))) : 0;
    return {semantic.substr(0, digits), index};
}

// Renames the generated main and appends a new one that calls it, so the shift is applied even if
// the shader returns early. Text without a main comes back unchanged.
std::string WithHalfPixelOffset(const std::string& vertexGlsl) {
    std::string glsl = vertexGlsl;
    const std::string main = "void main()";
    const std::size_t at = glsl.find(main);
    if (at == std::string::npos) return glsl;
    glsl.replace(at, main.size(), "void vellmora_stage_main()");
    // GL divides the position by w afterwards, so the offset is multiplied by w to be the same on
    // screen at any depth. On a target 800 pixels wide, a pixel spans 2 / 800 = 0.0025, and half
    // of one is 0.00125.
    glsl += std::string("\n// Direct3D 9 puts pixel centres at integer coordinates, GL at half-integers: the\n"
            "// effect sets this to about half a pixel in clip space.\n") +
            "uniform vec2 " + kHalfPixelUniform + ";\n" + "void main()\n{\n    vellmora_stage_main();\n" +
            "    gl_Position.xy += " + kHalfPixelUniform + " * gl_Position.w;\n}\n";
    return glsl;
}

// Wraps main in the same way to discard pixels by the alpha of the output at location 0. The
// declaration is matched literally, so a shader whose first output is not a vec4 is returned
// unchanged.
std::string WithAlphaTest(const std::string& pixelGlsl) {
    const std::string output = "layout(location = 0) out vec4 ";
    const std::size_t declaration = pixelGlsl.find(output);
    const std::string main = "void main()";
    const std::size_t at = pixelGlsl.find(main);
    if (declaration == std::string::npos || at == std::string::npos) return pixelGlsl;
    const std::size_t nameBegin = declaration + output.size();
    const std::string name = pixelGlsl.substr(nameBegin, pixelGlsl.find(';', nameBegin) - nameBegin);
    std::string glsl = pixelGlsl;
    glsl.replace(at, main.size(), "void vellmora_stage_main()");
    // Alpha is rounded to a whole number from 0 to 255, which makes the equality tests exact: 0.5
    // becomes floor(127.5 + 0.5) = 128, passing "greater" against 127 but not against 128.
    // Function 1 matches no case and so discards everything.
    glsl += std::string("\n// Direct3D 9's alpha test: D3DCMP_NEVER (1) to D3DCMP_ALWAYS (8) against the reference.\n") +
            "uniform vec2 " + kAlphaTestUniform + ";\n" + "void main()\n{\n    vellmora_stage_main();\n" +
            "    float alpha = floor(clamp(" + name + ".a, 0.0, 1.0) * 255.0 + 0.5);\n" +
            "    float ref = " + kAlphaTestUniform + ".y;\n" +
            "    int func = int(" + kAlphaTestUniform + ".x);\n" +
            "    bool pass = func == 8 || (func == 2 && alpha < ref) || (func == 3 && alpha == ref) ||\n" +
            "                (func == 4 && alpha <= ref) || (func == 5 && alpha > ref) || (func == 6 && alpha != ref) ||\n" +
            "                (func == 7 && alpha >= ref);\n" + "    if (!pass) discard;\n}\n";
    return glsl;
}

// The stage is part of the name because both stages end up in one GL program, where equal uniform
// names would mean one shared uniform.
std::string SamplerUniform(ShaderStage stage, std::size_t index) {
    return (stage == ShaderStage::Vertex ? "fx_vs_sampler" : "fx_ps_sampler") + std::to_string(index);
}

// Takes the words by value because the position patch edits them. On failure, error is set and out
// may be partly filled.
bool TranslateToGlsl(std::vector<std::uint32_t> spirv, ShaderStage stage, GlslStage& out, std::string& error) {
    out = GlslStage{};
    if (stage == ShaderStage::Vertex) MakePositionBuiltIn(spirv);
    spvc_context raw = nullptr;
    if (spvc_context_create(&raw) != SPVC_SUCCESS) {
        error = "SPIRV-Cross context creation failed";
        return false;
    }
    const std::unique_ptr<spvc_context_s, ContextDeleter> context(raw);
    // SPIRV-Cross reports its own message straight into error, which is why the texts below are
    // used only when it is still empty.
    spvc_context_set_error_callback(
        raw, [](void* user, const char* message) { *static_cast<std::string*>(user) = message; }, &error);
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    // The compiler takes over the parsed module here, so ir must not be used afterwards.
    if (spvc_context_parse_spirv(raw, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(raw, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) !=
            SPVC_SUCCESS) {
        if (error.empty()) error = "SPIRV-Cross could not read the SPIR-V";
        return false;
    }
    if (!Translator(compiler, stage).Reflect(out, error)) {
        if (error.empty()) error = "SPIRV-Cross reflection failed";
        return false;
    }
    spvc_compiler_options options = nullptr;
    spvc_compiler_create_compiler_options(compiler, &options);
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    // Without this extension no binding numbers are written into the GLSL, so the program's user
    // has to find the block and samplers by the names Reflect gave them.
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
    spvc_compiler_install_compiler_options(compiler, options);
    const char* glsl = nullptr;
    if (spvc_compiler_compile(compiler, &glsl) != SPVC_SUCCESS || glsl == nullptr) {
        if (error.empty()) error = "SPIRV-Cross could not write GLSL";
        return false;
    }
    // The text belongs to the context, which is destroyed on return, so it is copied.
    out.glsl = glsl;
    if (stage == ShaderStage::Vertex) out.glsl = WithHalfPixelOffset(out.glsl);
    return true;
}

}  // namespace vellmora::d3dx::effect
