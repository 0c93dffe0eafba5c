#include "d3d9_util.h"

namespace vellmora::d3d9 {

std::optional<TextureFormat> TextureFormatOf(D3DFORMAT format)
{
    // 0xAARRGGBB DWORDs are the bytes B, G, R, A in memory.
    switch (format) {
    case D3DFMT_A8R8G8B8: return TextureFormat{4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
    case D3DFMT_X8R8G8B8: return TextureFormat{4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
    case D3DFMT_R5G6B5: return TextureFormat{2, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
    case D3DFMT_L8: return TextureFormat{1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}};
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
    case D3DDECLTYPE_D3DCOLOR: return VertexAttributeFormat{GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4};
    case D3DDECLTYPE_UBYTE4: return VertexAttributeFormat{4, GL_UNSIGNED_BYTE, GL_FALSE, 4};
    case D3DDECLTYPE_SHORT2: return VertexAttributeFormat{2, GL_SHORT, GL_FALSE, 4};
    case D3DDECLTYPE_SHORT4: return VertexAttributeFormat{4, GL_SHORT, GL_FALSE, 8};
    case D3DDECLTYPE_UBYTE4N: return VertexAttributeFormat{4, GL_UNSIGNED_BYTE, GL_TRUE, 4};
    default: return std::nullopt;
    }
}

bool PrimitiveOf(D3DPRIMITIVETYPE type, UINT primitiveCount, GLenum& mode, UINT& vertexCount)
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

std::optional<GLenum> BlendFactorOf(DWORD blend)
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

std::optional<GLenum> BlendEquationOf(DWORD blendOp)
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

std::optional<GLenum> CompareFunctionOf(DWORD compare)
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

std::optional<GLenum> PolygonModeOf(DWORD fillMode)
{
    switch (fillMode) {
    case D3DFILL_POINT: return GL_POINT;
    case D3DFILL_WIREFRAME: return GL_LINE;
    case D3DFILL_SOLID: return GL_FILL;
    default: return std::nullopt;
    }
}

std::optional<GLenum> AddressModeOf(DWORD address)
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

void ColorToFloats(D3DCOLOR color, float rgba[4])
{
    rgba[0] = static_cast<float>((color >> 16) & 0xff) / 255.0f;
    rgba[1] = static_cast<float>((color >> 8) & 0xff) / 255.0f;
    rgba[2] = static_cast<float>(color & 0xff) / 255.0f;
    rgba[3] = static_cast<float>((color >> 24) & 0xff) / 255.0f;
}

}  // namespace vellmora::d3d9
