// The device's transforms, and the uniforms it sets from them for a program that stands in for
// Direct3D 9's fixed-function stages (UseFixedFunctionStage in d3d9_gl_interop.h).
#pragma once

#include <d3d9.h>
#include <d3d9_gl_interop.h>

#include <array>

namespace vellmora::d3d9 {

class FixedFunctionStage {
public:
    FixedFunctionStage() { Reset(); }

    HRESULT Set(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT Get(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
    // Every transform the identity, as on a new or reset device.
    void Reset();

    void Use(const FixedFunctionUniforms& uniforms) { uniforms_ = uniforms; }
    void Forget(unsigned program)
    {
        if (uniforms_.program == program) {
            uniforms_ = FixedFunctionUniforms{};
        }
    }
    bool inUse() const { return uniforms_.program != 0; }
    // Sets the uniforms of the program for a draw of vertices with these inputs
    // (FixedFunctionInput bits) into a viewport of this size, if it is still the bound
    // one; else forgets it. Whether it is in use afterwards.
    bool Feed(unsigned inputs, bool textured, UINT viewportWidth, UINT viewportHeight);

private:
    std::array<D3DMATRIX, 3> transforms_{};  // world, view, projection
    D3DMATRIX combined_{};                   // their product, once asked
    bool combinedValid_ = false;
    FixedFunctionUniforms uniforms_;  // program 0: not in use
};

}  // namespace vellmora::d3d9
