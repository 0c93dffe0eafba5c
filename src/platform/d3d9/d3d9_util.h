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
    // The fourth byte of a texel is unused (X8R8G8B8) and stored as 0xFF, so that samples read
    // alpha one without a swizzle: llvmpipe samples a swizzled texture at a measurable cost.
    bool unusedAlpha = false;
    // The internal format a view of these texels reads them in when sampled as sRGB; 0 for
    // formats that have none (they are sampled as they are). Only for formats without a swizzle.
    GLenum srgbView = 0;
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

// GL primitive mode and vertex (or index) count for a D3D primitive type and count. Inline:
// every draw asks.
inline bool PrimitiveOf(D3DPRIMITIVETYPE type, UINT primitiveCount, GLenum& mode, UINT& vertexCount)
{
    if (primitiveCount == 0 || primitiveCount > 0x3FFFFFFFu) {
        return false;
    }
    switch (type) {
    case D3DPT_POINTLIST: mode = GL_POINTS; vertexCount = primitiveCount; return true;
    case D3DPT_LINELIST: mode = GL_LINES; vertexCount = primitiveCount * 2; return true;
    case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; vertexCount = primitiveCount + 1; return true;
    case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; vertexCount = primitiveCount * 3; return true;
    case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; vertexCount = primitiveCount + 2; return true;
    case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; vertexCount = primitiveCount + 2; return true;
    }
    return false;
}

// The mappings below are inline: states are validated and flushed with them on draw paths,
// where a call would cost more than the switch.
inline std::optional<GLenum> BlendFactorOf(DWORD blend)
{
    switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return std::nullopt;
    }
}

inline std::optional<GLenum> BlendEquationOf(DWORD blendOp)
{
    switch (blendOp) {
    case D3DBLENDOP_ADD: return GL_FUNC_ADD;
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return std::nullopt;
    }
}

inline std::optional<GLenum> CompareFunctionOf(DWORD compare)
{
    switch (compare) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    case D3DCMP_ALWAYS: return GL_ALWAYS;
    default: return std::nullopt;
    }
}

inline std::optional<GLenum> PolygonModeOf(DWORD fillMode)
{
    switch (fillMode) {
    case D3DFILL_POINT: return GL_POINT;
    case D3DFILL_WIREFRAME: return GL_LINE;
    case D3DFILL_SOLID: return GL_FILL;
    default: return std::nullopt;
    }
}

inline std::optional<GLenum> AddressModeOf(DWORD address)
{
    switch (address) {
    case D3DTADDRESS_WRAP: return GL_REPEAT;
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return std::nullopt;
    }
}

// Colour of a D3DCOLOR as four floats in RGBA order.
inline void ColorToFloats(D3DCOLOR color, float rgba[4])
{
    rgba[0] = static_cast<float>((color >> 16) & 0xff) / 255.0f;
    rgba[1] = static_cast<float>((color >> 8) & 0xff) / 255.0f;
    rgba[2] = static_cast<float>(color & 0xff) / 255.0f;
    rgba[3] = static_cast<float>((color >> 24) & 0xff) / 255.0f;
}

}  // namespace vellmora::d3d9
