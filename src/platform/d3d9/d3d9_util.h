// Pure mappings from Direct3D 9 enumerations to OpenGL. No state, no GL calls.
#pragma once

#include <d3d9types.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <optional>

namespace vellmora::d3d9 {

// Largest buffer or texture (all levels) the layer creates; bigger requests fail with
// D3DERR_OUTOFVIDEOMEMORY instead of exhausting memory with a CPU and a GL copy.
constexpr std::uint64_t kMaxResourceBytes = 512ull << 20;

struct TextureFormat {
    UINT bytesPerTexel;
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    GLint swizzle[4];
};

// Texel layouts textures may have; empty for formats this layer does not store.
std::optional<TextureFormat> TextureFormatOf(D3DFORMAT format);

struct VertexAttributeFormat {
    GLint size;  // GL_BGRA for D3DCOLOR, whose bytes are B, G, R, A
    GLenum type;
    GLboolean normalized;
    UINT bytes;
};

std::optional<VertexAttributeFormat> VertexAttributeFormatOf(BYTE declType);

// GL primitive mode and vertex (or index) count for a D3D primitive type and count.
bool PrimitiveOf(D3DPRIMITIVETYPE type, UINT primitiveCount, GLenum& mode, UINT& vertexCount);

std::optional<GLenum> BlendFactorOf(DWORD blend);
std::optional<GLenum> BlendEquationOf(DWORD blendOp);
std::optional<GLenum> CompareFunctionOf(DWORD compare);
std::optional<GLenum> PolygonModeOf(DWORD fillMode);
std::optional<GLenum> AddressModeOf(DWORD address);

// Colour of a D3DCOLOR as four floats in RGBA order.
void ColorToFloats(D3DCOLOR color, float rgba[4]);

}  // namespace vellmora::d3d9
