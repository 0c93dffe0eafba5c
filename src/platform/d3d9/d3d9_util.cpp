/*
 * Switch tables that turn a D3D9 texture format or vertex element type into the OpenGL values
 * describing the same bytes. A value without an entry gives an empty optional, so a caller has to
 * test the result before using it.
 */
#include "d3d9_util.h"

namespace vellmora::d3d9 {

std::optional<TextureFormat> TextureFormatOf(D3DFORMAT format)
{
    // 0xAARRGGBB DWORDs are the bytes B, G, R, A in memory.
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return TextureFormat{4,     GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA},
                             false, GL_SRGB8_ALPHA8};
    case D3DFMT_X8R8G8B8:
        return TextureFormat{4,    GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA},
                             true, GL_SRGB8_ALPHA8};
    // The formats from here on need a swizzle, so they leave srgbView at 0 and are sampled as they
    // are.
    case D3DFMT_R5G6B5: return TextureFormat{2, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
    case D3DFMT_L8: return TextureFormat{1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}};
    // The single byte is stored as red and read back as alpha over black: 0xFF samples as (0, 0,
    // 0, 1).
    case D3DFMT_A8: return TextureFormat{1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
    default: return std::nullopt;
    }
}

std::optional<VertexAttributeFormat> VertexAttributeFormatOf(BYTE declType)
{
    switch (declType) {
    case D3DDECLTYPE_FLOAT1: return VertexAttributeFormat{1, GL_FLOAT, GL_FALSE, 4};
    case D3DDECLTYPE_FLOAT2: return VertexAttributeFormat{2, GL_FLOAT, GL_FALSE, 8};
    case D3DDECLTYPE_FLOAT3: return VertexAttributeFormat{3, GL_FLOAT, GL_FALSE, 12};
    case D3DDECLTYPE_FLOAT4: return VertexAttributeFormat{4, GL_FLOAT, GL_FALSE, 16};
    // OpenGL accepts GL_BGRA in place of a size only for normalized data, so GL_TRUE is required
    // here.
    case D3DDECLTYPE_D3DCOLOR: return VertexAttributeFormat{GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4};
    // Not normalized: a byte of 255 reaches the shader as 255.0, while UBYTE4N below gives 1.0.
    case D3DDECLTYPE_UBYTE4: return VertexAttributeFormat{4, GL_UNSIGNED_BYTE, GL_FALSE, 4};
    case D3DDECLTYPE_SHORT2: return VertexAttributeFormat{2, GL_SHORT, GL_FALSE, 4};
    case D3DDECLTYPE_SHORT4: return VertexAttributeFormat{4, GL_SHORT, GL_FALSE, 8};
    case D3DDECLTYPE_UBYTE4N: return VertexAttributeFormat{4, GL_UNSIGNED_BYTE, GL_TRUE, 4};
    default: return std::nullopt;
    }
}

}  // namespace vellmora::d3d9
