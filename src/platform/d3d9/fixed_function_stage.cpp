#include "fixed_function_stage.h"

#include "log.h"

#include <epoxy/gl.h>

namespace vellmora::d3d9 {
namespace {

constexpr D3DMATRIX kIdentity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};

// The slot of a transform the device keeps, or -1: texture transforms and the world matrices
// of vertex blending mean nothing to a stage that neither generates texture coordinates nor blends.
int SlotOf(D3DTRANSFORMSTATETYPE state)
{
    switch (static_cast<DWORD>(state)) {
    case D3DTS_WORLD: return 0;
    case D3DTS_VIEW: return 1;
    case D3DTS_PROJECTION: return 2;
    default: return -1;
    }
}

// Direct3D's row vectors: v * a * b.
D3DMATRIX Product(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
        }
    }
    return out;
}

// Pixel coordinates of a width x height viewport (y down) to clip space, as row vectors.
D3DMATRIX PixelsToClip(UINT width, UINT height)
{
    D3DMATRIX out = kIdentity;
    out.m[0][0] = 2.0f / static_cast<float>(width);
    out.m[1][1] = -2.0f / static_cast<float>(height);
    out.m[3][0] = -1.0f;
    out.m[3][1] = 1.0f;
    return out;
}

}  // namespace

HRESULT FixedFunctionStage::Set(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    const int slot = SlotOf(state);
    if (slot < 0 || matrix == nullptr) {
        return Refuse("IDirect3DDevice9::SetTransform", "not the world, view or projection transform, or no matrix");
    }
    transforms_[static_cast<std::size_t>(slot)] = *matrix;
    combinedValid_ = false;
    return D3D_OK;
}

HRESULT FixedFunctionStage::Get(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const
{
    const int slot = SlotOf(state);
    if (slot < 0 || matrix == nullptr) {
        return Refuse("IDirect3DDevice9::GetTransform", "not the world, view or projection transform, or no matrix");
    }
    *matrix = transforms_[static_cast<std::size_t>(slot)];
    return D3D_OK;
}

void FixedFunctionStage::Reset()
{
    transforms_.fill(kIdentity);
    combinedValid_ = false;
}

bool FixedFunctionStage::Feed(unsigned inputs, bool textured, UINT viewportWidth, UINT viewportHeight)
{
    // Whoever bound another program is done with the fixed-function stage.
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    if (uniforms_.program == 0 || static_cast<GLuint>(bound) != uniforms_.program) {
        uniforms_ = FixedFunctionUniforms{};
        return false;
    }
    const FixedFunctionUniforms& u = uniforms_;
    if (u.transform >= 0) {
        if (!combinedValid_) {
            combined_ = Product(Product(transforms_[0], transforms_[1]), transforms_[2]);
            combinedValid_ = true;
        }
        const D3DMATRIX pixels = PixelsToClip(viewportWidth, viewportHeight);
        const D3DMATRIX& m = (inputs & kFixedFunctionPreTransformed) != 0 ? pixels : combined_;
        // GL reads the rows as columns: the shader's transform * position is Direct3D's v * M.
        glUniformMatrix4fv(u.transform, 1, GL_FALSE, &m.m[0][0]);
    }
    if (u.inputs >= 0) {
        glUniform1i(u.inputs, static_cast<GLint>(inputs));
    }
    if (u.texture >= 0) {
        glUniform1i(u.texture, textured ? 1 : 0);
    }
    return true;
}

}  // namespace vellmora::d3d9
