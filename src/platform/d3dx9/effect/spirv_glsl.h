// SPIR-V of one stage to GLSL 3.30 with SPIRV-Cross, and the reflection the effect needs: the
// layout of the global parameter block and the names of the samplers.
#pragma once

#include "fx_model.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vellmora::d3dx::effect {

// GL names shared by the generated shaders and the program setup.
inline constexpr char kParameterBlockName[] = "VellmoraEffectParameters";
inline constexpr char kHalfPixelUniform[] = "vellmora_halfPixel";
inline constexpr char kAlphaTestUniform[] = "vellmora_alphaTest";
inline constexpr unsigned kParameterBlockBinding = 0;
// GLSL 3.30 matches varyings by name: each is this and its semantic ("fx_varying_TEXCOORD0").
inline constexpr char kVaryingPrefix[] = "fx_varying_";
// A vertex input at a location of its program's own is this and its semantic ("fx_attribute_POSITION1").
inline constexpr char kAttributePrefix[] = "fx_attribute_";

struct BlockType;

struct BlockMember {
    std::string name;
    std::size_t offset = 0;
    std::vector<BlockType> type;  // exactly one element (a vector allows the recursive type)
    // Of a global: whether the shader reads it. The block declares every global, read or not.
    bool read = true;
};

// A type inside the parameter block, in HLSL terms: rows x columns of base components.
struct BlockType {
    BaseType base = BaseType::Float;
    UINT rows = 1;
    UINT columns = 1;
    // Byte step between components (r, c): at r * rowStride + c * columnStride.
    std::size_t rowStride = 0;
    std::size_t columnStride = 4;
    UINT elements = 0;  // array length, 0 when not an array
    std::size_t arrayStride = 0;
    std::vector<BlockMember> members;  // structures
};

struct ReflectedBlock {
    std::vector<BlockMember> members;
    std::size_t size = 0;
};

struct GlslStage {
    std::string glsl;
    bool hasBlock = false;
    ReflectedBlock block;
    std::vector<std::string> samplers;  // HLSL names; the GLSL uniform of each is SamplerUniform
};

// Vertex inputs are placed at the device's attribute locations by semantic, or, when they read
// semantics without one, at locations of their own (kAttributePrefix), varyings are named
// by semantic so both stages match, the vertex output POSITION becomes gl_Position and the
// vertex stage gets the half-pixel offset. Fails with a message.
// The GLSL uniform of a stage's index-th sampler. Named by position: SPIRV-Cross rewrites names
// GLSL reserves (any double underscore, so "fx_sampler_" + "_a"), and per stage, since the same
// position in the other stage may be another sampler.
std::string SamplerUniform(ShaderStage stage, std::size_t index);

// A pixel shader that also does Direct3D 9's alpha test, which core GL does not have: colour 0's
// alpha, as the 8 bits it is written with, compared with kAlphaTestUniform (x: the D3DCMP
// function, y: the reference 0..255), the pixel discarded when the comparison fails. The
// shader unchanged when it writes no colour 0.
std::string WithAlphaTest(const std::string& pixelGlsl);

// A vertex shader that also moves gl_Position by kHalfPixelUniform, as every vertex shader of
// the effect framework does.
std::string WithHalfPixelOffset(const std::string& vertexGlsl);

// The D3DDECLUSAGE of a semantic's name ("TEXCOORD"), or -1.
int VertexElementUsage(const std::string& name);

// "TEXCOORD3" as "TEXCOORD" and 3; a semantic without digits has index 0.
std::pair<std::string, unsigned> SplitSemantic(const std::string& semantic);

bool TranslateToGlsl(std::vector<std::uint32_t> spirv, ShaderStage stage, GlslStage& out, std::string& error);

}  // namespace vellmora::d3dx::effect
